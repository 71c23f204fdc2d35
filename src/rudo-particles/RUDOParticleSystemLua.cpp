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

RUDO_LUA_FACE(RUDOParticleSystem) {
    using T = RUDOParticleSystem;
    face.Constants({{"ORDER_NORMAL", T::ORDER_NORMAL}, {"ORDER_REVERSE", T::ORDER_REVERSE}});
    face.Methods({
        {"applyState", "UN", [](T& self, RUDOLuaCall& call) { self.ApplyState(call.Next(0u) - 1u); }},
        {"capParticles", "U*", [](T& self, RUDOLuaCall& call) { self.mCapParticles = call.Next(true); }},
        {"capSprites", "U*", [](T& self, RUDOLuaCall& call) { self.mCapSprites = call.Next(true); }},
        {"clearSprites", "U", [](T& self, RUDOLuaCall&) { self.mSpriteCount = 0; }},
        {"getDefaultState", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mDefaultState) + 1.0); }},
        {"getLiveReg", "UN",
         [](T& self, RUDOLuaCall& call) { call.Return(self.mSystemRegisters[ParticleLiveRegArg(call) % 32u]); }},
        {"getState", "UN",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOParticleState* state = self.GetState(call.Next(1u) - 1u)) call.Return(state);
         }},
        {"isIdle", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.IsIdle()); }},
        {"pushParticle", "U*****",
         [](T& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), dx = call.Next(0.0f), dy = call.Next(0.0f);
             uint32_t state = call.Next(0u);
             call.Return(self.PushParticle(x, y, 0.0f, dx, dy, 0.0f, static_cast<int32_t>(state - 1u)));
         }},
        {"pushSprite", "UNN***",
         [](T& self, RUDOLuaCall& call) {
             YUTParticleSprite s;
             s.SetDefaults();
             s.mLoc[0] = call.Next(0.0f);
             s.mLoc[1] = call.Next(0.0f);
             s.mRot[2] = call.Next(0.0f);
             s.mScale[0] = call.Next(1.0f);
             s.mScale[1] = call.Next(1.0f);
             bool pushed = self.PushSprite(s);
             if (pushed) self.ScheduleUpdate();
             call.Return(pushed);
         }},
        {"reserveParticles", "UN*",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, T::MAX_PARTICLES, "count")) return;
             self.ReserveParticles(count, call.Next(0u));  // registers: at most MAX_USER_REGISTERS
         }},
        {"reserveSprites", "UN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, T::MAX_SPRITES, "count")) self.ReserveSprites(count);
         }},
        {"reserveStates", "UN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, T::MAX_STATES, "count")) self.ReserveStates(count);
         }},
        {"setComputeBounds", "U*", [](T& self, RUDOLuaCall& call) { self.mComputeBounds = call.Next(false); }},
        {"setDefaultState", "U*", [](T& self, RUDOLuaCall& call) { self.mDefaultState = call.Next(1u) - 1u; }},
        {"setDrawOrder", "U*", [](T& self, RUDOLuaCall& call) { self.mDrawOrder = call.Next(0u); }},
        {"setLiveReg", "UNN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t reg = ParticleLiveRegArg(call);
             float value = call.Next(0.0f);
             if (reg < T::SYSTEM_REGISTERS) self.mSystemRegisters[reg] = value;
         }},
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
        {"setSpriteDeckIdx", "UN",
         [](T& self, RUDOLuaCall& call) {
             if (YUTParticleSprite* s = self.GetLastSprite()) s->mDeckIndex = call.Next(s->mDeckIndex);
         }},
        {"setSpriteInheritColor", "U*", [](T& self, RUDOLuaCall& call) { self.mInheritColor = call.Next(true); }},
        {"setState", "UNU",
         [](T& self, RUDOLuaCall& call) {
             uint32_t index = call.Next(0u) - 1u;
             // A value of another class is reported and empties the slot.
             self.SetState(index, call.NextObject<RUDOParticleState>());
         }},
        {"surge", "UN****",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count = call.Next(1u);
             float x = call.Next(0.0f), y = call.Next(0.0f), dx = call.Next(0.0f), dy = call.Next(0.0f);
             self.Surge(count, x, y, dx, dy);
         }},
    });
}
