// RUDOMetaTileDeck2D: a deck whose items are rectangular regions of a tile
// grid. Drawing item i draws every cell of region i with a second deck, each
// cell scaled to the grid's tile size at its tile centre, the region moved
// so that its first cell's corner lands at the item's offset. Cells past
// the grid's edge are read wrapped but placed further on, so a region wider
// than the grid repeats it side by side. Nothing of it is saved.
//
//     deck->SetGrid(map);
//     deck->SetDeck(tiles);
//     deck->mMetaTiles.Resize(1);
//     deck->mMetaTiles[0] = {0, 0, 3, 1, 0.0f, 0.0f};   // a 4 x 2 block
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

struct RUDOMetaTile {
    int32_t mFirstX = 0;
    int32_t mFirstY = 0;
    int32_t mLastX = 0;  // inclusive; below mFirstX: an empty region
    int32_t mLastY = 0;
    float mXOff = 0.0f;
    float mYOff = 0.0f;
};

class RUDOMetaTileDeck2D : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMetaTileDeck2D)
    RUDOMetaTileDeck2D() { JB_RTTI_INIT(RUDODeck); }
    ~RUDOMetaTileDeck2D() override {
        mGrid.Set(this, nullptr);
        mDeck.Set(this, nullptr);
    }

    // RUDODeck
    JBBounds GetBounds() override;
    void Draw(uint32_t index) override;
    JBBounds GetBounds(uint32_t index) override;
    bool Inside(uint32_t, const JBMetaVec3D<float>&, uint32_t, float) override { return false; }
    bool Inside(uint32_t, const JBMetaVec2D<float>&, uint32_t, float) override { return false; }

    void SetGrid(RUDOGrid* grid) {
        if (grid != mGrid.Get()) mGrid.Set(this, grid);
        SetBoundsDirty();
    }
    void SetDeck(RUDODeck* deck) {
        if (deck != mDeck.Get()) mDeck.Set(this, deck);
        SetBoundsDirty();
    }
    RUDOGrid* GetGrid() const { return mGrid.Get(); }
    RUDODeck* GetDeck() const { return mDeck.Get(); }

    void SerializeIn(RUDOLuaState&, RUDODeserializer&) override {}
    void SerializeOut(RUDOLuaState&, RUDOSerializer&) override {}

    // Meta tile `index` (0-based) becomes the width x height block of grid
    // cells from (x, y) (0-based; no width or height: an empty block), drawn
    // moved by the offsets; false, and nothing changed, past the last.
    bool SetMetaTile(uint64_t index, int32_t x, int32_t y, int32_t width, int32_t height, float xOff, float yOff);

    // The most meta tiles a deck holds (as many as the other decks' items).
    static constexpr uint32_t kMaxMetaTiles = 1u << 22;
    JBLeanArray<RUDOMetaTile> mMetaTiles;
    RUDOLuaSharedPtr<RUDOGrid> mGrid;
    RUDOLuaSharedPtr<RUDODeck> mDeck;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOMetaTileDeck2D(); }
    // The meta tiles (set straight by the face: copied at every hand-over),
    // a copy of the grid and the drawn copy of the deck.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;
};
