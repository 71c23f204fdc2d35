// The drawing both stretch patches share: the binding of an item (stretch
// transform, UV transform, quad format, material with the deck shader) and
// the layout of its cells over rows and columns of spans. A span type says
// whether it may tile through RUDOStretchSpanTiles; the plain patch's spans
// never do, so its cells are one quad each.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaVec3D.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-deck/RUDOStretchDeck.h"
#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

// How many copies of `piece` fill `drawn`, the last one cut (0 for an empty
// piece, and for more copies than the float counters can step through).
inline float RUDOStretchPatchCopies(float drawn, float piece) {
    const float n = piece != 0.0f ? drawn / piece : 0.0f;
    return n < RUDOStretchDeck::MAX_TILES ? n : 0.0f;
}

// One span's place along its direction of model size `size` and texture
// share `uvSize`: its drawn size, its share of the texture, and whether it
// tiles (a copy of its model size per `step`, `copies` of them, the last one
// cut) or is one copy at its drawn size.
struct RUDOStretchSpanPlace {
    float drawn, uv, step, copies;
    bool tiles;
};

template <class Span>
RUDOStretchSpanPlace RUDOStretchPlaceSpan(const Span& span, float size, float uvSize, float fixedFactor,
                                          float stretchFactor) {
    RUDOStretchSpanPlace p;
    const float model = span.mPercent * size;
    p.drawn = model * (span.mCanStretch ? stretchFactor : fixedFactor);
    p.uv = span.mPercent * uvSize;
    p.tiles = span.mCanStretch && RUDOStretchSpanTiles(span) && fixedFactor == 1.0f;
    p.copies = p.tiles ? RUDOStretchPatchCopies(p.drawn, model) : 1.0f;
    p.step = p.tiles ? model : p.drawn;
    return p;
}

// Writes the quads of item `index` laid out for the stretch (sx, sy); the
// caller has bound the transforms, format and material. A stretching span
// that may tile repeats its piece of the texture when the patch is drawn at
// or above its model size along the span's direction; every other span is
// one whole copy at its drawn size.
template <class Span>
void RUDOStretchPatchDrawCells(const JBLeanArray<Span>& rows, const JBLeanArray<Span>& columns,
                               const JBLeanArray<JBMetaRect<float>>& uvRects, const JBMetaRect<float>& rect,
                               const RUDOStretchPatchTotals& totals, uint32_t index, float sx, float sy) {
    JBMetaRect<float> uv;
    if (uvRects.Size() > 0) uv = uvRects[index % uvRects.Size()];
    else uv.Init(0.0f, 1.0f, 1.0f, 0.0f);
    const float w = std::fabs(rect.xMax - rect.xMin), h = std::fabs(rect.yMax - rect.yMin);
    float fixedX, stretchX, fixedY, stretchY;
    RUDOStretchDeck::SpanFactors(w, sx * w, totals.columnFixed, totals.columnStretch, fixedX, stretchX);
    RUDOStretchDeck::SpanFactors(h, sy * h, totals.rowFixed, totals.rowStretch, fixedY, stretchY);
    const float uvW = uv.xMax - uv.xMin, uvH = uv.yMax - uv.yMin;

    RUDOTexturedQuad quad;
    float y = sy * rect.yMin, v = uv.yMin;
    for (uint64_t r = 0; r < rows.Size(); ++r) {
        const RUDOStretchSpanPlace row = RUDOStretchPlaceSpan(rows[r], h, uvH, fixedY, stretchY);
        float x = sx * rect.xMin, u = uv.xMin;
        for (uint64_t c = 0; c < columns.Size(); ++c) {
            const RUDOStretchSpanPlace col = RUDOStretchPlaceSpan(columns[c], w, uvW, fixedX, stretchX);
            if (!col.tiles && !row.tiles) {
                quad.mCorners.Init(x, y, x + col.drawn, y + row.drawn);
                quad.SetUVs(u, v, u + col.uv, v + row.uv);
                quad.Draw();
            } else {
                for (float a = 0.0f; a < col.copies; a += 1.0f) {
                    const float fa = std::min(col.copies - a, 1.0f);
                    for (float b = 0.0f; b < row.copies; b += 1.0f) {
                        const float fb = std::min(row.copies - b, 1.0f);
                        quad.mCorners.Init(x + a * col.step, y + b * row.step, x + (a + fa) * col.step,
                                           y + (b + fb) * row.step);
                        quad.SetUVs(u, v, u + fa * col.uv, v + fb * row.uv);
                        quad.Draw();
                    }
                }
            }
            x += col.drawn;
            u += col.uv;
        }
        y += row.drawn;
        v += row.uv;
    }
}

// Draws item `index` of a patch: binds what its cells are drawn with, then
// has the patch write them.
template <class Patch>
void RUDOStretchPatchDraw(Patch& patch, uint32_t index) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!gfx || !materials) return;
    patch.UpdateTotals();
    const JBMetaVec3D<float> stretch = patch.BindStretchVertexTransform();
    gfx->GetGfxState().SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    RUDOTexturedQuad::BindVertexFormat();
    materials->Push(patch.GetMaterial(index, true));
    materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    materials->LoadGfxState();
    patch.DrawCells(index, stretch.x, stretch.y);
    materials->Pop();
}
