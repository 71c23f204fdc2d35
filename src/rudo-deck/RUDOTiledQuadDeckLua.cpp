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

/// local floor = RUDOTiledQuadDeck.new()
/// floor:setRect(0, 0, 32, 32)   -- one tile; a prop scaled by 4 shows 4 x 4 of them
/// -- floor:setTexture("floor.png"); prop:setDeck(floor); prop:setScl(4, 4)
/// -- The deck has no bounds of its own, so a partition layer finds its prop
/// -- only with bounds given: prop:setBounds(0, 0, 0, 32, 32, 0)
RUDO_LUA_FACE(RUDOTiledQuadDeck) {
    using Self = RUDOTiledQuadDeck;
    face.Methods({
        /// (uMin: number = 0, vMin: number = 0, uMax: number = 1, vMax: number = 1) -> nothing
        /// The texture rectangle of one tile.
        {"setUVRect", "UNNNN", [](Self& self, RUDOLuaCall& call) { TiledQuadReadRect(self.mUVRect, call); }},
        /// (xMin: number [model units] = 0, yMin: number = 0, xMax: number = 1, yMax: number = 1) -> nothing
        /// One tile's rectangle at the prop's scale 1: a scaled prop lays as many tiles side by side (from the scaled minimum corner) as fit, each at this unscaled size, the last ones cut.
        {"setRect", "UNNNN", [](Self& self, RUDOLuaCall& call) { TiledQuadReadRect(self.mRect, call); }},
    });
}

/// local grid = RUDOGrid.new()
/// grid:initRectGrid(4, 4, 16, 16)
/// grid:setTile(1, 1, 1)            -- a cell other than 0 is drawn
/// local picture = RUDOQuadGridDeck.new()
/// picture:setGrid(grid)
/// picture:setUVRect(0, 0, 1, 1)    -- the whole texture spread over the grid
RUDO_LUA_FACE(RUDOQuadGridDeck) {
    using Self = RUDOQuadGridDeck;
    face.Methods({
        /// () -> grid: RUDOGrid or nothing
        /// The grid whose cells the deck draws.
        {"getGrid", "U",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOGrid* grid = self.GetGrid()) call.Return(static_cast<RUDOLuaObject*>(grid));
         }},
        // A grid replaces the grid; anything else keeps it (another class is reported).
        /// (grid: RUDOGrid) -> nothing
        /// The grid whose cells with a tile value other than 0 are drawn, each showing its share of the texture rectangle; anything but a grid keeps the grid it has.
        {"setGrid", "U*",
         [](Self& self, RUDOLuaCall& call) {
             if (call.NextType() != LUA_TUSERDATA) return;
             if (RUDOGrid* grid = call.NextObject<RUDOGrid>(true)) self.SetGrid(grid);
         }},
        /// (uMin: number = 0, vMin: number = 0, uMax: number = 1, vMax: number = 1) -> nothing
        /// The texture rectangle spread over the whole grid.
        {"setUVRect", "UNNNN", [](Self& self, RUDOLuaCall& call) { TiledQuadReadRect(self.mUVRect, call); }},
    });
}
