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
    mTotals.changed = true;
}

bool RUDOStretchPatch2D::ReserveRows(uint64_t count) {
    mTotals.changed = true;
    return ResizeSpans(mRows, count, RUDOStretchPatchSpan{0.0f, false});
}

bool RUDOStretchPatch2D::ReserveColumns(uint64_t count) {
    mTotals.changed = true;
    return ResizeSpans(mColumns, count, RUDOStretchPatchSpan{0.0f, false});
}

bool RUDOStretchPatch2D::ReserveUVRects(uint64_t count) { return ResizeUVRects(mUVRects, count); }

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
