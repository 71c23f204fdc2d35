// Script faces of seek, flee, arrive, pursue, evade and match velocity: one
// "setup" each, which takes the target and the parameters.
#include "rudo-steer/RUDOSteerLuaSupport.h"
#include "rudo-steer/RUDOSteerBehaviourTargets.h"

/// local target = RUDOTransform.new()
/// target:setLoc(100, 50)
/// target:forceUpdate()               -- behaviours read its world location
/// local seek = RUDOSteerBehaviourSeek.new()
/// seek:setup(target)                 -- full acceleration: it swings about the target
/// -- controller:pushBehaviour(seek)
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

/// local danger = RUDOTransform.new()
/// local flee = RUDOSteerBehaviourFlee.new()
/// flee:setup(danger)                 -- away from its world location
/// -- controller:pushBehaviour(flee)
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

/// local target = RUDOTransform.new()
/// local arrive = RUDOSteerBehaviourArrive.new()
/// arrive:setup(target, 0.1, 2, 40)   -- stops within 2 world units, slows inside 40
/// -- controller:pushBehaviour(arrive)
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

/// local prey = RUDOSteerPropController.new()   -- the controller of what is chased
/// prey:setProp(RUDOGraphicsProp.new())
/// local pursue = RUDOSteerBehaviourPursue.new()
/// pursue:setup(prey, 0.5)            -- aims where prey will be up to half a second ahead
/// -- controller:pushBehaviour(pursue)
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

/// local hunter = RUDOSteerPropController.new()   -- the controller of what is avoided
/// hunter:setProp(RUDOGraphicsProp.new())
/// local evade = RUDOSteerBehaviourEvade.new()
/// evade:setup(hunter, 0.5)           -- away from where hunter will be half a second ahead
/// -- controller:pushBehaviour(evade)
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

/// local leader = RUDOSteerPropController.new()   -- the controller to keep pace with
/// leader:setProp(RUDOGraphicsProp.new())
/// local match = RUDOSteerBehaviourMatchVelocity.new()
/// match:setup(leader, 0.5)           -- leader's velocity within half a second
/// -- controller:pushBehaviour(match)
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
