// Script face of the particle state: forces, damping, ranges, programs,
// plugin and next state.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticleState.h"

RUDO_LUA_FACE(RUDOParticleState) {
    using T = RUDOParticleState;
    face.Methods({
        {"clearForces", "U", [](T& self, RUDOLuaCall&) { self.ClearForces(); }},
        {"pushForce", "UU",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOParticleForce* force = call.NextObject<RUDOParticleForce>()) self.PushForce(force);
         }},
        {"setDamping", "UN", [](T& self, RUDOLuaCall& call) { self.mDamping = call.Next(0.0f); }},
        {"setInitScript", "U*",
         [](T& self, RUDOLuaCall& call) { self.SetInitScript(call.NextObject<RUDOParticleScript>()); }},
        {"setMass", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mMassMin = call.Next(0.0f);
             self.mMassMax = call.Next(self.mMassMin);
         }},
        {"setNext", "U*",
         [](T& self, RUDOLuaCall& call) { self.mNext.Set(&self, call.NextObject<RUDOParticleState>()); }},
        {"setPlugin", "U*",
         [](T& self, RUDOLuaCall& call) { self.mPlugin.Set(&self, call.NextObject<RUDOParticlePlugin>()); }},
        {"setRenderScript", "U*",
         [](T& self, RUDOLuaCall& call) { self.SetRenderScript(call.NextObject<RUDOParticleScript>()); }},
        {"setTerm", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mTermMin = call.Next(0.0f);
             self.mTermMax = call.Next(self.mTermMin);
         }},
    });
}
