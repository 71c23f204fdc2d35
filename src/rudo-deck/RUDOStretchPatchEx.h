// RUDOStretchPatchEx: a stretch patch whose stretching rows and columns may
// repeat their piece of the texture instead of stretching it (a panel whose
// border keeps its size while the middle fills with whole copies of a
// pattern, the last copy cut to fit and taking the leading part of its
// piece). Spans tile only when the patch is drawn at or above its model
// size along their direction; drawn smaller, every span shrinks alike.
// Item i uses UV rect i % count (the whole texture without UV rects) and
// material i.
//
// As with the plain patch, a zero-width (or zero-height) rect lays that
// direction's spans at width 0, and a patch that must grow while none of a
// direction's spans can stretch grows all of them alike; spans added by a
// reserve read (0, fixed, no tiling) until set.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-deck/RUDOStretchDeck.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"

struct RUDOStretchPatchExSpan {
    float mPercent;
    bool mCanStretch;
    bool mTile;
};
inline bool RUDOStretchSpanTiles(const RUDOStretchPatchExSpan& span) { return span.mTile; }

class RUDOStretchPatchEx : public RUDOStretchDeck, public RUDOMaterialBatchHolder {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOStretchPatchEx)
    RUDOStretchPatchEx();

    // RUDODeck
    JBBounds GetBounds() override { return GetItemZeroBounds(); }
    void Draw(uint32_t index) override;
    JBBounds GetBounds(uint32_t index) override;
    bool Inside(uint32_t, const JBMetaVec3D<float>&, uint32_t, float) override { return false; }
    bool Inside(uint32_t, const JBMetaVec2D<float>&, uint32_t, float) override { return false; }
    using RUDODeck::GetBounds;

    bool ReserveRows(uint64_t count);
    bool ReserveColumns(uint64_t count);
    bool ReserveUVRects(uint64_t count);
    void SetRect(const JBMetaRect<float>& rect) {
        mRect = rect;
        SetBoundsDirty();
    }
    void SpansChanged() {
        mTotals.changed = true;
        MarkItemsChanged();
    }
    void UpdateTotals() { mTotals.Update(mRows, mColumns); }

    // Writes the quads of item `index` laid out for the stretch (sx, sy);
    // the caller has bound the transforms, format and material.
    void DrawCells(uint32_t index, float sx, float sy);

    JBLeanArray<RUDOStretchPatchExSpan> mRows;
    JBLeanArray<RUDOStretchPatchExSpan> mColumns;
    JBLeanArray<JBMetaRect<float>> mUVRects;
    JBMetaRect<float> mRect;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOStretchPatchEx(); }
    // The spans, UV rects, rectangle, stretch factor and the batches.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;

private:
    RUDOStretchPatchTotals mTotals;
};
