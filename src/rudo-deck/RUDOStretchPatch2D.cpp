// The stretch patch: its spans; the drawing is RUDOStretchPatchCells.h's.
#include "rudo-deck/RUDOStretchPatch2D.h"

#include "rudo-deck/RUDOStretchPatchCells.h"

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

JBBounds RUDOStretchPatch2D::GetBounds(uint32_t) {
    JBBounds bounds;
    bounds.Init(mRect);
    return bounds;
}

void RUDOStretchPatch2D::Draw(uint32_t index) { RUDOStretchPatchDraw(*this, index); }

void RUDOStretchPatch2D::DrawCells(uint32_t index, float sx, float sy) {
    UpdateTotals();
    RUDOStretchPatchDrawCells(mRows, mColumns, mUVRects, mRect, mTotals, index, sx, sy);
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
