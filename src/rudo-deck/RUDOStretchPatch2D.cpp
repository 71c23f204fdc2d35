// The stretch patch: spans, their totals, and the cell layout.
#include "rudo-deck/RUDOStretchPatch2D.h"

#include <cmath>

#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

RUDOStretchPatch2D::RUDOStretchPatch2D() {
    JB_RTTI_INIT(RUDOStretchDeck, RUDOMaterialBatchHolder);
    mRect.Init(0.0f, 0.0f, 0.0f, 0.0f);
}

void RUDOStretchPatch2D::NinePatch() {
    const RUDOStretchPatchSpan spans[3] = {{0.25f, false}, {0.5f, true}, {0.25f, false}};
    if (mRows.Resize(3) == JB_LEAN_OK)
        for (int i = 0; i < 3; ++i) mRows[i] = spans[i];
    if (mColumns.Resize(3) == JB_LEAN_OK)
        for (int i = 0; i < 3; ++i) mColumns[i] = spans[i];
    SpansChanged();
}

bool RUDOStretchPatch2D::ReserveRows(uint64_t count) {
    SpansChanged();
    return ResizeSpans(mRows, count, RUDOStretchPatchSpan{0.0f, false});
}

bool RUDOStretchPatch2D::ReserveColumns(uint64_t count) {
    SpansChanged();
    return ResizeSpans(mColumns, count, RUDOStretchPatchSpan{0.0f, false});
}

bool RUDOStretchPatch2D::ReserveUVRects(uint64_t count) {
    MarkItemsChanged();
    return ResizeUVRects(mUVRects, count);
}

void RUDOStretchPatch2D::SetRect(const JBMetaRect<float>& rect) {
    mRect = rect;
    SetBoundsDirty();
}

void RUDOStretchPatch2D::UpdateSpans() {
    if (!mSpansChanged) return;
    SpanTotals(mColumns, mColumnFixedTotal, mColumnStretchTotal);
    SpanTotals(mRows, mRowFixedTotal, mRowStretchTotal);
    mSpansChanged = false;
}

JBBounds RUDOStretchPatch2D::GetBounds(uint32_t) {
    JBBounds bounds;
    bounds.Init(mRect);
    return bounds;
}

void RUDOStretchPatch2D::Draw(uint32_t index) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!gfx || !materials) return;
    UpdateSpans();
    const JBMetaVec3D<float> stretch = BindStretchVertexTransform();
    gfx->GetGfxState().SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    RUDOTexturedQuad::BindVertexFormat();
    materials->Push(GetMaterial(index, true));
    materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    materials->LoadGfxState();
    DrawCells(index, stretch.x, stretch.y);
    materials->Pop();
}

void RUDOStretchPatch2D::DrawCells(uint32_t index, float sx, float sy) {
    UpdateSpans();
    JBMetaRect<float> uv;
    if (mUVRects.Size() > 0)
        uv = mUVRects[index % mUVRects.Size()];
    else
        uv.Init(0.0f, 1.0f, 1.0f, 0.0f);
    const float w = std::fabs(mRect.xMax - mRect.xMin), h = std::fabs(mRect.yMax - mRect.yMin);
    float colFixed, colStretch, rowFixed, rowStretch;
    SpanFactors(w, sx * w, mColumnFixedTotal, mColumnStretchTotal, colFixed, colStretch);
    SpanFactors(h, sy * h, mRowFixedTotal, mRowStretchTotal, rowFixed, rowStretch);
    const float uvW = uv.xMax - uv.xMin, uvH = uv.yMax - uv.yMin;

    RUDOTexturedQuad quad;
    float y = sy * mRect.yMin, v = uv.yMin;
    for (uint64_t r = 0; r < mRows.Size(); ++r) {
        const RUDOStretchPatchSpan& row = mRows[r];
        const float rowH = row.mPercent * h * (row.mCanStretch ? rowStretch : rowFixed);
        const float rowV = row.mPercent * uvH;
        float x = sx * mRect.xMin, u = uv.xMin;
        for (uint64_t c = 0; c < mColumns.Size(); ++c) {
            const RUDOStretchPatchSpan& col = mColumns[c];
            const float colW = col.mPercent * w * (col.mCanStretch ? colStretch : colFixed);
            const float colU = col.mPercent * uvW;
            quad.mCorners.Init(x, y, x + colW, y + rowH);
            quad.SetUVs(u, v, u + colU, v + rowV);
            quad.Draw();
            x += colW;
            u += colU;
        }
        y += rowH;
        v += rowV;
    }
}

void RUDOStretchPatch2D::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDOStretchPatch2D& to = static_cast<RUDOStretchPatch2D&>(copy);
    CopyDrawnBatchesTo(to);
    to.mStretchFactor = mStretchFactor;  // set straight by the stretch deck's face
    if (!changed) return;
    CopyItems(to.mRows, mRows);
    CopyItems(to.mColumns, mColumns);
    CopyItems(to.mUVRects, mUVRects);
    to.mRect = mRect;
    to.SpansChanged();  // the copy's totals follow at its next draw
}
