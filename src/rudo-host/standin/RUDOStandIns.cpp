#include "rudo-host/standin/RUDOGfxMgr.h"
#include "rudo-host/standin/RUDOSim.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaBinding.h"

void RUDOSim::FillClassTable(RUDOLuaState& state) {
    RUDOSetConstant(state, "EVENT_STOP", EVENT_STOP);
    RUDOSetConstant(state, "EVENT_FOCUS_GET", EVENT_FOCUS_GET);
    RUDOSetConstant(state, "EVENT_FOCUS_LOST", EVENT_FOCUS_LOST);
    RUDOGlobalEventSource::FillListenerFunctions<RUDOSim>(state);
}

bool RUDOSim::RequestQuit() {
    mRunning = 0;
    InvokeListener(EVENT_STOP);
    return true;
}

void RUDOSim::Update() {
    ++mStepCount;
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->DrainDeferredReleases(-1);
}

void RUDOGfxMgr::FillClassTable(RUDOLuaState& state) {
    RUDOSetConstant(state, "EVENT_CONTEXT_DETECT", EVENT_CONTEXT_DETECT);
    RUDOSetConstant(state, "EVENT_RESIZE", EVENT_RESIZE);
    RUDOGlobalEventSource::FillListenerFunctions<RUDOGfxMgr>(state);
}
