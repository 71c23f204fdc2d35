/*
 * Draws deck items by calling a Lua function and answers item bounds from a second one. Both paths
 * take a scoped Lua state from the active runtime, push the stored function, then its arguments,
 * and call it. Without a bounds callback or a runtime, an item's bounds are the box set for the
 * whole deck.
 */
#include "rudo-deck/RUDODrawDeck.h"

#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"

RUDODrawDeck::RUDODrawDeck() : mBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL)) {
    JB_RTTI_INIT(RUDOStretchDeck);
    mStretchFactor = 0.0f;
}

void RUDODrawDeck::Draw(uint32_t index) {
    // Scripts run on the render thread only while it may touch live state.
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) return;
    if (mOnDraw.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    if (RUDOMaterialMgr* materials = RUDOMaterialMgr::Get()) materials->LoadGfxState();
    const JBMetaVec3D<float> stretch = BindStretchVertexTransform();
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!mOnDraw.PushRef(state)) return;
    // Added as a double, so index 4294967295 reaches the script as 4294967296 instead of wrapping
    // to 0.
    state.Push(static_cast<double>(index) + 1.0);
    state.Push(stretch.x);
    state.Push(stretch.y);
    state.Push(stretch.z);
    state.DebugCall(4, 0);
}

JBBounds RUDODrawDeck::GetBounds(uint32_t index) {
    if (mOnBounds.IsEmpty()) return mBounds;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return mBounds;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!mOnBounds.PushRef(state)) return mBounds;
    state.Push(static_cast<double>(index) + 1.0);
    JBBounds bounds;
    // A failed call leaves its error where the results would be: read as zeros.
    if (state.DebugCall(1, 6) != 0) {
        // The caller gets a zero box here, not the set bounds.
        bounds.Init(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return bounds;
    }
    float v[6];
    // Six results lie at -6 to -1, minimum corner first; one that is no number reads as 0.
    for (int i = 0; i < 6; ++i) v[i] = state.GetValue<float>(-6 + i, 0.0f);
    JBBox box;
    box.mMin.Init(v[0], v[1], v[2]);
    box.mMax.Init(v[3], v[4], v[5]);
    bounds.Init(box);
    return bounds;
}

void RUDODrawDeck::SetBounds(const JBBox* box) {
    if (box) mBounds.Init(*box);
    else mBounds = JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL));
    SetBoundsDirty();
}
