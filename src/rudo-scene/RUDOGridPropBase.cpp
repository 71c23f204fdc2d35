#include "rudo-scene/RUDOGridPropBase.h"

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

extern "C" {
#include <lua.h>
}

void RUDOGridPropBase::GetGridRangeInView(const JBMetaAffine3D<float>& worldToLocal, RUDOGridCoord& c0,
                                          RUDOGridCoord& c1) {
    RUDODeck* deck = GetDeck();
    RUDOGrid* grid = GetGrid();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!deck || !grid || !gfx) return;
    JBMetaRect<float> rect;
    if (!gfx->GetGfxState().GetViewVolume().GetXYSectRect(worldToLocal, rect)) return;
    JBMetaRect<float> pad = deck->GetBounds().mBox.GetRect(JB_PLANE_XY);
    grid->GetCellRangeForRect(rect, pad, c0, c1);
}

void RUDOGridPropBase::SerializeGridOut(RUDOLuaState& state, RUDOSerializer& serializer) {
    SerializeDeckOut(state, serializer);
    uint32_t id = mGrid ? serializer.RegisterObject(mGrid.Get(), false) : 0;
    int top = lua_gettop(state);
    if (top == 0 || !(lua_istable(state, top) || lua_isuserdata(state, top))) return;
    lua_pushnumber(state, id);
    lua_setfield(state, top, "mGrid");
}

void RUDOGridPropBase::SerializeGridIn(RUDOLuaState& state, RUDODeserializer& serializer) {
    SerializeDeckIn(state, serializer);
    int top = lua_gettop(state);
    if (top == 0) return;
    lua_getfield(state, top, "mGrid");
    uint32_t id = lua_isnumber(state, -1) ? static_cast<uint32_t>(lua_tonumber(state, -1)) : 0;
    lua_pop(state, 1);
    SetGrid(AsType<RUDOGrid>(serializer.GetObjectByID(id)));
}
