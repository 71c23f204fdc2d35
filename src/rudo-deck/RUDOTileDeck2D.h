// RUDOTileDeck2D: one tile of a tile sheet per item. The sheet's layout is a
// grid space over texture space: the item index is a cell address (not
// wrapped by any item count), and the cell's tile rectangle is where the
// stored unit UV square lands. Every tile is drawn with the same model quad.
// A sheet of width or height 0 has no tiles and draws nothing.
#pragma once

#include "rudo-deck/RUDODeck.h"
#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"
#include "rudo-grid/RUDOGridSpace.h"

class RUDOTileDeck2D : public RUDODeck, public RUDOMaterialBatchHolder, public RUDOGridSpace {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTileDeck2D)
    RUDOTileDeck2D();

    // RUDODeck
    JBBounds GetBounds() override { return GetItemZeroBounds(); }
    void Draw(uint32_t index) override;
    JBBounds GetBounds(uint32_t index) override;
    bool Inside(uint32_t, const JBMetaVec3D<float>&, uint32_t, float) override { return false; }
    bool Inside(uint32_t, const JBMetaVec2D<float>&, uint32_t, float) override { return false; }
    using RUDODeck::GetBounds;

    // RUDOGridSpace: no per-cell data to resize.
    void OnResize() override {}

    // The sheet: width x height tiles, pitch, offset and tile size in UV
    // units; false, with nothing changed, for a size IsAcceptableSize refuses.
    bool SetSheet(uint32_t width, uint32_t height, float cellWidth, float cellHeight, float xOff, float yOff,
                  float tileWidth, float tileHeight);

    RUDOTexturedQuad mQuad;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOTileDeck2D(); }
    // The quad, the sheet and the batches (all of them at every hand-over).
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;
};
