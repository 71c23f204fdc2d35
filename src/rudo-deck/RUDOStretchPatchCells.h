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
        const Span& row = rows[r];
        const float rowH = row.mPercent * h;
        const float rowDH = rowH * (row.mCanStretch ? stretchY : fixedY);
        const float rowV = row.mPercent * uvH;
        const bool rowTiles = row.mCanStretch && RUDOStretchSpanTiles(row) && fixedY == 1.0f;
        const float ny = rowTiles ? RUDOStretchPatchCopies(rowDH, rowH) : 1.0f;
        float x = sx * rect.xMin, u = uv.xMin;
        for (uint64_t c = 0; c < columns.Size(); ++c) {
            const Span& col = columns[c];
            const float colW = col.mPercent * w;
            const float colDW = colW * (col.mCanStretch ? stretchX : fixedX);
            const float colU = col.mPercent * uvW;
            const bool colTiles = col.mCanStretch && RUDOStretchSpanTiles(col) && fixedX == 1.0f;
            if (!colTiles && !rowTiles) {
                quad.mCorners.Init(x, y, x + colDW, y + rowDH);
                quad.SetUVs(u, v, u + colU, v + rowV);
                quad.Draw();
            } else {
                const float nx = colTiles ? RUDOStretchPatchCopies(colDW, colW) : 1.0f;
                const float stepW = colTiles ? colW : colDW, stepH = rowTiles ? rowH : rowDH;
                for (float a = 0.0f; a < nx; a += 1.0f) {
                    const float fa = std::min(nx - a, 1.0f);
                    for (float b = 0.0f; b < ny; b += 1.0f) {
                        const float fb = std::min(ny - b, 1.0f);
                        quad.mCorners.Init(x + a * stepW, y + b * stepH, x + (a + fa) * stepW, y + (b + fb) * stepH);
                        quad.SetUVs(u, v, u + fa * colU, v + fb * rowV);
                        quad.Draw();
                    }
                }
            }
            x += colDW;
            u += colU;
        }
        y += rowDH;
        v += rowV;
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
