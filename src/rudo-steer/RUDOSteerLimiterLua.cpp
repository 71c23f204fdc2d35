// Script face of the steering limiter: the four largest values (setters
// only).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerLimiter.h"

/// local limits = RUDOSteerLimiter.new()
/// limits:setMaxLinearSpeed(40)             -- world units a second
/// limits:setMaxLinearAcceleration(240)     -- world units a second per second
/// -- controller:setLimiter(limits); one limiter may serve a whole flock
RUDO_LUA_FACE(RUDOSteerLimiter) {
    using L = RUDOSteerLimiter;
    face.Methods({
        // Behaviours steer within the largest speed; the prop controller does not
        // clamp the speed it integrates (it moves the prop by the steering as given).
        /// (speed: number [world units per second] = 1) -> nothing
        /// The fastest speed behaviours aim for (100 before any call); a prop controller does not clamp the speed itself.
        {"setMaxLinearSpeed", "UN", [](L& self, RUDOLuaCall& call) { self.mMaxLinearSpeed = call.Next(1.0f); }},
        /// (speed: number [degrees per second] = 1) -> nothing
        /// The fastest turning rate behaviours aim for (100 before any call).
        {"setMaxAngularSpeed", "UN", [](L& self, RUDOLuaCall& call) { self.mMaxAngularSpeed = call.Next(1.0f); }},
        /// (value: number [world units per second²] = 1) -> nothing
        /// The largest linear acceleration behaviours give (10 before any call).
        {"setMaxLinearAcceleration", "UN",
         [](L& self, RUDOLuaCall& call) { self.mMaxLinearAcceleration = call.Next(1.0f); }},
        /// (value: number [degrees per second²] = 1) -> nothing
        /// The largest angular acceleration behaviours give (10 before any call).
        {"setMaxAngularAcceleration", "UN",
         [](L& self, RUDOLuaCall& call) { self.mMaxAngularAcceleration = call.Next(1.0f); }},
    });
}
