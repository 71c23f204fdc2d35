// Script faces of the constant behaviour (a setter without a number
// switches its quantity off) and of the script behaviour (its function,
// the accelerations it outputs, and the limiter's maxima to size them).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBehaviourConstant.h"
#include "rudo-steer/RUDOSteerController.h"
#include "rudo-steer/RUDOSteerLimiter.h"

namespace {

using K = RUDOSteerBehaviourConstant;

// Stores the vector at argument 2 and switches `mode` on, or switches it
// off when argument 2 is no number.
void SetVecModeSteer(K& self, RUDOLuaCall& call, RUDOSteerVec& field, uint32_t mode) {
    if (call.GetType(2) != LUA_TNUMBER) {
        self.mModes &= ~mode;
        return;
    }
    field = call.GetVec3D(2, 0.0f);
    self.mModes |= mode;
}

void SetFloatModeSteer(K& self, RUDOLuaCall& call, float& field, uint32_t mode) {
    if (call.GetType(2) != LUA_TNUMBER) {
        self.mModes &= ~mode;
        return;
    }
    field = static_cast<float>(lua_tonumber(call, 2));
    self.mModes |= mode;
}

// The script behaviour's limiter, or none outside a controller's tree.
RUDOSteerLimiter* ScriptLimiterSteer(RUDOSteerBehaviourScript& self) {
    RUDOSteerController* c = self.GetController();
    return c ? c->GetLimiter() : nullptr;
}

}  // namespace

RUDO_LUA_FACE(RUDOSteerBehaviourConstant) {
    face.Methods({
        {"setLinearAcceleration", "U***",
         [](K& self, RUDOLuaCall& call) {
             SetVecModeSteer(self, call, self.mLinearAcceleration, K::MODE_LINEAR_ACCELERATION);
         }},
        {"setAngularAcceleration", "U*",
         [](K& self, RUDOLuaCall& call) {
             SetFloatModeSteer(self, call, self.mAngularAcceleration, K::MODE_ANGULAR_ACCELERATION);
         }},
        {"setLinearVelocity", "U***",
         [](K& self, RUDOLuaCall& call) {
             SetVecModeSteer(self, call, self.mLinearVelocity, K::MODE_LINEAR_VELOCITY);
         }},
        {"setAngularVelocity", "U*",
         [](K& self, RUDOLuaCall& call) {
             SetFloatModeSteer(self, call, self.mAngularVelocity, K::MODE_ANGULAR_VELOCITY);
         }},
        {"setLinearSpeed", "U*",
         [](K& self, RUDOLuaCall& call) { SetFloatModeSteer(self, call, self.mLinearSpeed, K::MODE_LINEAR_SPEED); }},
        {"setAngularSpeed", "U*",
         [](K& self, RUDOLuaCall& call) { SetFloatModeSteer(self, call, self.mAngularSpeed, K::MODE_ANGULAR_SPEED); }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourScript) {
    using S = RUDOSteerBehaviourScript;
    face.Methods({
        {"setup", "UF",
         [](S& self, RUDOLuaCall& call) {
             self.mFunction.Clear();
             if (!lua_isnoneornil(call, 2)) self.mFunction.SetRef(&self, call, 2);
         }},
        {"setLinearAcceleration", "U***",
         [](S& self, RUDOLuaCall& call) { self.mLinearAcceleration = call.GetVec3D(2, 0.0f); }},
        {"setAngularAcceleration", "U*",
         [](S& self, RUDOLuaCall& call) { self.mAngularAcceleration = call.Next(0.0f); }},
        {"getMaxLinearAcceleration", "U",
         [](S& self, RUDOLuaCall& call) {
             if (RUDOSteerLimiter* l = ScriptLimiterSteer(self)) call.Return(l->mMaxLinearAcceleration);
         }},
        {"getMaxAngularAcceleration", "U",
         [](S& self, RUDOLuaCall& call) {
             if (RUDOSteerLimiter* l = ScriptLimiterSteer(self)) call.Return(l->mMaxAngularAcceleration);
         }},
        {"getMaxLinearSpeed", "U",
         [](S& self, RUDOLuaCall& call) {
             if (RUDOSteerLimiter* l = ScriptLimiterSteer(self)) call.Return(l->mMaxLinearSpeed);
         }},
        {"getMaxAngularSpeed", "U",
         [](S& self, RUDOLuaCall& call) {
             if (RUDOSteerLimiter* l = ScriptLimiterSteer(self)) call.Return(l->mMaxAngularSpeed);
         }},
    });
}
