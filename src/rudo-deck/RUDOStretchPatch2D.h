// RUDOStretchPatch2D: a patch of rows and columns over one rectangle (the
// nine-patch is three of each). Drawn stretched, fixed spans keep their
// share of the model size and stretching spans share the rest of the scaled
// size in proportion to their percents; drawn smaller than the model size,
// every span shrinks alike. Item i uses UV rect i % count (the whole texture
// without UV rects) and material i.
//
// A zero-width (or zero-height) rect lays every span of that direction at
// width 0; a patch that must grow while no span of a direction can stretch
// grows all of that direction's spans alike.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-deck/RUDOStretchDeck.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"

struct RUDOStretchPatchSpan {
    float mPercent;
    bool mCanStretch;
};
// The plain patch's spans stretch; none tiles.
inline bool RUDOStretchSpanTiles(const RUDOStretchPatchSpan&) { return false; }

class RUDOStretchPatch2D : public RUDOStretchDeck, public RUDOMaterialBatchHolder {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOStretchPatch2D)
    RUDOStretchPatch2D();

    // RUDODeck
    JBBounds GetBounds() override { return GetItemZeroBounds(); }
    void Draw(uint32_t index) override;
    JBBounds GetBounds(uint32_t index) override;
    bool Inside(uint32_t, const JBMetaVec3D<float>&, uint32_t, float) override { return false; }
    bool Inside(uint32_t, const JBMetaVec2D<float>&, uint32_t, float) override { return false; }
    using RUDODeck::GetBounds;

    // Three spans each way: 0.25 fixed, 0.5 stretching, 0.25 fixed.
    void NinePatch();
    // New spans are (0, fixed); new UV rects the whole texture (0, 1, 1, 0).
    bool ReserveRows(uint64_t count);
    bool ReserveColumns(uint64_t count);
    bool ReserveUVRects(uint64_t count);
    void SetRect(const JBMetaRect<float>& rect);
    void SpansChanged() {
        mTotals.changed = true;
        MarkItemsChanged();
    }
    void UpdateTotals() { mTotals.Update(mRows, mColumns); }

    // Writes the cells of item `index` laid out for the stretch (sx, sy);
    // the caller has bound the transforms, format and material.
    void DrawCells(uint32_t index, float sx, float sy);

    JBLeanArray<RUDOStretchPatchSpan> mRows;
    JBLeanArray<RUDOStretchPatchSpan> mColumns;
    JBLeanArray<JBMetaRect<float>> mUVRects;
    JBMetaRect<float> mRect;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOStretchPatch2D(); }
    // The spans, UV rects, rectangle, stretch factor and the batches.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;

private:
    RUDOStretchPatchTotals mTotals;
};
