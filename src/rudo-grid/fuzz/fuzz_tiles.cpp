// Grid tile streams over any bytes, as a script streams a level's tiles in:
// a grid of the size, shape and repeat the first four bytes pick, the rest
// streamed in with streamTilesIn, then every cell (and the ring just
// outside) read back through the grid's script faces: tile, flags, tile
// location, the cell under that location, wrapped coordinates, addresses;
// and the tiles streamed out again.
#include "rudo-data/RUDOStreams.h"
#include "rudo-grid/RUDOGrid.h"
#include "testing/JBFuzzLua.h"

namespace {

const char kChunk[] = R"(
local data = ...
if #data < 4 then return end
local w, h, shape, flags = data:byte(1, 4)
local shapes = {RUDOGrid.RECT_SHAPE, RUDOGrid.DIAMOND_SHAPE, RUDOGrid.OBLIQUE_SHAPE, RUDOGrid.HEX_SHAPE,
                RUDOGrid.AXIAL_HEX_SHAPE}
local g = RUDOGrid.new()
g:setSize(w % 24 + 1, h % 24 + 1, 16, 12, flags % 8, 0)
g:setShape(shapes[shape % #shapes + 1])
if flags >= 128 then g:setRepeat(true, flags % 2 == 1) end
local s = RUDOMemStream.new()
s:write(data:sub(5))
s:seek(0)
g:streamTilesIn(s)
local gw, gh = g:getSize()
for y = 0, gh + 1 do
  for x = 0, gw + 1 do
    local t = g:getTile(x, y)
    g:getTileFlags(x, y, RUDOGrid.TILE_XY_FLIP + RUDOGrid.TILE_HIDE)
    local lx, ly = g:getTileLoc(x, y, t % 9)
    g:locToCoord(lx, ly)
    g:locToCellAddr(lx, ly)
    g:wrapCoord(x, y)
    g:cellAddrToCoord(g:getCellAddr(x, y))
  end
end
local out = RUDOMemStream.new()
g:streamTilesOut(out)
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDORegisterLuaClasses<RUDOGrid, RUDOMemStream>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call(kChunk, data, size);
    return 0;
}
