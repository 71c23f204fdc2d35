// Script faces of seek, flee, arrive, pursue, evade and match velocity: one
// "setup" each, which takes the target and the parameters.
#include "rudo-steer/RUDOSteerLuaSupport.h"
#include "rudo-steer/RUDOSteerBehaviourTargets.h"

RUDO_LUA_FACE(RUDOSteerBehaviourSeek) {
    face.Methods({
        /// (target: RUDOTransformBase) -> nothing
        /// Steers at full acceleration towards the target's world location; another argument leaves the target as it was.
        {"setup", "UU",
         [](RUDOSteerBehaviourSeek& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mTarget);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourFlee) {
    face.Methods({
        /// (target: RUDOTransformBase) -> nothing
        /// Steers at full acceleration away from the target's world location.
        {"setup", "UU",
         [](RUDOSteerBehaviourFlee& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mTarget);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourArrive) {
    face.Methods({
        /// (target: RUDOTransformBase, timeToTarget: number [seconds] = 1, tolerance: number [world units] = 10, slowRadius: number [world units] = 100) -> nothing
        /// Steers to the target, slowing inside `slowRadius` and stopping within `tolerance`; nothing changes unless the first argument is a transform.
        {"setup", "UUNNN",
         [](RUDOSteerBehaviourArrive& self, RUDOLuaCall& call) {
             if (!RUDOSteerHoldNext(self, call, self.mTarget)) return;
             self.mTimeToTarget = call.Next(1.0f);
             self.mArrivalTolerance = call.Next(10.0f);
             self.mDecelerationRadius = call.Next(100.0f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourPursue) {
    face.Methods({
        /// (target: RUDOSteerController or RUDOTransformBase, prediction: number [seconds] = 0.5) -> nothing
        /// Steers towards where the target will be, up to `prediction` seconds ahead (a controller's velocity predicts; a transform is chased where it is); the time is stored whatever the target.
        {"setup", "UU*",
         [](RUDOSteerBehaviourPursue& self, RUDOLuaCall& call) {
             int at = call.Position();
             if (auto* controller = call.GetLuaObject<RUDOSteerController>(at, false))
                 self.mTargetController.Set(&self, controller);
             else if (auto* transform = call.GetLuaObject<RUDOTransformBase>(at, false))
                 self.mTargetTransform.Set(&self, transform);
             call.Skip();
             self.mMaxPredictionTime = call.Next(0.5f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourEvade) {
    face.Methods({
        /// (target: RUDOSteerController, prediction: number [seconds] = 0.5) -> nothing
        /// Steers away from where the target controller will be, up to `prediction` seconds ahead; the time is stored whatever the target.
        {"setup", "UU*",
         [](RUDOSteerBehaviourEvade& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mTarget);
             self.mMaxPredictionTime = call.Next(0.5f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourMatchVelocity) {
    face.Methods({
        /// (target: RUDOSteerController, timeToTarget: number [seconds] = 1) -> nothing
        /// Steers to move at the target controller's velocity within `timeToTarget`; nothing changes unless the first argument is a controller.
        {"setup", "UUN",
         [](RUDOSteerBehaviourMatchVelocity& self, RUDOLuaCall& call) {
             if (!RUDOSteerHoldNext(self, call, self.mTarget)) return;
             self.mTimeToTarget = call.Next(1.0f);
         }},
    });
}
