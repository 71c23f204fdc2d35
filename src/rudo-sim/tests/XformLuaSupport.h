// A context with a Lua runtime, the simulation stand-in and the scene
// classes registered, and "step(n)" for scripts: n simulation steps (the
// action tree, then the node manager).
#pragma once

#include <string>

#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/KESPSteppedCoroutine.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTimer.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-sim/RUDOTransformListener.h"
#include "rudo-sim/RUDOSim.h"

class XformLuaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        sim = RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDONodeGroup, RUDONodeMgr, RUDOAction, RUDOActionTree, RUDOSim,
                               RUDOTimer, RUDOEaseDriver, RUDOTransform, RUDOColor, RUDOTransformListener,
                               KESPSteppedCoroutine>();
        lua_pushcfunction(L, &Step);
        lua_setglobal(L, "step");
    }

    static int Step(lua_State* L) {
        int n = lua_isnumber(L, 1) ? static_cast<int>(lua_tointeger(L, 1)) : 1;
        for (int i = 0; i < n; ++i) RUDOSim::Get()->StepSimulation(RUDOSim::Get()->mStep, 1);
        return 0;
    }

    // Runs a chunk and expects it to succeed (its assertions hold).
    void Expect(const char* code) { EXPECT_EQ(Run(code), 0) << code; }

    RUDOSim* sim = nullptr;
};
