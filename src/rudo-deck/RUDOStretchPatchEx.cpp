// The extended stretch patch: its spans, which may tile; the drawing is
// RUDOStretchPatchCells.h's.
#include "rudo-deck/RUDOStretchPatchEx.h"

#include "rudo-deck/RUDOStretchPatchCells.h"

RUDOStretchPatchEx::RUDOStretchPatchEx() {
    JB_RTTI_INIT(RUDOStretchDeck, RUDOMaterialBatchHolder);
    mRect.Init(0.0f, 0.0f, 0.0f, 0.0f);
}

// Marking before the resize is enough, since the totals are only summed again at the next draw;
// after a failed resize they come out the same.
bool RUDOStretchPatchEx::ReserveRows(uint64_t count) {
    SpansChanged();
    return ResizeSpans(mRows, count, RUDOStretchPatchExSpan{0.0f, false, false});
}

bool RUDOStretchPatchEx::ReserveColumns(uint64_t count) {
    SpansChanged();
    return ResizeSpans(mColumns, count, RUDOStretchPatchExSpan{0.0f, false, false});
}

// UV rects don't enter the span totals, so those stay valid.
bool RUDOStretchPatchEx::ReserveUVRects(uint64_t count) {
    MarkItemsChanged();
    return ResizeUVRects(mUVRects, count);
}

// The same for every item, and at model size: the stretch is not included.
JBBounds RUDOStretchPatchEx::GetBounds(uint32_t) {
    JBBounds bounds;
    bounds.Init(mRect);
    return bounds;
}

void RUDOStretchPatchEx::Draw(uint32_t index) { RUDOStretchPatchDraw(*this, index); }

void RUDOStretchPatchEx::DrawCells(uint32_t index, float sx, float sy) {
    // Does nothing when Draw has already refreshed the totals.
    UpdateTotals();
    RUDOStretchPatchDrawCells(mRows, mColumns, mUVRects, mRect, mTotals, index, sx, sy);
}

void RUDOStretchPatchEx::CopyDrawnItems(RUDODeck& copy, bool changed) {
    // Unchecked cast: the copy must be of this class.
    RUDOStretchPatchEx& to = static_cast<RUDOStretchPatchEx&>(copy);
    CopyDrawnBatchesTo(to);
    to.mStretchFactor = mStretchFactor;  // set straight by the stretch deck's face
    // Batches and stretch factor are copied before this exit because setting the factor marks no
    // change.
    if (!changed) return;
    CopyItems(to.mRows, mRows);
    CopyItems(to.mColumns, mColumns);
    CopyItems(to.mUVRects, mUVRects);
    to.mRect = mRect;
    to.SpansChanged();  // the copy's totals follow at its next draw
}
