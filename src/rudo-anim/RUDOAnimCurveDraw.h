// Debug drawing of a float curve: its plot over time as one line strip
// through the graphics manager's vertex cache. Each vertex is four floats of
// position, (time, value, 0, 1), then the pen's packed final colour, so the
// caller binds a vertex format of that layout first.
#pragma once

#include <cstdint>

#include "jb-gfx/JGLEnum.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxPrimWriter.h"

// The vertex cache of the current context's graphics manager; null when
// there is nothing to draw into.
inline RUDOGfxPrimWriter* RUDOAnimCurveDrawTarget() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    return gfx ? gfx->GetVertexCache() : nullptr;
}

// resolution + 1 points at times 0, step, ..., length (step = length /
// resolution): the plot starts at 0 whatever the first key's time, and the
// curve wraps times as usual. When the cache refuses the strip nothing is
// written.
template <class ValueAt>
void RUDOAnimCurvePlot(RUDOGfxPrimWriter& out, float length, uint32_t resolution, ValueAt valueAt) {
    if (resolution == UINT32_MAX) return;  // resolution + 1 vertices would wrap to 0
    if (!out.BeginPrim(JGL_PRIM_LINE_STRIP, resolution + 1, 0)) return;
    const uint32_t color = out.GetFinalColor32();
    auto point = [&](float t) {
        out.WriteVtx(t, valueAt(t), 0.0f, 1.0f);
        out.WriteColor32(color);
    };
    const float step = resolution ? length / static_cast<float>(resolution) : 0.0f;
    for (uint32_t i = 0; i < resolution; ++i) point(static_cast<float>(i) * step);
    point(length);
    out.EndPrim();
}
