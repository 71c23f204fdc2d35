// RUDOGraphicsGridProp: the prop that draws a tile map: each cell's tile
// value names an item of the deck (value - 1 in its low 28 bits; 0 is an
// empty cell), with the flags of RUDOGrid (mirror x, mirror y, quarter
// turn, hide). It draws the cells the current view covers; when its hull is
// expanded for sorting (FLAGS_EXPAND_FOR_SORT) each visible cell becomes a
// result of its own, whose sub-primitive id is the cell address, and
// drawing that result draws only that cell. In the two-thread loop the
// frame draws the grid (geometry, tiles, a fancy grid's cell colours), the
// deck and the matrices the hand-over captured; the deck's own items are
// read live.
//
//     prop->SetDeck(tiles);
//     prop->SetGrid(map);
//     prop->SetPartition(layer->GetPartition());
#pragma once

#include "rudo-grid/RUDOGridDrawCopy.h"
#include "rudo-scene/RUDOGraphicsPropBase.h"
#include "rudo-scene/RUDOGridPropBase.h"

class RUDOGraphicsGridProp : public RUDOGridPropBase, public RUDOGraphicsPropBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOGraphicsGridProp)
    RUDOGraphicsGridProp() { JB_RTTI_INIT(RUDOGridPropBase, RUDOGraphicsPropBase); }

    // Draws the cells from `first` to `last` (both inclusive, columns inside
    // rows, each wrapped into the grid) in one draw batch of the deck.
    virtual void DrawGridRange(RUDOGridCoord first, RUDOGridCoord last);

    void CaptureRenderState() override {
        RUDODeckPropBase::CaptureRenderState();
        RUDOGraphicsPropBase::CaptureRenderState();
        mRenderGrid.Take(GetGrid());
    }
    // The grid drawing reads: the hand-over's copy under the captured-state
    // rule, else the live grid.
    const RUDOGrid* GetDrawingGrid() const;
    // The colour of cell `addr` of a fancy grid as drawing reads it; false
    // for a grid without cell colours.
    bool GetDrawingCellColor(const RUDOGrid& grid, uint32_t addr, JBColorVec& color) const;
    void Draw(int32_t subPrimID) override;
    void AddToSortBuffer(RUDOPartitionResultBuffer& buffer, uint32_t key) override;
    JBBounds GetModelBounds() override;
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override {
        return RUDOGraphicsPropBase::ApplyAttrOp(attrID, attr, op);
    }
    void Update() override { RUDOGraphicsPropBase::Update(); }
    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override {
        SerializeGridIn(state, serializer);
        RUDOTransform::SerializeIn(state, serializer);
    }
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override {
        SerializeGridOut(state, serializer);
        RUDOTransform::SerializeOut(state, serializer);
    }

private:
    // The visible cell range of `grid` and `deck` from the world-to-local
    // matrix drawing reads; (-1, -1) twice when the view does not cross the
    // grid's plane.
    void GetViewRange(const RUDOGrid& grid, RUDODeck& deck, RUDOGridCoord& first, RUDOGridCoord& last);

    RUDOGridDrawCopy mRenderGrid;
};
