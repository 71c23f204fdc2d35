// Script face of the particle state: forces, damping, ranges, programs,
// plugin and next state.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticleState.h"

/// local state = RUDOParticleState.new()
/// state:setTerm(2)                   -- seconds a particle lives
/// state:setRenderScript(RUDOParticleScript.new())
/// -- system:setState(1, state)
RUDO_LUA_FACE(RUDOParticleState) {
    using T = RUDOParticleState;
    face.Methods({
        /// () -> nothing
        /// Removes the forces pushed to the state.
        {"clearForces", "U", [](T& self, RUDOLuaCall&) { self.ClearForces(); }},
        /// (force: RUDOParticleForce) -> nothing
        /// Adds a force that acts on the particles in this state (the same force may serve several states).
        {"pushForce", "UU",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOParticleForce* force = call.NextObject<RUDOParticleForce>()) self.PushForce(force);
         }},
        /// (damping: number = 0) -> nothing
        /// Slows the particles' velocity by this fraction per second (1 stops them in a second).
        {"setDamping", "UN", [](T& self, RUDOLuaCall& call) { self.mDamping = call.Next(0.0f); }},
        /// (program: RUDOParticleScript) -> nothing
        /// The program run once for each particle entering the state (set its starting registers: a random velocity, a
        /// colour); nil removes it. The program is compiled here and cannot take more instructions after.
        {"setInitScript", "U*",
         [](T& self, RUDOLuaCall& call) { self.SetInitScript(call.NextObject<RUDOParticleScript>()); }},
        /// (min: number = 0, max: number = min) -> nothing
        /// The mass range each particle draws from on entering the state; FORCE-kind forces are divided by it.
        {"setMass", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mMassMin = call.Next(0.0f);
             self.mMassMax = call.Next(self.mMassMin);
         }},
        /// (state: RUDOParticleState) -> nothing
        /// The state a particle goes to when its term ends here; without one the particle dies.
        {"setNext", "U*",
         [](T& self, RUDOLuaCall& call) { self.mNext.Set(&self, call.NextObject<RUDOParticleState>()); }},
        /// (plugin: RUDOParticlePlugin) -> nothing
        /// A plugin (such as a loaded RUDOParticlePexPlugin) that starts and draws the particles of this state; it runs
        /// only when reserveParticles gave the particles at least its getSize() registers.
        {"setPlugin", "U*",
         [](T& self, RUDOLuaCall& call) { self.mPlugin.Set(&self, call.NextObject<RUDOParticlePlugin>()); }},
        /// (program: RUDOParticleScript) -> nothing
        /// The program run for each particle every step (move it, push its sprite with sprite()); nil removes it.
        /// Compiled here, fixed after.
        {"setRenderScript", "U*",
         [](T& self, RUDOLuaCall& call) { self.SetRenderScript(call.NextObject<RUDOParticleScript>()); }},
        /// (min: number [seconds] = 0, max: number = min) -> nothing
        /// How long a particle stays in this state, drawn from the range on entering it.
        {"setTerm", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mTermMin = call.Next(0.0f);
             self.mTermMax = call.Next(self.mTermMin);
         }},
    });
}
