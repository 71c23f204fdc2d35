/*
 * Clears the running flag before listeners hear the stop, and drains deferred releases after
 * counting a step.
 */
#include "rudo-host/standin/RUDOGfxMgr.h"
#include "rudo-host/standin/RUDOSim.h"
#include "rudo-lua/RUDOLuaRuntime.h"

bool RUDOSim::RequestQuit() {
    mRunning = 0;
    InvokeListener(EVENT_STOP);
    return true;
}

void RUDOSim::Update() {
    ++mStepCount;
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->DrainDeferredReleases(-1);
}
