// Script faces of the emitters: the plain emitter's shape, ranges, state,
// system and mask; the timed emitter's interval and duration; the
// distance emitter's spacing and reset.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticleEmitter.h"
#include "rudo-particles/RUDOParticleSystem.h"

RUDO_LUA_FACE(RUDOParticleEmitter) {
    using T = RUDOParticleEmitter;
    face.Methods({
        {"setAngle", "UNN",
         [](T& self, RUDOLuaCall& call) {
             self.mAngleMin = call.Next(0.0f);
             self.mAngleMax = call.Next(360.0f);
         }},
        {"setEmission", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mEmissionMin = call.Next(1u);
             self.mEmissionMax = call.Next(self.mEmissionMin);
         }},
        {"setMagnitude", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mMagnitudeMin = call.Next(1.0f);
             self.mMagnitudeMax = call.Next(self.mMagnitudeMin);
         }},
        {"setMask", "U*",
         [](T& self, RUDOLuaCall& call) { self.mMask.Set(&self, call.NextObject<RUDOPartitionHull>()); }},
        {"setRadius", "UN*",
         [](T& self, RUDOLuaCall& call) {
             if (lua_gettop(call) < 3) {
                 self.SetRadius(0.0f, call.Next(0.0f));
             } else {
                 float min = call.Next(0.0f), max = call.Next(0.0f);
                 self.SetRadius(min, max);
             }
         }},
        {"setRect", "UNNNN",
         [](T& self, RUDOLuaCall& call) {
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.SetRect(x0, y0, x1, y1);
         }},
        {"setState", "U*",
         [](T& self, RUDOLuaCall& call) { self.mStateIndex = static_cast<int32_t>(call.Next(1u) - 1u); }},
        {"setSystem", "UU",
         [](T& self, RUDOLuaCall& call) { self.SetSystem(call.NextObject<RUDOParticleSystem>()); }},
        {"surge", "U*",
         [](T& self, RUDOLuaCall& call) {
             uint32_t drawn = self.GetRandomEmission();
             self.Surge(call.Next(drawn));
         }},
    });
}

RUDO_LUA_FACE(RUDOParticleTimedEmitter) {
    using T = RUDOParticleTimedEmitter;
    face.Methods({
        {"setDuration", "U*", [](T& self, RUDOLuaCall& call) { self.mDuration = call.Next(-1.0f); }},
        {"setFrequency", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mFrequencyMin = call.Next(1.0f);
             self.mFrequencyMax = call.Next(self.mFrequencyMin);
         }},
    });
}

RUDO_LUA_FACE(RUDOParticleDistanceEmitter) {
    using T = RUDOParticleDistanceEmitter;
    face.Methods({
        {"reset", "U", [](T& self, RUDOLuaCall&) { self.mReset = true; }},
        {"setDistance", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mDistanceMin = call.Next(0.0f);
             self.mDistanceMax = call.Next(self.mDistanceMin);
         }},
    });
}
