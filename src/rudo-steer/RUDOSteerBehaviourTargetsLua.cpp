// Script faces of seek, flee, arrive, pursue, evade and match velocity: one
// "setup" each, which takes the target and the parameters.
#include "rudo-steer/RUDOSteerLuaSupport.h"
#include "rudo-steer/RUDOSteerBehaviourTargets.h"

RUDO_LUA_FACE(RUDOSteerBehaviourSeek) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourSeek& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mTarget);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourFlee) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourFlee& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mTarget);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourArrive) {
    face.Methods({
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
        {"setup", "UU*",
         [](RUDOSteerBehaviourEvade& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mTarget);
             self.mMaxPredictionTime = call.Next(0.5f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourMatchVelocity) {
    face.Methods({
        {"setup", "UUN",
         [](RUDOSteerBehaviourMatchVelocity& self, RUDOLuaCall& call) {
             if (!RUDOSteerHoldNext(self, call, self.mTarget)) return;
             self.mTimeToTarget = call.Next(1.0f);
         }},
    });
}
