// The debug interface's tests: a Lua context with the managers a prop
// needs and the class registered, "ui" a prop made by script, and frames
// stepped by hand (Frame runs the callback given as Lua source).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-debugui/RUDOImGui.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"

inline RUDOImGui* UiFromGlobal(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    RUDOLuaState state(L);
    RUDOImGui* ui = state.GetLuaObject<RUDOImGui>(-1, false);
    lua_pop(L, 1);
    return ui;
}

// The managers a prop needs, and the class registered.
inline void UiAffirmManagers() {
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim::Affirm();
    RUDOGfxMgr::Affirm();
    RUDOMaterialMgr::Affirm();
    RUDOShaderMgr::Affirm();
    RUDOVertexFormatMgr::Affirm();
    RUDORegisterLuaClasses<RUDOImGui>();
}

// Steps one frame of `ui` at simulation time `time`.
inline void UiStep(RUDOImGui* ui, double time) {
    RUDOSim::Get()->mSimTime = time;
    ui->StepFrame();
    ui->Update();
}
