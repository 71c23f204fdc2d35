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

/// local drift = RUDOSteerBehaviourConstant.new()
/// drift:setLinearVelocity(20, 0)     -- world units a second, within the limiter
/// drift:setAngularSpeed(45)          -- degrees a second
/// -- controller:pushBehaviour(drift)
RUDO_LUA_FACE(RUDOSteerBehaviourConstant) {
    face.Methods({
        /// (x: number [world units per second²], y: number = 0, z: number = 0) -> nothing
        /// Gives this acceleration every step, within the limiter; called without a number it switches it off.
        {"setLinearAcceleration", "U***",
         [](K& self, RUDOLuaCall& call) {
             SetVecModeSteer(self, call, self.mLinearAcceleration, K::MODE_LINEAR_ACCELERATION);
         }},
        /// (value: number [degrees per second²]) -> nothing
        /// Gives this angular acceleration every step, within the limiter; without a number it switches it off.
        {"setAngularAcceleration", "U*",
         [](K& self, RUDOLuaCall& call) {
             SetFloatModeSteer(self, call, self.mAngularAcceleration, K::MODE_ANGULAR_ACCELERATION);
         }},
        /// (x: number [world units per second], y: number = 0, z: number = 0) -> nothing
        /// Steers towards this velocity within a step, within the limiter (a linear acceleration switched on wins over it); without a number it switches it off.
        {"setLinearVelocity", "U***",
         [](K& self, RUDOLuaCall& call) {
             SetVecModeSteer(self, call, self.mLinearVelocity, K::MODE_LINEAR_VELOCITY);
         }},
        /// (speed: number [degrees per second]) -> nothing
        /// Steers towards this turning rate (an angular acceleration switched on wins over it); without a number it switches it off.
        {"setAngularVelocity", "U*",
         [](K& self, RUDOLuaCall& call) {
             SetFloatModeSteer(self, call, self.mAngularVelocity, K::MODE_ANGULAR_VELOCITY);
         }},
        /// (speed: number [world units per second]) -> nothing
        /// Steers to this speed along the current direction of motion (a body at rest stays at rest); without a number it switches it off.
        {"setLinearSpeed", "U*",
         [](K& self, RUDOLuaCall& call) { SetFloatModeSteer(self, call, self.mLinearSpeed, K::MODE_LINEAR_SPEED); }},
        /// (speed: number [degrees per second]) -> nothing
        /// Steers to this turning rate in the current direction of turning; without a number it switches it off.
        {"setAngularSpeed", "U*",
         [](K& self, RUDOLuaCall& call) { SetFloatModeSteer(self, call, self.mAngularSpeed, K::MODE_ANGULAR_SPEED); }},
    });
}

/// local push = RUDOSteerBehaviourScript.new()
/// push:setup(function(behaviour, controller, total, step)
///     behaviour:setLinearAcceleration(0, 10)   -- world units a second per second
/// end)
/// -- controller:pushBehaviour(push)
RUDO_LUA_FACE(RUDOSteerBehaviourScript) {
    using S = RUDOSteerBehaviourScript;
    face.Methods({
        /// (fn: function) -> nothing
        /// The function called every step as fn(behaviour, controller, total, step) [seconds]: it steers by calling the behaviour's setLinearAcceleration and setAngularAcceleration, and returns false for a step without steering.
        {"setup", "UF",
         [](S& self, RUDOLuaCall& call) {
             self.mFunction.Clear();
             if (!lua_isnoneornil(call, 2)) self.mFunction.SetRef(&self, call, 2);
         }},
        /// (x: number [world units per second²] = 0, y: number = 0, z: number = 0) -> nothing
        /// The linear acceleration given at every step from now on, unlimited (call it from the setup function).
        {"setLinearAcceleration", "U***",
         [](S& self, RUDOLuaCall& call) { self.mLinearAcceleration = call.GetVec3D(2, 0.0f); }},
        /// (value: number [degrees per second²] = 0) -> nothing
        /// The angular acceleration given at every step from now on, unlimited.
        {"setAngularAcceleration", "U*",
         [](S& self, RUDOLuaCall& call) { self.mAngularAcceleration = call.Next(0.0f); }},
        /// () -> value: number [world units per second²] or nothing
        /// The controller's limiter's largest linear acceleration; nothing outside a controller's tree.
        {"getMaxLinearAcceleration", "U",
         [](S& self, RUDOLuaCall& call) {
             if (RUDOSteerLimiter* l = ScriptLimiterSteer(self)) call.Return(l->mMaxLinearAcceleration);
         }},
        /// () -> value: number [degrees per second²] or nothing
        /// The limiter's largest angular acceleration; nothing outside a controller's tree.
        {"getMaxAngularAcceleration", "U",
         [](S& self, RUDOLuaCall& call) {
             if (RUDOSteerLimiter* l = ScriptLimiterSteer(self)) call.Return(l->mMaxAngularAcceleration);
         }},
        /// () -> speed: number [world units per second] or nothing
        /// The limiter's fastest speed; nothing outside a controller's tree.
        {"getMaxLinearSpeed", "U",
         [](S& self, RUDOLuaCall& call) {
             if (RUDOSteerLimiter* l = ScriptLimiterSteer(self)) call.Return(l->mMaxLinearSpeed);
         }},
        /// () -> speed: number [degrees per second] or nothing
        /// The limiter's fastest turning rate; nothing outside a controller's tree.
        {"getMaxAngularSpeed", "U",
         [](S& self, RUDOLuaCall& call) {
             if (RUDOSteerLimiter* l = ScriptLimiterSteer(self)) call.Return(l->mMaxAngularSpeed);
         }},
    });
}
