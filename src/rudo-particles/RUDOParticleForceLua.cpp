// Script face of the particle force: its kinds and the four shape inits.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticleForce.h"

RUDO_LUA_FACE(RUDOParticleForce) {
    using T = RUDOParticleForce;
    face.Constants({{"FORCE", T::FORCE}, {"GRAVITY", T::GRAVITY}, {"OFFSET", T::OFFSET}});
    face.Methods({
        {"initAttractor", "UNN",
         [](T& self, RUDOLuaCall& call) {
             float radius = call.Next(0.0f), magnitude = call.Next(0.0f);
             self.InitAttractor(radius, magnitude);
             self.ScheduleUpdate();
         }},
        {"initBasin", "UNN",
         [](T& self, RUDOLuaCall& call) {
             float radius = call.Next(0.0f), magnitude = call.Next(0.0f);
             self.InitBasin(radius, magnitude);
             self.ScheduleUpdate();
         }},
        {"initLinear", "UNN*",
         [](T& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
             self.InitLinear(x, y, z);
             self.ScheduleUpdate();
         }},
        {"initRadial", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.InitRadial(call.Next(0.0f));
             self.ScheduleUpdate();
         }},
        {"setType", "UN", [](T& self, RUDOLuaCall& call) { self.mType = call.Next(self.mType); }},
    });
}
