// RUDOGridPropBase: the prop base that draws a tile grid with a deck. It adds
// the grid and a grid scale (held for the props built on it; nothing here
// applies it) to the deck prop base, and finds the cells the current view
// can show. Not a script class of its own; its rows reach scripts through
// the props built on it.
//
//     RUDOGridCoord c0, c1;                         // preset to (-1, -1)
//     prop->GetGridRangeInView(prop->GetWorldToLocalMtx(), c0, c1);
//     for (int32_t y = c0.y; y <= c1.y; ++y)
//         for (int32_t x = c0.x; x <= c1.x; ++x) grid->GetTileAtAddr(grid->GetCellAddr(x, y));
#pragma once

#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec2D.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-scene/RUDODeckPropBase.h"

class RUDOGridPropBase : public RUDODeckPropBase {
public:
    RUDO_LUA_FACE_BASE(RUDOGridPropBase)
    RUDOGridPropBase() { JB_RTTI_INIT(RUDODeckPropBase); }
    ~RUDOGridPropBase() override { mGrid.Set(this, nullptr); }

    RUDOGrid* GetGrid() const { return mGrid.Get(); }
    void SetGrid(RUDOGrid* grid) {
        if (grid != mGrid.Get()) mGrid.Set(this, grid);
    }

    // The first and last cells the current view can show, grown by how far
    // the deck's items overhang a tile and clamped on the axes that do not
    // repeat. c0 and c1 stay as the caller preset them when there is no
    // deck, no grid or graphics manager, or the view does not cross z = 0.
    void GetGridRangeInView(const JBMetaAffine3D<float>& worldToLocal, RUDOGridCoord& c0, RUDOGridCoord& c1);
    // The same for a given grid and deck (a frame's copies).
    static void GetGridRangeInView(const JBMetaAffine3D<float>& worldToLocal, const RUDOGrid* grid, RUDODeck* deck,
                                   RUDOGridCoord& c0, RUDOGridCoord& c1);

    // "mDeck", then "mGrid", into or out of the table on top of the stack.
    void SerializeGridIn(RUDOLuaState& state, RUDODeserializer& serializer);
    void SerializeGridOut(RUDOLuaState& state, RUDOSerializer& serializer);

    RUDOLuaSharedPtr<RUDOGrid> mGrid;
    JBMetaVec2D<float> mGridScale{1.0f, 1.0f};
};
