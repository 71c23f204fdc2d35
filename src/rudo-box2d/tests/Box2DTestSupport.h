// A context with a Lua runtime, the simulation and the physics classes
// registered, for the physics tests; helpers to reach a world made by a
// script and to step it.
#pragma once

#include <string>

#include "rudo-box2d/RUDOBox2DArbiter.h"
#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-sim/RUDOTransform.h"

class Box2DLuaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RegisterPhysics(L);
    }

public:
    // The simulation and the physics classes, and stepWorld, on a context
    // made by another fixture (the pixel tests' window and managers).
    static void RegisterPhysics(lua_State* L) {
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDOBox2DArbiter, RUDOBox2DBody, RUDOBox2DDistanceJoint, RUDOBox2DFixture,
                               RUDOBox2DFrictionJoint, RUDOBox2DGearJoint, RUDOBox2DMouseJoint, RUDOBox2DPrismaticJoint,
                               RUDOBox2DPulleyJoint, RUDOBox2DRopeJoint, RUDOBox2DRevoluteJoint, RUDOBox2DWeldJoint,
                               RUDOBox2DWheelJoint, RUDOBox2DWorld, RUDOLogMgr, RUDONode, RUDONodeMgr, RUDOAction,
                               RUDOActionTree, RUDOSim, RUDOTransform>();
        lua_pushcfunction(L, &StepWorld);
        lua_setglobal(L, "stepWorld");
    }

    // stepWorld(world, n, dt): n steps of dt seconds (default 1, 1/60).
    static int StepWorld(lua_State* L) {
        RUDOLuaState state(L);
        RUDOBox2DWorld* world = state.GetLuaObject<RUDOBox2DWorld>(1, true);
        int n = lua_isnumber(L, 2) ? static_cast<int>(lua_tointeger(L, 2)) : 1;
        double dt = lua_isnumber(L, 3) ? lua_tonumber(L, 3) : 1.0 / 60.0;
        for (int i = 0; world && i < n; ++i) world->OnUpdate(dt);
        return 0;
    }

protected:
    void Expect(const char* code) { EXPECT_EQ(Run(code), 0) << code; }
};
