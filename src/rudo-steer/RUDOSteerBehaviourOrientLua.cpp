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

RUDO_LUA_FACE(RUDOSteerBehaviourReachOrientation) {
    using R = RUDOSteerBehaviourReachOrientation;
    face.Methods({
        {"setTargetOrientation", "UN", [](R& self, RUDOLuaCall& call) { self.mTargetOrientation = call.Next(0.0f); }},
        {"setup", "UN***",
         [](R& self, RUDOLuaCall& call) {
             self.mTargetOrientation = call.Next(0.0f);
             SetupTurnSteer(self, call);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourFace) {
    face.Methods({
        {"setup", "UU***",
         [](RUDOSteerBehaviourFace& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mTarget);
             SetupTurnSteer(self, call);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourWander) {
    using W = RUDOSteerBehaviourWander;
    face.Methods({
        {"setup", "U***",
         [](W& self, RUDOLuaCall& call) {
             self.mWanderOffset = call.Next(1.0f);
             self.mWanderRadius = call.Next(1.0f);
             self.mWanderRate = call.Next(1.0f);
         }},
        {"setupFace", "U****",
         [](W& self, RUDOLuaCall& call) {
             self.mFaceEnabled = call.Next(true);
             SetupTurnSteer(self, call);
         }},
        {"setWanderOrientation", "U*", [](W& self, RUDOLuaCall& call) { self.mWanderOrientation = call.Next(1.0f); }},
    });
}
