/*
 * Turns the current view volume into a range of grid cells, and saves or restores a prop's deck
 * and grid references by ID.
 */
#include "rudo-scene/RUDOGridPropBase.h"

#include "rudo-gfx/RUDOGfxMgr.h"

extern "C" {
#include <lua.h>
}

void RUDOGridPropBase::GetGridRangeInView(const JBMetaAffine3D<float>& worldToLocal, RUDOGridCoord& c0,
                                          RUDOGridCoord& c1) {
    GetGridRangeInView(worldToLocal, GetGrid(), GetDeck(), c0, c1);
}

void RUDOGridPropBase::GetGridRangeInView(const JBMetaAffine3D<float>& worldToLocal, const RUDOGrid* grid,
                                          RUDODeck* deck, RUDOGridCoord& c0, RUDOGridCoord& c1) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!deck || !grid || !gfx) return;
    JBMetaRect<float> rect;
    // Reads the graphics state's view as it is at this call, so the view to draw with must be set
    // beforehand; worldToLocal has to match the grid's own space.
    if (!gfx->GetGfxState().GetViewVolume().GetXYSectRect(worldToLocal, rect)) return;
    JBMetaRect<float> pad = deck->GetBounds().mBox.GetRect(JB_PLANE_XY);
    grid->GetCellRangeForRect(rect, pad, c0, c1);
}

void RUDOGridPropBase::SerializeGridOut(RUDOLuaState& state, RUDOSerializer& serializer) {
    SerializeDeckOut(state, serializer);
    SerializeIDOut(state, serializer, mGrid.Get(), "mGrid");
}

void RUDOGridPropBase::SerializeGridIn(RUDOLuaState& state, RUDODeserializer& serializer) {
    SerializeDeckIn(state, serializer);
    // An empty Lua stack holds no table to read from, so the prop keeps its present grid.
    if (lua_gettop(state) == 0) return;
    SetGrid(AsType<RUDOGrid>(SerializeIDIn(state, serializer, "mGrid")));
}
