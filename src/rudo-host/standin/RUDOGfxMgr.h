// Stand-in for the graphics manager: the default frame buffer's size and the
// two events the host interface fires. The graphics layer replaces it.
#pragma once

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOGfxMgr : public JBContextClass<RUDOGfxMgr, RUDOGlobalEventSource> {
public:
    enum : uint32_t { EVENT_CONTEXT_DETECT = 0, EVENT_RESIZE = 1 };

    RUDO_LUA_SINGLETON_CLASS(RUDOGfxMgr)
    RUDOGfxMgr() { JB_RTTI_INIT(RUDOGlobalEventSource); }

    void OnContextDetected() { InvokeListener(EVENT_CONTEXT_DETECT); }

    int mDefaultWidth = 0;
    int mDefaultHeight = 0;
};

// Stand-in for the render manager's flags read by the host loop.
class RUDORenderMgr : public JBContextClass<RUDORenderMgr, RTTIBase> {
public:
    RUDORenderMgr() { JB_RTTI_INIT(RTTIBase); }
    JB_RTTI_TYPENAME(RUDORenderMgr)

    float mFrameRate = 60.0f;
    uint8_t mAsync = 0;
    uint8_t mSkipRendering = 0;
    uint64_t mFrames = 0;
};
