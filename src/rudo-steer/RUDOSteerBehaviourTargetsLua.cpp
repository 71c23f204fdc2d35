// Script faces of seek, flee, arrive, pursue, evade and match velocity: one
// "setup" each, which takes the target and the parameters.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBehaviourTargets.h"

RUDO_LUA_FACE(RUDOSteerBehaviourSeek) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourSeek& self, RUDOLuaCall& call) {
             if (auto* target = call.NextObject<RUDOTransformBase>(false)) self.mTarget.Set(&self, target);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourFlee) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourFlee& self, RUDOLuaCall& call) {
             if (auto* target = call.NextObject<RUDOTransformBase>(false)) self.mTarget.Set(&self, target);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourArrive) {
    face.Methods({
        {"setup", "UUNNN",
         [](RUDOSteerBehaviourArrive& self, RUDOLuaCall& call) {
             auto* target = call.NextObject<RUDOTransformBase>(false);
             if (!target) return;
             self.mTarget.Set(&self, target);
             self.mTimeToTarget = call.Next(1.0f);
             self.mArrivalTolerance = call.Next(10.0f);
             self.mDecelerationRadius = call.Next(100.0f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourPursue) {
    face.Methods({
        {"setup", "UU",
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
        {"setup", "UU",
         [](RUDOSteerBehaviourEvade& self, RUDOLuaCall& call) {
             if (auto* target = call.NextObject<RUDOSteerController>(false)) self.mTarget.Set(&self, target);
             self.mMaxPredictionTime = call.Next(0.5f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourMatchVelocity) {
    face.Methods({
        {"setup", "UUN",
         [](RUDOSteerBehaviourMatchVelocity& self, RUDOLuaCall& call) {
             auto* target = call.NextObject<RUDOSteerController>(false);
             if (!target) return;
             self.mTarget.Set(&self, target);
             self.mTimeToTarget = call.Next(1.0f);
         }},
    });
}
