// The host interface's per-context record: the loaded main function and
// the last failure's message.
#pragma once

#include <string>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOLuaState;
class RUDODataBuffer;

class YUTContext : public JBContextClass<YUTContext, RTTIBase> {
public:
    YUTContext() { JB_RTTI_INIT(RTTIBase); }
    ~YUTContext() override { mMainFunction.Clear(); }
    JB_RTTI_TYPENAME(YUTContext)

    RUDOLuaStrongRef mMainFunction;
    // The message of the last failed load or call (YUTGetLastError).
    std::string mLastError;
};

// The two internal steps of loading and calling.
int YUTCompileMain(RUDODataBuffer& buffer, const char* chunkName, bool isText);
int YUTPushMain(RUDOLuaState& state);
