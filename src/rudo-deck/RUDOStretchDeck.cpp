/*
 * Moves the model-to-world scale out of the vertex transform and into the layout.
 * BindStretchVertexTransform measures the scale, binds a transform that cancels it and returns it
 * as the stretch. SpanFactors then turns a stretched size into one factor for fixed spans and one
 * for stretching spans, so both must use the same scale.
 */
#include "rudo-deck/RUDOStretchDeck.h"

#include <cmath>

#include "rudo-gfx/RUDOGfxMgr.h"

JBMetaVec3D<float> RUDOStretchDeck::BindStretchVertexTransform() const {
    JBMetaVec3D<float> stretch;
    stretch.Init(1.0f, 1.0f, 1.0f);
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    if (!mgr) return stretch;
    RUDOGfxState& state = mgr->GetGfxState();
    // Negated so that a NaN factor also counts as off.
    if (!(mStretchFactor > 0.0f)) {
        state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
        return stretch;
    }
    const JBMatrix4x4& model = state.GetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
    // The scale of each axis: the length of its image under model-to-world.
    float s[3];
    // An axis's image is three consecutive floats starting at axis * 4.
    for (int axis = 0; axis < 3; ++axis) {
        const float* v = model.m + axis * 4;
        s[axis] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    stretch.Init(s[0], s[1], s[2]);
    JBMatrix4x4 unscale;
    unscale.Ident();
    // A collapsed axis has nothing to take back.
    for (int axis = 0; axis < 3; ++axis) unscale.m[axis * 5] = s[axis] != 0.0f ? 1.0f / s[axis] : 1.0f;
    JBMatrix4x4 toWorld, toClip;
    // unscale acts on vertices before model: at scale 4, a corner laid out at 64 returns to 16,
    // then lands at 64.
    JBMatrix4x4::Multiply(toWorld, unscale, model);
    JBMatrix4x4::Multiply(toClip, toWorld, state.GetMtx(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX));
    state.SetVertexTransformMtx(toClip);
    return stretch;
}

void RUDOStretchDeck::SpanFactors(float size, float scaled, float fixedTotal, float stretchTotal, float& fixedFactor,
                                  float& stretchFactor) {
    if (size == 0.0f) {
        fixedFactor = stretchFactor = 1.0f;  // every span is 0 wide anyway
    } else if (scaled > size && size * stretchTotal != 0.0f) {
        fixedFactor = 1.0f;
        // Size 32 drawn at 128 with totals 0.5 and 0.5 gives (128 - 16) / 16 = 7: 16 fixed plus
        // 112 stretched.
        stretchFactor = (scaled - size * fixedTotal) / (size * stretchTotal);
    } else {
        fixedFactor = stretchFactor = scaled / size;
    }
}

bool RUDOStretchDeck::ResizeUVRects(JBLeanArray<JBMetaRect<float>>& rects, uint64_t count) {
    if (rects.Resize(count) != JB_LEAN_OK) return false;
    // Starts at 0, unlike ResizeSpans, so rects set earlier are reset too.
    for (uint64_t i = 0; i < rects.Size(); ++i) rects[i].Init(0.0f, 1.0f, 1.0f, 0.0f);
    return true;
}
