// Script faces of the tiled quad deck and the quad grid deck.
#include "rudo-deck/RUDOTiledQuadDeck.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

void TiledQuadReadRect(JBMetaRect<float>& rect, RUDOLuaCall& call) {
    const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(1.0f), y1 = call.Next(1.0f);
    rect.Init(x0, y0, x1, y1);
}

}  // namespace

RUDO_LUA_FACE(RUDOTiledQuadDeck) {
    using Self = RUDOTiledQuadDeck;
    face.Methods({
        {"setUVRect", "UNNNN", [](Self& self, RUDOLuaCall& call) { TiledQuadReadRect(self.mUVRect, call); }},
        {"setRect", "UNNNN", [](Self& self, RUDOLuaCall& call) { TiledQuadReadRect(self.mRect, call); }},
    });
}

RUDO_LUA_FACE(RUDOQuadGridDeck) {
    using Self = RUDOQuadGridDeck;
    face.Methods({
        {"getGrid", "U",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOGrid* grid = self.GetGrid()) call.Return(static_cast<RUDOLuaObject*>(grid));
         }},
        // A grid replaces the grid; anything else keeps it (another class is reported).
        {"setGrid", "U",
         [](Self& self, RUDOLuaCall& call) {
             if (call.NextType() != LUA_TUSERDATA) return;
             if (RUDOGrid* grid = call.NextObject<RUDOGrid>(true)) self.SetGrid(grid);
         }},
        {"setUVRect", "UNNNN", [](Self& self, RUDOLuaCall& call) { TiledQuadReadRect(self.mUVRect, call); }},
    });
}
