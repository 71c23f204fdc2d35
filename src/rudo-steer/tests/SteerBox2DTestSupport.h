// The steering tests over physics: a context with the physics classes and
// every steering class registered, and the physics controllers' map.
#pragma once

#include "SteerTestSupport.h"
#include "rudo-box2d/RUDOBox2DArbiter.h"
#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-steer/RUDOSteerBehaviourAvoid.h"
#include "rudo-steer/RUDOSteerBehaviourConstant.h"
#include "rudo-steer/RUDOSteerBehaviourFlock.h"
#include "rudo-steer/RUDOSteerBehaviourOrient.h"
#include "rudo-steer/RUDOSteerBehaviourTargets.h"
#include "rudo-steer/RUDOSteerBox2DController.h"
#include "rudo-steer/RUDOSteerPath.h"
#include "rudo-steer/RUDOSteerPropController.h"
#include "rudo-steer/RUDOSteerProximity.h"
#include "rudo-steer/RUDOSteerRay.h"

// Fixture for steering tests that need real bodies. SetUp adds the physics and remaining steering
// classes to what the base fixture registered, and StepAll then advances a scene by hand, without
// an action tree.
class SteerBox2DTest : public SteerLuaTest {
protected:
    void SetUp() override {
        // Must come first: it creates the Lua state and registers the controller, behaviour and
        // limiter classes that the ones below build on.
        SteerLuaTest::SetUp();
        RUDORegisterLuaClasses<RUDOBox2DArbiter, RUDOBox2DBody, RUDOBox2DFixture, RUDOBox2DWorld, RUDOTransform>();
        RUDORegisterLuaClasses<
            RUDOSteerProximity, RUDOSteerBehaviourArrive, RUDOSteerBehaviourSeek, RUDOSteerBehaviourFlee,
            RUDOSteerBehaviourPursue, RUDOSteerBehaviourEvade, RUDOSteerBehaviourSeparation,
            RUDOSteerBehaviourAlignment, RUDOSteerBehaviourCohesion, RUDOSteerBehaviourCollisionAvoidance,
            RUDOSteerBehaviourMatchVelocity, RUDOSteerBehaviourPathFollow, RUDOSteerBehaviourRaycastObstacleAvoidance,
            RUDOSteerBehaviourFace, RUDOSteerBehaviourReachOrientation, RUDOSteerBehaviourWander,
            RUDOSteerBehaviourConstant, RUDOSteerBehaviourScript, RUDOSteerPath, RUDOSteerLinePath, RUDOSteerRayCast,
            RUDOSteerRayConfiguration, RUDOSteerSingleRayConfiguration, RUDOSteerParallelSideRayConfiguration>();
        // Affirmed before the physics controllers are registered, the same order the flocking
        // bench uses.
        RUDOSteerBox2DControllerMgr::Affirm();
        RUDORegisterLuaClasses<RUDOSteerBox2DController, RUDOSteerBox2DRayCast, RUDOSteerBox2DAABBProximity,
                               RUDOSteerBox2DRadiusProximity, RUDOSteerPropController>();
    }
    // One step: every controller named, then the world (as an action tree
    // would run them when started in that order).
    void StepAll(RUDOBox2DWorld* world, std::initializer_list<RUDOSteerController*> controllers,
                 double step = 1.0 / 60) {
        // Controllers run in the order given, so one listed later can see what an earlier one
        // changed. The pointers are not checked and must not be null.
        for (RUDOSteerController* c : controllers) c->OnUpdate(step);
        // Steering comes first so that this step already moves the bodies by it. A null world is
        // allowed and updates the controllers alone.
        if (world) world->OnUpdate(step);
    }
};
