// Script face of the steering limiter: the four largest values (setters
// only).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerLimiter.h"

RUDO_LUA_FACE(RUDOSteerLimiter) {
    using L = RUDOSteerLimiter;
    face.Methods({
        // Behaviours steer within the largest speed; the prop controller does not
        // clamp the speed it integrates (it moves the prop by the steering as given).
        {"setMaxLinearSpeed", "UN", [](L& self, RUDOLuaCall& call) { self.mMaxLinearSpeed = call.Next(1.0f); }},
        {"setMaxAngularSpeed", "UN", [](L& self, RUDOLuaCall& call) { self.mMaxAngularSpeed = call.Next(1.0f); }},
        {"setMaxLinearAcceleration", "UN",
         [](L& self, RUDOLuaCall& call) { self.mMaxLinearAcceleration = call.Next(1.0f); }},
        {"setMaxAngularAcceleration", "UN",
         [](L& self, RUDOLuaCall& call) { self.mMaxAngularAcceleration = call.Next(1.0f); }},
    });
}
