// The extended stretch patch: spans, their totals, and the cell layout with
// tiling spans.
#include "rudo-deck/RUDOStretchPatchEx.h"

#include <algorithm>
#include <cmath>

#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

namespace {


// How many copies of `piece` fill `drawn`, the last one cut (0 for an empty
// piece, and for more copies than the float counters can step through).
float PatchExCopies(float drawn, float piece) {
    const float n = piece != 0.0f ? drawn / piece : 0.0f;
    return n < RUDOStretchDeck::MAX_TILES ? n : 0.0f;
}

}  // namespace

RUDOStretchPatchEx::RUDOStretchPatchEx() {
    JB_RTTI_INIT(RUDOStretchDeck, RUDOMaterialBatchHolder);
    mRect.Init(0.0f, 0.0f, 0.0f, 0.0f);
}

bool RUDOStretchPatchEx::ReserveRows(uint64_t count) {
    SpansChanged();
    return ResizeSpans(mRows, count, RUDOStretchPatchExSpan{0.0f, false, false});
}

bool RUDOStretchPatchEx::ReserveColumns(uint64_t count) {
    SpansChanged();
    return ResizeSpans(mColumns, count, RUDOStretchPatchExSpan{0.0f, false, false});
}

bool RUDOStretchPatchEx::ReserveUVRects(uint64_t count) {
    MarkItemsChanged();
    return ResizeUVRects(mUVRects, count);
}

void RUDOStretchPatchEx::UpdateTotals() {
    if (!mSpansChanged) return;
    SpanTotals(mColumns, mColumnFixedTotal, mColumnStretchTotal);
    SpanTotals(mRows, mRowFixedTotal, mRowStretchTotal);
    mSpansChanged = false;
}

JBBounds RUDOStretchPatchEx::GetBounds(uint32_t) {
    JBBounds bounds;
    bounds.Init(mRect);
    return bounds;
}

void RUDOStretchPatchEx::Draw(uint32_t index) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!gfx || !materials) return;
    UpdateTotals();
    const JBMetaVec3D<float> stretch = BindStretchVertexTransform();
    gfx->GetGfxState().SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    RUDOTexturedQuad::BindVertexFormat();
    materials->Push(GetMaterial(index, true));
    materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    materials->LoadGfxState();
    DrawCells(index, stretch.x, stretch.y);
    materials->Pop();
}

void RUDOStretchPatchEx::DrawCells(uint32_t index, float sx, float sy) {
    UpdateTotals();
    JBMetaRect<float> uv;
    if (mUVRects.Size() > 0)
        uv = mUVRects[index % mUVRects.Size()];
    else
        uv.Init(0.0f, 1.0f, 1.0f, 0.0f);
    const float w = std::fabs(mRect.xMax - mRect.xMin), h = std::fabs(mRect.yMax - mRect.yMin);
    float fixedX, stretchX, fixedY, stretchY;
    SpanFactors(w, sx * w, mColumnFixedTotal, mColumnStretchTotal, fixedX, stretchX);
    SpanFactors(h, sy * h, mRowFixedTotal, mRowStretchTotal, fixedY, stretchY);
    const float uvW = uv.xMax - uv.xMin, uvH = uv.yMax - uv.yMin;

    RUDOTexturedQuad quad;
    float y = sy * mRect.yMin, v = uv.yMin;
    for (uint64_t r = 0; r < mRows.Size(); ++r) {
        const RUDOStretchPatchExSpan& row = mRows[r];
        const float rowH = row.mPercent * h;
        const float rowDH = rowH * (row.mCanStretch ? stretchY : fixedY);
        const float rowV = row.mPercent * uvH;
        const bool rowTiles = row.mCanStretch && row.mTile && fixedY == 1.0f;
        const float ny = rowTiles ? PatchExCopies(rowDH, rowH) : 1.0f;
        float x = sx * mRect.xMin, u = uv.xMin;
        for (uint64_t c = 0; c < mColumns.Size(); ++c) {
            const RUDOStretchPatchExSpan& col = mColumns[c];
            const float colW = col.mPercent * w;
            const float colDW = colW * (col.mCanStretch ? stretchX : fixedX);
            const float colU = col.mPercent * uvW;
            const bool colTiles = col.mCanStretch && col.mTile && fixedX == 1.0f;
            const float nx = colTiles ? PatchExCopies(colDW, colW) : 1.0f;
            // A span that does not tile is one whole copy of its drawn size.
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
            x += colDW;
            u += colU;
        }
        y += rowDH;
        v += rowV;
    }
}

void RUDOStretchPatchEx::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDOStretchPatchEx& to = static_cast<RUDOStretchPatchEx&>(copy);
    CopyDrawnBatchesTo(to);
    to.mStretchFactor = mStretchFactor;  // set straight by the stretch deck's face
    if (!changed) return;
    CopyItems(to.mRows, mRows);
    CopyItems(to.mColumns, mColumns);
    CopyItems(to.mUVRects, mUVRects);
    to.mRect = mRect;
    to.SpansChanged();  // the copy's totals follow at its next draw
}
