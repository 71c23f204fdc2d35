// What both stretch patches are, whatever their span: rows and columns of
// spans over one rectangle, UV rects, and the drawing of an item through
// RUDOStretchPatchCells.h. A patch class derives from it with its span type
// (RUDOStretchPatch2D's plain spans, RUDOStretchPatchEx's tiling ones) and
// adds its own rows and its drawn copy.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-deck/RUDOStretchDeck.h"
#include "rudo-deck/RUDOStretchPatchCells.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"

template <class Span>
class RUDOStretchPatchOf : public RUDOStretchDeck, public RUDOMaterialBatchHolder {
public:
    // Both bases name their type; the patch class's own name wins over this.
    JB_RTTI_TYPENAME(RUDOStretchPatchOf)
    RUDOStretchPatchOf() { mRect.Init(0.0f, 0.0f, 0.0f, 0.0f); }

    // RUDODeck
    JBBounds GetBounds() override { return GetItemZeroBounds(); }
    void Draw(uint32_t index) override { RUDOStretchPatchDraw(*this, index); }
    JBBounds GetBounds(uint32_t) override {
        JBBounds bounds;
        bounds.Init(mRect);
        return bounds;
    }
    bool Inside(uint32_t, const JBMetaVec3D<float>&, uint32_t, float) override { return false; }
    bool Inside(uint32_t, const JBMetaVec2D<float>&, uint32_t, float) override { return false; }
    using RUDODeck::GetBounds;

    // New spans are (0, fixed, not tiling); new UV rects the whole texture
    // (0, 1, 1, 0).
    bool ReserveRows(uint64_t count) {
        SpansChanged();
        return ResizeSpans(mRows, count, Span{});
    }
    bool ReserveColumns(uint64_t count) {
        SpansChanged();
        return ResizeSpans(mColumns, count, Span{});
    }
    bool ReserveUVRects(uint64_t count) {
        MarkItemsChanged();
        return ResizeUVRects(mUVRects, count);
    }
    void SetRect(const JBMetaRect<float>& rect) {
        mRect = rect;
        SetBoundsDirty();
    }
    void SpansChanged() {
        mTotals.changed = true;
        MarkItemsChanged();
    }
    void UpdateTotals() { mTotals.Update(mRows, mColumns); }

    // Writes the cells of item `index` laid out for the stretch (sx, sy);
    // the caller has bound the transforms, format and material.
    void DrawCells(uint32_t index, float sx, float sy) {
        UpdateTotals();
        RUDOStretchPatchDrawCells(mRows, mColumns, mUVRects, mRect, mTotals, index, sx, sy);
    }

    JBLeanArray<Span> mRows;
    JBLeanArray<Span> mColumns;
    JBLeanArray<JBMetaRect<float>> mUVRects;
    JBMetaRect<float> mRect;

protected:
    // The spans, UV rects, rectangle, stretch factor and the batches.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override {
        RUDOStretchPatchOf& to = static_cast<RUDOStretchPatchOf&>(copy);
        CopyDrawnBatchesTo(to);
        to.mStretchFactor = mStretchFactor;  // set straight by the stretch deck's face
        if (!changed) return;
        CopyItems(to.mRows, mRows);
        CopyItems(to.mColumns, mColumns);
        CopyItems(to.mUVRects, mUVRects);
        to.mRect = mRect;
        to.SpansChanged();  // the copy's totals follow at its next draw
    }

private:
    RUDOStretchPatchTotals mTotals;
};
