// RUDOTiledQuadDeck: repeats a texture rectangle instead of stretching it.
// The prop's scale decides how many copies of the deck's rect are laid side
// by side, each at the rect's unscaled size in the world, the last column
// and row cut to fit (the texture cut with them); tiling starts at the
// rect's minimum corner scaled by the prop. The scale is always taken out
// of the vertex transform. Item i uses material i.
//
// RUDOQuadGridDeck: spreads one texture rectangle over the cells of a tile
// grid and draws the cells whose tile value is not 0, each with its own
// share of the texture, laid as a plain rectangle of width x height cells
// from the deck origin (offsets, shape and tile flags play no part). Every
// index draws the whole grid with material 0.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOGrid;

class RUDOTiledQuadDeck : public RUDODeck, public RUDOMaterialBatchHolder {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTiledQuadDeck)
    RUDOTiledQuadDeck();

    // RUDODeck
    void Draw(uint32_t index) override;

    // The quads for a prop scale (sx, sy), written through the bound transforms.
    void DrawTiles(float sx, float sy) const;

    JBMetaRect<float> mUVRect;
    JBMetaRect<float> mRect;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOTiledQuadDeck(); }
    // Two rectangles and the batches, at every hand-over.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;
};

class RUDOQuadGridDeck : public RUDODeck, public RUDOMaterialBatchHolder {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOQuadGridDeck)
    RUDOQuadGridDeck();
    ~RUDOQuadGridDeck() override;

    // RUDODeck
    JBBounds GetBounds() override { return GetItemZeroBounds(); }
    void Draw(uint32_t index) override;
    JBBounds GetBounds(uint32_t index) override;
    using RUDODeck::GetBounds;

    RUDOGrid* GetGrid() const { return mGrid.Get(); }
    void SetGrid(RUDOGrid* grid) { mGrid.Set(this, grid); }

    JBMetaRect<float> mUVRect;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOQuadGridDeck(); }
    // The rectangle, a copy of the grid (scripts change its cells on their
    // own) and the batches, at every hand-over.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;

private:
    RUDOLuaSharedPtr<RUDOGrid> mGrid;
};
