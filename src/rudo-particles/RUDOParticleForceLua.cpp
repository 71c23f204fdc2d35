// Script face of the particle force: its kinds and the four shape inits.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticleForce.h"

/// local gravity = RUDOParticleForce.new()
/// gravity:initLinear(0, -50)   -- units a second per second
/// -- state:pushForce(gravity)
RUDO_LUA_FACE(RUDOParticleForce) {
    using T = RUDOParticleForce;
    face.Constants({
        /// Force kind: an acceleration divided by the particle's mass (heavier particles move less).
        {"FORCE", T::FORCE},
        /// Force kind (the default): an acceleration the same for every mass.
        {"GRAVITY", T::GRAVITY},
        /// Force kind: moves the particles directly, without changing their velocity (a drift that stops with the
        /// force).
        {"OFFSET", T::OFFSET},
    });
    face.Methods({
        /// (radius: number [world units] = 0, magnitude: number = 0) -> nothing
        /// Makes the force pull particles toward its location, within the radius, harder the nearer they are (negative
        /// pushes away); beyond the radius it does nothing.
        {"initAttractor", "UNN",
         [](T& self, RUDOLuaCall& call) {
             float radius = call.Next(0.0f), magnitude = call.Next(0.0f);
             self.InitAttractor(radius, magnitude);
             self.ScheduleUpdate();
         }},
        /// (radius: number [world units] = 0, magnitude: number = 0) -> nothing
        /// Makes the force pull particles toward its location, harder the farther they are (the square of the distance
        /// over the radius times the magnitude), at any distance.
        {"initBasin", "UNN",
         [](T& self, RUDOLuaCall& call) {
             float radius = call.Next(0.0f), magnitude = call.Next(0.0f);
             self.InitBasin(radius, magnitude);
             self.ScheduleUpdate();
         }},
        /// (x: number = 0, y: number = 0, z: number = 0) -> nothing
        /// Makes the force a constant pull along this vector (in the force's frame, turned with it): wind or gravity.
        {"initLinear", "UNN*",
         [](T& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
             self.InitLinear(x, y, z);
             self.ScheduleUpdate();
         }},
        /// (magnitude: number = 0) -> nothing
        /// Makes the force pull particles toward its location (negative pushes them away) with the same strength at any
        /// distance.
        {"initRadial", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.InitRadial(call.Next(0.0f));
             self.ScheduleUpdate();
         }},
        /// (kind: number = current) -> nothing
        /// How the force acts: FORCE, GRAVITY (the default) or OFFSET.
        {"setType", "UN", [](T& self, RUDOLuaCall& call) { self.mType = call.Next(self.mType); }},
    });
}
