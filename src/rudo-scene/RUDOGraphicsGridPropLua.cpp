// Script face of the graphics grid prop: everything comes from the grid
// prop base and the graphics prop base.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOGraphicsGridProp.h"

/// local grid = RUDOGrid.new()
/// grid:initRectGrid(10, 6, 32, 32)   -- 10 x 6 cells of 32 units
/// local map = RUDOGraphicsGridProp.new()
/// map:setGrid(grid)
/// map:setDeck(RUDOTileDeck2D.new())  -- tile n of the grid draws the deck's item n
RUDO_LUA_FACE(RUDOGraphicsGridProp) {}
