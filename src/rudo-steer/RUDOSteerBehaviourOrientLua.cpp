// Script faces of reach orientation, face and wander. Face and wander have
// reach orientation's rows; their own "setup" replaces its one.
#include "rudo-steer/RUDOSteerLuaSupport.h"
#include "rudo-steer/RUDOSteerBehaviourOrient.h"

namespace {

// time to target, alignment tolerance, deceleration radius
void SetupTurnSteer(RUDOSteerBehaviourReachOrientation& self, RUDOLuaCall& call) {
    self.mTimeToTarget = call.Next(1.0f);
    self.mAlignmentTolerance = call.Next(10.0f);
    self.mDecelerationRadius = call.Next(30.0f);
}

}  // namespace

/// local turn = RUDOSteerBehaviourReachOrientation.new()
/// turn:setup(90, 1, 5, 30)           -- face +y (degrees), holding still within 5, slowing inside 30
/// -- controller:pushBehaviour(turn)
RUDO_LUA_FACE(RUDOSteerBehaviourReachOrientation) {
    using R = RUDOSteerBehaviourReachOrientation;
    face.Methods({
        /// (degrees: number = 0) -> nothing
        /// The heading to turn to: 0 along +x, growing towards +y.
        {"setTargetOrientation", "UN", [](R& self, RUDOLuaCall& call) { self.mTargetOrientation = call.Next(0.0f); }},
        /// (degrees: number = 0, timeToTarget: number [seconds] = 1, tolerance: number [degrees] = 10, slowRadius: number [degrees] = 30) -> nothing
        /// Turns the body to the heading, slowing inside `slowRadius` and holding still within `tolerance` (angular steering only).
        {"setup", "UN***",
         [](R& self, RUDOLuaCall& call) {
             self.mTargetOrientation = call.Next(0.0f);
             SetupTurnSteer(self, call);
         }},
    });
}

/// local target = RUDOTransform.new()
/// local face = RUDOSteerBehaviourFace.new()
/// face:setup(target)                 -- turns the body towards the target's world location
/// -- controller:pushBehaviour(face)
RUDO_LUA_FACE(RUDOSteerBehaviourFace) {
    face.Methods({
        /// (target: RUDOTransformBase, timeToTarget: number [seconds] = 1, tolerance: number [degrees] = 10, slowRadius: number [degrees] = 30) -> nothing
        /// Turns the body to face the target's world location; the numbers are stored whatever the target.
        {"setup", "UU***",
         [](RUDOSteerBehaviourFace& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mTarget);
             SetupTurnSteer(self, call);
         }},
    });
}

/// local wander = RUDOSteerBehaviourWander.new()
/// wander:setup(30, 10, 15)           -- a circle of radius 10 held 30 ahead; up to 15 degrees a step
/// wander:setupFace(true)             -- and turn towards the wander point
/// -- controller:pushBehaviour(wander)
RUDO_LUA_FACE(RUDOSteerBehaviourWander) {
    using W = RUDOSteerBehaviourWander;
    face.Methods({
        /// (offset: number [world units] = 1, radius: number [world units] = 1, rate: number [degrees] = 1) -> nothing
        /// Steers towards a point wandering on a circle of `radius` held `offset` ahead, its angle changing by up to `rate` at each step.
        {"setup", "U***",
         [](W& self, RUDOLuaCall& call) {
             self.mWanderOffset = call.Next(1.0f);
             self.mWanderRadius = call.Next(1.0f);
             self.mWanderRate = call.Next(1.0f);
         }},
        /// (face: boolean = true, timeToTarget: number [seconds] = 1, tolerance: number [degrees] = 10, slowRadius: number [degrees] = 30) -> nothing
        /// Whether the body also turns to face its wander point, and how (as reach orientation's setup).
        {"setupFace", "U****",
         [](W& self, RUDOLuaCall& call) {
             self.mFaceEnabled = call.Next(true);
             SetupTurnSteer(self, call);
         }},
        /// (degrees: number = 1) -> nothing
        /// Where on the wander circle the point is now (the default is 1, not 0).
        {"setWanderOrientation", "U*", [](W& self, RUDOLuaCall& call) { self.mWanderOrientation = call.Next(1.0f); }},
    });
}
