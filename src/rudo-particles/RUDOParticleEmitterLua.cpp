// Script faces of the emitters: the plain emitter's shape, ranges, state,
// system and mask; the timed emitter's interval and duration; the
// distance emitter's spacing and reset.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticleEmitter.h"
#include "rudo-particles/RUDOParticleSystem.h"

RUDO_LUA_FACE(RUDOParticleEmitter) {
    using T = RUDOParticleEmitter;
    face.Methods({
        /// (min: number [degrees] = 0, max: number = 360) -> nothing
        /// The range of directions the particles are launched in, counter-clockwise from +x.
        {"setAngle", "UNN",
         [](T& self, RUDOLuaCall& call) {
             self.mAngleMin = call.Next(0.0f);
             self.mAngleMax = call.Next(360.0f);
         }},
        /// (min: number = 1, max: number = min) -> nothing
        /// How many particles each emission (surge) starts, drawn from the range.
        {"setEmission", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mEmissionMin = call.Next(1u);
             self.mEmissionMax = call.Next(self.mEmissionMin);
         }},
        /// (min: number = 1, max: number = min) -> nothing
        /// The range of launch speeds, in units per second.
        {"setMagnitude", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mMagnitudeMin = call.Next(1.0f);
             self.mMagnitudeMax = call.Next(self.mMagnitudeMin);
         }},
        /// (hull: RUDOPartitionHull) -> nothing
        /// Only particles born inside this hull (a prop's bounds) are emitted; nil removes the mask.
        {"setMask", "U*",
         [](T& self, RUDOLuaCall& call) { self.mMask.Set(&self, call.NextObject<RUDOPartitionHull>()); }},
        /// (radius: number = 0) -> nothing
        /// Emits from a circle: with one number, anywhere within that radius; with two (min, max), from a ring between
        /// them.
        {"setRadius", "UN*",
         [](T& self, RUDOLuaCall& call) {
             if (lua_gettop(call) < 3) {
                 self.SetRadius(0.0f, call.Next(0.0f));
             } else {
                 float min = call.Next(0.0f), max = call.Next(0.0f);
                 self.SetRadius(min, max);
             }
         }},
        /// (x0: number = 0, y0: number = 0, x1: number = 0, y1: number = 0) -> nothing
        /// Emits from a random point in this rectangle (corners in either order), around the emitter's location.
        {"setRect", "UNNNN",
         [](T& self, RUDOLuaCall& call) {
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.SetRect(x0, y0, x1, y1);
         }},
        /// (state: number = 1) -> nothing
        /// The system's state slot (1-based) the emitted particles start in.
        {"setState", "U*",
         [](T& self, RUDOLuaCall& call) { self.mStateIndex = static_cast<int32_t>(call.Next(1u) - 1u); }},
        /// (system: RUDOParticleSystem) -> nothing
        /// The particle system the emitter feeds; an emitter without one emits nothing.
        {"setSystem", "UU",
         [](T& self, RUDOLuaCall& call) { self.SetSystem(call.NextObject<RUDOParticleSystem>()); }},
        /// (count: number = drawn from setEmission) -> nothing
        /// Emits count particles at the next node update, from the emitter's place and shape.
        {"surge", "U*",
         [](T& self, RUDOLuaCall& call) {
             uint32_t drawn = self.GetRandomEmission();
             self.Surge(call.Next(drawn));
         }},
    });
}

/// local system = RUDOParticleSystem.new()   -- reserved, given a state and started
/// local emitter = RUDOParticleTimedEmitter.new()
/// emitter:setSystem(system)
/// emitter:setEmission(2, 4)    -- particles at a time
/// emitter:setFrequency(0.05)   -- seconds between emissions (not a rate)
/// emitter:start()
RUDO_LUA_FACE(RUDOParticleTimedEmitter) {
    using T = RUDOParticleTimedEmitter;
    face.Methods({
        /// (seconds: number = -1) -> nothing
        /// Stops the started emitter after this long; 0 or less emits until stopped.
        {"setDuration", "U*", [](T& self, RUDOLuaCall& call) { self.mDuration = call.Next(-1.0f); }},
        /// (min: number [seconds] = 1, max: number = min) -> nothing
        /// The time between emissions (despite the name, an interval, not a rate), drawn anew after each; start the
        /// emitter to have it emit.
        {"setFrequency", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mFrequencyMin = call.Next(1.0f);
             self.mFrequencyMax = call.Next(self.mFrequencyMin);
         }},
    });
}

/// local system = RUDOParticleSystem.new()   -- reserved, given a state and started
/// local trail = RUDOParticleDistanceEmitter.new()
/// trail:setSystem(system)
/// trail:setDistance(4)   -- world units between emissions
/// -- as it moves (setLoc, or linked to a prop), it leaves particles behind
RUDO_LUA_FACE(RUDOParticleDistanceEmitter) {
    using T = RUDOParticleDistanceEmitter;
    face.Methods({
        /// () -> nothing
        /// Forgets where the emitter was, so the next move does not fill the jump with particles.
        {"reset", "U", [](T& self, RUDOLuaCall&) { self.mReset = true; }},
        /// (min: number [world units] = 0, max: number = min) -> nothing
        /// How far the emitter must move between emissions (drawn anew after each): a trail behind a moving emitter.
        {"setDistance", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mDistanceMin = call.Next(0.0f);
             self.mDistanceMax = call.Next(self.mDistanceMin);
         }},
    });
}
