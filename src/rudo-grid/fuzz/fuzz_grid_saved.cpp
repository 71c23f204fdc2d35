// A grid's saved form (or a grid space's, its measures without tiles) read
// back from any save text, as a game loads a save
// ("deserializeFromString"): the stored size, shape, repeat and cell
// measures, and the tiles (deflated, base64) read by the grid, then every
// cell read, the coordinate conversions and the tiles streamed out.
//
// With JB_FUZZ_WRITE_SEEDS=DIR in the environment the program instead writes
// saves of a few grids, made by the engine's serializer, into DIR and ends
// (make_corpus.py makes the seed corpus so).
#include <cstdio>
#include <cstdlib>

#include "rudo-data/RUDOStreams.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "testing/JBFuzzLua.h"

namespace {

void WriteSeeds(const char* dir) {
    lua_State* L = JBFuzzLua::Open();
    static const char kCode[] = R"(
local dir = ...
local function grid(init, ...) local g = RUDOGrid.new() g[init](g, ...) return g end
local grids = {
  rect = grid("initRectGrid", 3, 2, 2, 4),
  diamond = grid("initDiamondGrid", 4, 3, 16, 8),
  hex = grid("initHexGrid", 2, 5, 10),
  axial = grid("initAxialHexGrid", 3, 3, 12),
  oblique = grid("initObliqueGrid", 2, 2, 6, 6),
  empty = RUDOGrid.new(),
  -- The measures alone, without tiles.
  space = (function() local s = RUDOGridSpace.new() s:initHexGrid(4, 3, 10) s:setRepeat(true, false) return s end)(),
}
grids.rect:setRow(1, 1, 2, 3) grids.rect:setRow(2, 0x20000003, 0, 5)
grids.rect:setRepeat(false, true)
grids.diamond:fill(7) grids.diamond:setTileFlags(2, 2, 0x40000000)
grids.hex:setTile(1, 5, 0xDEADBEEF)
for name, g in pairs(grids) do
  local f = assert(io.open(dir .. "/" .. name .. ".lua", "wb"))
  f:write(RUDOSerializer.serializeToString({ g = g, again = g }))
  f:close()
end
)";
    if (luaL_loadstring(L, kCode) != 0 || (lua_pushstring(L, dir), lua_pcall(L, 1, 0, 0)) != 0) {
        fprintf(stderr, "writing the seeds failed: %s\n", lua_tostring(L, -1));
        exit(1);
    }
    exit(0);
}

// Every grid the save holds (at its top level or one table down) is read
// cell by cell (the first 4096 cells) and streamed out.
const char kUse[] = R"(
local ok, root = pcall(RUDODeserializer.deserializeFromString, ...)
if not ok or type(root) ~= "table" then return end
local function use(g)
  local w, h = g:getSize()
  -- What a grid space answers first: a space without tiles stops at getTile.
  g:getCellAddr(2, 1) g:cellAddrToCoord(3) g:wrapCoord(-1, (h or 0) + 2)
  g:locToCoord(5.5, -3.25) g:getTileLoc(1, 2) g:getOffset() g:getCellSize() g:getTileSize()
  local n = 0
  for y = 0, (h or 0) + 1 do
    for x = 0, (w or 0) + 1 do
      g:getTile(x, y) g:getTileFlags(x, y, 0xF0000000)
      n = n + 1
      if n > 4096 then break end
    end
    if n > 4096 then break end
  end
  local s = RUDOMemStream.new() s:open()
  g:streamTilesOut(s)
end
local function walk(t, depth)
  for _, v in pairs(t) do
    if type(v) == "userdata" then pcall(use, v)
    elseif type(v) == "table" and depth < 1 then walk(v, depth + 1) end
  end
end
walk(root, 0)
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDORegisterLuaClasses<RUDOSerializer, RUDODeserializer, RUDOGrid, RUDOGridSpace, RUDOMemStream>();
    if (const char* dir = getenv("JB_FUZZ_WRITE_SEEDS")) WriteSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call(kUse, data, size);
    return 0;
}
