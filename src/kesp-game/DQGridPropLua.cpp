// DQGridProp shows scripts exactly the grid prop's face.
#include "kesp-game/DQGridProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local grid = RUDOGrid.new()
/// grid:initRectGrid(20, 20, 16, 16)
/// local tiles = RUDOTileDeck2D.new()
/// tiles:setSize(4, 1)              -- the texture holds 4 tiles across, 1 down
/// local map = DQGridProp.new()     -- its rows sort with the 2.5D props
/// map:setDeck(tiles)
/// map:setGrid(grid)
RUDO_LUA_FACE(DQGridProp) {}
