// Script face of the particle system: pools, states, pushes, sprites and
// the system registers.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticleState.h"
#include "rudo-particles/RUDOParticleSystem.h"

namespace {

// The register argument of getLiveReg and setLiveReg: the low 8 bits.
uint32_t ParticleLiveRegArg(RUDOLuaCall& call) {
    return static_cast<uint32_t>(call.Next(static_cast<unsigned long long>(0)) & 0xFFu);
}

}  // namespace

/// local system = RUDOParticleSystem.new()
/// system:reserveParticles(64, 0)   -- room for particles (and registers each)
/// system:reserveSprites(64)
/// system:reserveStates(1)
/// system:setState(1, RUDOParticleState.new())
/// system:start()                   -- it moves and draws only once started
/// system:pushParticle(0, 0, 20, 40, 1)   -- x, y, dx, dy (units a second), state
RUDO_LUA_FACE(RUDOParticleSystem) {
    using T = RUDOParticleSystem;
    face.Constants({
        /// Draw order: older particles' sprites first, so newer ones draw on top.
        {"ORDER_NORMAL", T::ORDER_NORMAL},
        /// Draw order: newest first, so older ones draw on top.
        {"ORDER_REVERSE", T::ORDER_REVERSE},
    });
    face.Methods({
        /// (state: number) -> nothing
        /// Moves every live particle into state slot n (1-based) at once, running its init program; the particles' ages
        /// start again.
        {"applyState", "UN", [](T& self, RUDOLuaCall& call) { self.ApplyState(call.Next(0u) - 1u); }},
        /// (cap: boolean = true) -> nothing
        /// With the cap, a new particle is refused while the pool is full; without it (the default) the oldest particle
        /// is taken over.
        {"capParticles", "U*", [](T& self, RUDOLuaCall& call) { self.mCapParticles = call.Next(true); }},
        /// (cap: boolean = true) -> nothing
        /// With the cap, sprites beyond the pool are dropped; without it (the default) they replace the oldest of the
        /// frame.
        {"capSprites", "U*", [](T& self, RUDOLuaCall& call) { self.mCapSprites = call.Next(true); }},
        /// () -> nothing
        /// Removes every sprite (those pushed by pushSprite and those of the particles); a started system does so
        /// itself at every step.
        {"clearSprites", "U", [](T& self, RUDOLuaCall&) { self.mSpriteCount = 0; }},
        /// () -> state: number
        /// The state slot (1-based) that new particles start in when none is named.
        {"getDefaultState", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mDefaultState) + 1.0); }},
        /// (n: number = 0) -> value: number
        /// The system register n, 0-based (0 to 31; a larger n wraps), which programs read and write through
        /// packSysReg(n + 1).
        {"getLiveReg", "UN",
         [](T& self, RUDOLuaCall& call) { call.Return(self.mSystemRegisters[ParticleLiveRegArg(call) % 32u]); }},
        /// (slot: number = 1) -> state: RUDOParticleState
        /// The state in slot n (1-based); nothing for an empty or missing slot.
        {"getState", "UN",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOParticleState* state = self.GetState(call.Next(1u) - 1u)) call.Return(state);
         }},
        /// () -> idle: boolean
        /// True when no particle is alive (to remove a finished effect).
        {"isIdle", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.IsIdle()); }},
        /// (x: number = 0, y: number = 0, dx: number = 0, dy: number = 0, state: number = default) -> pushed: boolean
        /// Starts one particle at (x, y) in the system's frame with velocity (dx, dy) [units per second], in state slot
        /// n (1-based; the default state without it). False when the pool is capped and full, or the slot is empty; set
        /// the pools up first (reserveParticles, reserveStates, setState).
        {"pushParticle", "U*****",
         [](T& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), dx = call.Next(0.0f), dy = call.Next(0.0f);
             uint32_t state = call.Next(0u);
             call.Return(self.PushParticle(x, y, 0.0f, dx, dy, 0.0f, static_cast<int32_t>(state - 1u)));
         }},
        /// (x: number = 0, y: number = 0, degrees: number = 0, xScale: number = 1, yScale: number = 1) -> pushed: boolean
        /// Adds one sprite, drawn with the deck's first image (until setSpriteDeckIdx), without a particle. A started
        /// system clears its sprites at every step before its particles push theirs, so push it each step (a stopped
        /// system keeps it until clearSprites). Needs a deck and reserveSprites; false without them or when the sprite
        /// pool is capped and full.
        {"pushSprite", "UNN***",
         [](T& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f), rot = call.Next(0.0f);
             const float sx = call.Next(1.0f), sy = call.Next(1.0f);
             call.Return(self.PushSprite(x, y, rot, sx, sy));
         }},
        /// (count: number = 0, registers: number = 0) -> nothing
        /// Sizes the particle pool and gives each particle this many registers of its own (packReg 1 to registers, at
        /// most 250) beyond x, y, z and velocity. Kills the live particles. A count beyond the limit is refused with an
        /// error.
        {"reserveParticles", "UN*",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, T::MAX_PARTICLES, "count")) return;
             self.ReserveParticles(count, call.Next(0u));  // registers: at most MAX_USER_REGISTERS
         }},
        /// (count: number = 0) -> nothing
        /// Sizes the sprite pool: how many sprites can show in a frame (each live particle's program usually pushes
        /// one). Clears the sprites.
        {"reserveSprites", "UN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, T::MAX_SPRITES, "count")) self.ReserveSprites(count);
         }},
        /// (count: number = 0) -> nothing
        /// Makes this many empty state slots (fill them with setState); the old states are dropped.
        {"reserveStates", "UN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, T::MAX_STATES, "count")) self.ReserveStates(count);
         }},
        /// (compute: boolean = false) -> nothing
        /// Stores a flag that nothing reads at present: the system's bounds do not change with it.
        {"setComputeBounds", "U*", [](T& self, RUDOLuaCall& call) { self.mComputeBounds = call.Next(false); }},
        /// (state: number = 1) -> nothing
        /// The state slot (1-based) that new particles start in when none is named.
        {"setDefaultState", "U*", [](T& self, RUDOLuaCall& call) { self.mDefaultState = call.Next(1u) - 1u; }},
        /// (order: number = ORDER_NORMAL) -> nothing
        /// Whether older or newer particles draw on top (ORDER_NORMAL or ORDER_REVERSE).
        {"setDrawOrder", "U*", [](T& self, RUDOLuaCall& call) { self.mDrawOrder = call.Next(0u); }},
        /// (n: number = 0, value: number = 0) -> nothing
        /// Sets system register n, 0-based (below 32; others are ignored), which every program of this system reads
        /// through packSysReg(n + 1): a way to steer an effect from the game.
        {"setLiveReg", "UNN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t reg = ParticleLiveRegArg(call);
             float value = call.Next(0.0f);
             if (reg < T::SYSTEM_REGISTERS) self.mSystemRegisters[reg] = value;
         }},
        /// (r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Colours the sprite pushed last (pushSprite).
        {"setSpriteColor", "UNNNN",
         [](T& self, RUDOLuaCall& call) {
             JBColorVec c = call.NextColor(1, 1, 1, 1);
             if (YUTParticleSprite* s = self.GetLastSprite()) {
                 s->mColor[0] = c.mR;
                 s->mColor[1] = c.mG;
                 s->mColor[2] = c.mB;
                 s->mColor[3] = c.mA;
             }
         }},
        /// (index: number = unchanged) -> nothing
        /// Chooses the deck image (1-based) of the sprite pushed last.
        {"setSpriteDeckIdx", "UN",
         [](T& self, RUDOLuaCall& call) {
             if (YUTParticleSprite* s = self.GetLastSprite()) s->mDeckIndex = call.Next(s->mDeckIndex);
         }},
        /// (inherit: boolean = true) -> nothing
        /// Whether the sprites are also tinted by the system prop's colour.
        {"setSpriteInheritColor", "U*", [](T& self, RUDOLuaCall& call) { self.mInheritColor = call.Next(true); }},
        /// (slot: number, state: RUDOParticleState) -> nothing
        /// Puts the state into slot n (1-based, within reserveStates); nil or another object empties the slot.
        {"setState", "UNU",
         [](T& self, RUDOLuaCall& call) {
             uint32_t index = call.Next(0u) - 1u;
             // A value of another class is reported and empties the slot.
             self.SetState(index, call.NextObject<RUDOParticleState>());
         }},
        /// (count: number = 1, x: number = 0, y: number = 0, dx: number = 0, dy: number = 0) -> nothing
        /// Starts count particles at (x, y) with velocity (dx, dy). Trap: they start in the first state slot, not the
        /// default state.
        {"surge", "UN****",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count = call.Next(1u);
             float x = call.Next(0.0f), y = call.Next(0.0f), dx = call.Next(0.0f), dy = call.Next(0.0f);
             self.Surge(count, x, y, dx, dy);
         }},
    });
}
