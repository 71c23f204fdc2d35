// Meshes and their buffers read back from any save text, as a game loads a
// save ("deserializeFromString"): the vertex and index buffers' stored
// sizes, buffer counts and data (deflated, base64), the index size, the
// vertex format's attributes, the vertex array's slots, the mesh's index
// buffer, element count, bounds and pen width, and a region's polygons;
// then what the loaded objects answer: picks, rays, coordinates, trees,
// counts, bounds, a region's questions.
//
// With JB_FUZZ_WRITE_SEEDS=DIR in the environment the program instead writes
// saves of a few meshes, made by the engine's serializer, into DIR and ends
// (make_corpus.py makes the seed corpus so).
#include <cstdio>
#include <cstdlib>

#include "rudo-data/RUDOStreams.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"
#include "testing/JBFuzzLua.h"

namespace {

void WriteSeeds(const char* dir) {
    lua_State* L = JBFuzzLua::Open();
    static const char kCode[] = R"(
local dir = ...
local function format(kind)
  local f = RUDOVertexFormat.new()
  if kind == "xy" then f:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 2)
  elseif kind == "xyz" then f:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 3) f:declareColor(2)
  else f:declareCoord(1, RUDOVertexFormat.GL_SHORT, 2) f:declareNormal(2) f:declareUV(3) end
  return f
end
local function mesh(kind, prim, coords, indices, size)
  local f = format(kind)
  local vb = RUDOVertexBuffer.new()
  vb:reserve(#coords * 4)
  for _, c in ipairs(coords) do
    if kind == "short" then vb:write16(c) else vb:writeFloat(c) end
  end
  local m = RUDOMesh.new()
  m:setVertexBuffer(vb, f)
  m:setPrimType(prim)
  if indices then
    local ib = RUDOIndexBuffer.new()
    ib:setIndexSize(size or 2)
    ib:reserve(#indices * (size or 2))
    for _, i in ipairs(indices) do if (size or 2) == 2 then ib:writeU16(i) else ib:writeU32(i) end end
    m:setIndexBuffer(ib)
    m:setTotalElements(#indices)
  else
    m:setTotalElements(#coords / 2)
  end
  m:setBounds(-10, -10, -10, 10, 10, 10)
  return m
end
local saves = {
  triangles = { m = mesh("xy", RUDOMesh.GL_TRIANGLES, { 0, 0, 4, 0, 0, 4, 4, 4 }, { 0, 1, 2, 1, 3, 2 }) },
  strip = { m = mesh("xy", RUDOMesh.GL_TRIANGLE_STRIP, { 0, 0, 1, 0, 0, 1, 1, 1, 2, 2 }) },
  lines = { m = mesh("xy", RUDOMesh.GL_LINES, { 0, 0, 5, 5, -5, 5, 5, -5 }, { 0, 1, 2, 3 }, 4) },
  shorts = { m = mesh("short", RUDOMesh.GL_TRIANGLE_FAN, { 0, 0, 0, 1, 1, 1, 10, 0, 0, 1, 1, 1, 0, 10, 1, 0, 0, 0 }) },
  buffers = { ib = RUDOIndexBuffer.new(), vb = RUDOVertexBuffer.new(), f = format("xyz"), va = RUDOVertexArray.new() },
}
saves.buffers.vb:reserve(16) saves.buffers.vb:writeFloat(1, 2, 3) saves.buffers.vb:writeU32(0xFF00FF00)
saves.buffers.ib:setIndexSize(4) saves.buffers.ib:reserve(8) saves.buffers.ib:writeU32(7, 9)
saves.buffers.va:reserveVAOs(2) saves.buffers.va:reserveVertexBuffers(2)
saves.buffers.va:setVertexBuffer(2, saves.buffers.vb, saves.buffers.f)
local r = RUDORegion.new()
local pts = RUDOMemStream.new() pts:open() pts:writeFloat(0, 0, 3, 0, 3, 3, 0, 3, 1, 1) pts:seek(0)
r:convexHull(pts)
saves.region = { r = r }
for name, graph in pairs(saves) do
  local f = assert(io.open(dir .. "/" .. name .. ".lua", "wb"))
  f:write(RUDOSerializer.serializeToString(graph))
  f:close()
end
)";
    if (luaL_loadstring(L, kCode) != 0 || (lua_pushstring(L, dir), lua_pcall(L, 1, 0, 0)) != 0) {
        fprintf(stderr, "writing the seeds failed: %s\n", lua_tostring(L, -1));
        exit(1);
    }
    exit(0);
}

// Every object the save holds (at its top level or one table down) is asked
// what its class answers; a method it lacks is a script error, caught.
const char kUse[] = R"(
local ok, root = pcall(RUDODeserializer.deserializeFromString, ...)
if not ok or type(root) ~= "table" then return end
local out = RUDOMemStream.new() out:open()
local uses = {
  function(o) o:getPrimsForPoint(1, 1) o:getPrimsForPoint(0.5, 0.5, 0.5) end,
  function(o) o:intersectRay(0.5, 0.5, 8, 0.25, -0.125, -1) end,
  function(o) o:readPrimCoords(out, 1, 64) end,
  function(o) o:buildQuadTree() o:buildTernaryTree() end,
  function(o) o:countElements() end,
  function(o) o:computeBounds() end,
  function(o) o:getLength() o:seek(0) o:read(64) end,
  function(o) o:getVertexSize() end,
  function(o) o:pointInside(1, 1) o:getVertices(out) o:countPolygons() o:getPolygon(1) end,
}
local function walk(t, depth)
  for _, v in pairs(t) do
    if type(v) == "userdata" then for _, use in ipairs(uses) do pcall(use, v) end
    elseif type(v) == "table" and depth < 1 then walk(v, depth + 1) end
  end
end
walk(root, 0)
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDOGfxMgr::Affirm();
    RUDORegisterLuaClasses<RUDOSerializer, RUDODeserializer, RUDOMesh, RUDOVertexBuffer, RUDOIndexBuffer,
                           RUDOVertexFormat, RUDOVertexArray, RUDORegion, RUDOMemStream>();
    if (const char* dir = getenv("JB_FUZZ_WRITE_SEEDS")) WriteSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call(kUse, data, size);
    return 0;
}
