// Blend and stencil modes as scripts read and write them.
//   blend mode: equation, source factor, destination factor;
//   stencil mode: write mask, function, reference, function mask, and the
//   operations on stencil fail, depth fail and depth pass.
// Each value missing (or not a number) takes its default.
#pragma once

#include <cstdint>

#include "rudo-gfx/state/RUDOBlendMode.h"
#include "rudo-gfx/state/RUDOGfxStateGPUCache.h"
#include "rudo-lua/RUDOLuaState.h"

// A script number as a 32-bit value (negative ones wrap); `def` for anything else.
inline uint32_t RUDOLuaU32(const RUDOLuaState& state, int idx, uint32_t def) {
    lua_State* L = state;
    if (lua_type(L, idx) != LUA_TNUMBER) return def;
    const double v = lua_tonumber(L, idx);
    if (!(v > -9.0e18 && v < 9.0e18)) return def;
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

inline RUDOBlendMode RUDOBlendModeFromLua(const RUDOLuaState& state, int idx) {
    RUDOBlendMode mode;
    mode.SetBlend(RUDOLuaU32(state, idx, mode.mEquation), RUDOLuaU32(state, idx + 1, mode.mSourceFactor),
                  RUDOLuaU32(state, idx + 2, mode.mDestFactor));
    return mode;
}

inline int RUDOBlendModePush(const RUDOLuaState& state, const RUDOBlendMode& mode) {
    state.Push(mode.mEquation);
    state.Push(mode.mSourceFactor);
    state.Push(mode.mDestFactor);
    return 3;
}

inline RUDOStencilMode RUDOStencilModeFromLua(const RUDOLuaState& state, int idx) {
    RUDOStencilMode mode;
    mode.mWriteMask = RUDOLuaU32(state, idx, 255);
    mode.mFunc = RUDOLuaU32(state, idx + 1, 0);
    mode.mRef = RUDOLuaU32(state, idx + 2, 0);
    mode.mMask = RUDOLuaU32(state, idx + 3, 255);
    mode.mStencilFail = RUDOLuaU32(state, idx + 4, JGL_STENCIL_OP_KEEP);
    mode.mDepthFail = RUDOLuaU32(state, idx + 5, JGL_STENCIL_OP_KEEP);
    mode.mDepthPass = RUDOLuaU32(state, idx + 6, JGL_STENCIL_OP_REPLACE);
    return mode;
}

inline int RUDOStencilModePush(const RUDOLuaState& state, const RUDOStencilMode& mode) {
    const uint32_t values[7] = {mode.mWriteMask,   mode.mFunc,      mode.mRef,      mode.mMask,
                                mode.mStencilFail, mode.mDepthFail, mode.mDepthPass};
    for (uint32_t v : values) state.Push(v);
    return 7;
}
