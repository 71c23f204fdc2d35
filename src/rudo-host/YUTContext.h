// The host interface's per-context record: the loaded main function.
#pragma once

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
};

// The two internal steps of loading and calling.
int YUTCompileMain(RUDODataBuffer& buffer, const char* chunkName, bool isText);
int YUTPushMain(RUDOLuaState& state);
