// Tile values and flags, rows, fill, the raw tile stream, the saved "mData"
// (checked with Python's zlib and read back by a separate LuaJIT), and the
// fancy grid's colours and palette.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "GridTestSupport.h"
#include "testing/JBTestSupport.h"

namespace {

// Flags share the 32-bit value with the tile number: 3 with 0x20000000 set is 0x20000003, and
// toggling 0x70000000 turns that into 0x50000003. Writes outside the grid are dropped, even with
// repeat on, and setRow drops values beyond the width, so the 9 in row 2 goes nowhere. With the
// letters check on, a call lacking an argument does nothing and returns nothing; with it off,
// defaults apply, a mask of 0 and a fill value of 1. The script turns the check back on each time.
TEST_F(GridLuaTest, TileValuesFlagsAndRows) {
    ASSERT_EQ(Run("g = RUDOGrid.new()\n"
                  "assert(g:getTile(1, 1) == 0, '0 x 0 grid')\n"
                  "g:initRectGrid(2, 2, 1, 1)\n"
                  "for y = 1, 2 do for x = 1, 2 do assert(g:getTile(x, y) == 0) end end\n"
                  "g:setTile(3, 1, 5) g:setRepeat(true)\n"
                  "assert(g:getTile(3, 1) == 0 and g:getTile(1, 1) == 0, 'outside: ignored even when repeating')\n"
                  "g:setTile(1, 1, 3)\n"
                  "g:setTileFlags(1, 1, RUDOGrid.TILE_X_FLIP) assert(g:getTile(1, 1) == 0x20000003)\n"
                  "g:toggleTileFlags(1, 1, RUDOGrid.TILE_XY_FLIP) assert(g:getTile(1, 1) == 0x50000003)\n"
                  "assert(g:getTileFlags(1, 1, 0xF0000000) == 0x50000000)\n"
                  "g:clearTileFlags(1, 1, 0xF0000000) assert(g:getTile(1, 1) == 3)\n"
                  "assert(select('#', g:getTileFlags(1, 1)) == 0, 'a missing mask fails the letters check')\n"
                  "RUDOLogMgr.setTypeCheckLuaParams(false)\n"
                  "assert(g:getTileFlags(1, 1) == 0, 'default mask 0')\n"
                  "RUDOLogMgr.setTypeCheckLuaParams(true)\n"
                  "g:setTileFlags(0, 1, RUDOGrid.TILE_HIDE) g:toggleTileFlags(1, 3, 1)\n"
                  "g:setTile(2, 2, 0xFFFFFFFF) assert(g:getTile(2, 2) == 4294967295, 'unsigned, never negative')\n"
                  "g:setRow(2, 7, 8, 9) assert(g:getTile(1, 2) == 7 and g:getTile(2, 2) == 8)\n"
                  "g:setRow(3, 1, 1) g:setRow(0, 1, 1) g:setRow(1)\n"
                  "assert(g:getTile(1, 1) == 3 and g:getTile(2, 1) == 0)\n"
                  "g:fill() assert(g:getTile(1, 1) == 3, 'the letters check refuses a missing value')\n"
                  "RUDOLogMgr.setTypeCheckLuaParams(false) g:fill() RUDOLogMgr.setTypeCheckLuaParams(true)\n"
                  "for y = 1, 2 do for x = 1, 2 do assert(g:getTile(x, y) == 1) end end\n"),
              0);
    // After the fill the four tiles are 1, so address 6 reads tile 6 % 4 = 2. The C++ calls count
    // from 0: (1, 0) is address 1, which address 5 also reaches.
    RUDOGrid* g = Global<RUDOGrid>("g");
    EXPECT_EQ(g->GetTileAtAddr(6), 1u);
    g->SetTile(1, 0, 9);
    EXPECT_EQ(g->GetTileAtAddr(5), 9u) << "address modulo the count";
    // A size changed without a resize never reads past the tiles.
    g->Init(8, 8, 1, 1);
    // Cell (7, 7) is address 7 * 8 + 7 = 63, past the four tiles. Unlike GetTileAtAddr, GetTile
    // does not take it modulo the count: 63 % 4 = 3 would have read the 1 left by the fill.
    EXPECT_EQ(g->GetTile(7, 7), 0u);
    g->SetTile(7, 7, 1);
    EXPECT_EQ(g->GetTileCount(), 4u);
}

// Six tiles of four bytes make 24. Writing leaves the stream position at the end, so each read
// needs the seek(0) before it. The short stream has five bytes: four make tile 1 equal to 9, and
// the fifth replaces just the low byte of tile 2, turning 2 into 8. Tile 3 keeps its old 3.
TEST_F(GridLuaTest, RawTileStream) {
    ASSERT_EQ(Run("g = RUDOGrid.new() g:initRectGrid(3, 2)\n"
                  "g:setRow(1, 0x04030201, 2, 3) g:setRow(2, 4, 5, 0x80000006)\n"
                  "s = RUDOMemStream.new() s:open()\n"
                  "assert(g:streamTilesOut(s) == 24)\n"
                  "s:seek(0)\n"
                  "local b = { s:read(4) } \n"
                  "s:seek(0)\n"
                  "h = RUDOGrid.new() h:initRectGrid(3, 2)\n"
                  "assert(h:streamTilesIn(s) == 24)\n"
                  "for y = 1, 2 do for x = 1, 3 do assert(h:getTile(x, y) == g:getTile(x, y)) end end\n"
                  "t = RUDOMemStream.new() t:open() t:write('\\9\\0\\0\\0\\8') t:seek(0)\n"
                  "assert(h:streamTilesIn(t) == 5, 'a short stream')\n"
                  "assert(h:getTile(1, 1) == 9 and h:getTile(2, 1) == 8 and h:getTile(3, 1) == 3)\n"
                  "assert(select('#', h:streamTilesIn()) == 0 and select('#', h:streamTilesOut(5)) == 0)\n"),
              0);
    // The grid itself is position 1 in a colon call, so the stream argument is position 2.
    EXPECT_NE(Logged("g:streamTilesOut(RUDOGrid.new())").find("Bad cast at position 2"), std::string::npos);
    // The first four bytes are cell (1, 1), least significant first.
    ASSERT_EQ(Run("s:seek(0) first = s:read(4)"), 0);
    // The length is given so that the comparison takes exactly four bytes; 0x04030201 with its
    // lowest byte first reads 01 02 03 04.
    EXPECT_EQ(String("return first"), std::string("\x01\x02\x03\x04", 4));
}

// The data makes a round trip through three readers: a separate LuaJIT runs the saved script and
// prints the fields, Python inflates and deflates the printed tile data again, and the engine
// loads its own script. A mistake shared by the engine's writer and reader would still show in the
// first two.
TEST_F(GridLuaTest, SavedTilesMatchZlibAndReadBackByLuaJIT) {
    JBTEST_REQUIRE_PYTHON("zlib base64");
    ASSERT_EQ(Run("g = RUDOGrid.new() g:initRectGrid(3, 2, 2, 4) g:setShape(RUDOGrid.DIAMOND_SHAPE) g:setRepeat(false, true)\n"
                  "g:setRow(1, 1, 2, 3) g:setRow(2, 0x20000003, 0, 5)\n"
                  "one = RUDOGrid.new() one:initRectGrid(1, 1) one:setTile(1, 1, 0xDEADBEEF)\n"
                  "script = RUDOSerializer.serializeToString({ g = g, one = one })"),
              0);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // LuaJIT opens it.
    std::ofstream(dir.file("saved.lua")) << String("return script");
    // The stub deserializer supplies just the calls this script needs. Its base64Decode returns
    // the text unchanged, so mData is printed still encoded and stays on one line for Python to
    // split. initObject keeps the table of fields as t.
    std::ofstream(dir.file("reader.lua")) << R"(
RUDODeserializer = { base64Decode = function (s) return s end }
local d = {}
function d:createObject (name) return { class = name } end
function d:registerObjectID (o, id) return o end
function d:initObject (o, name, a, b, t) o.t = t end
local root = assert (loadfile (arg [1])) (d)
for _, k in ipairs { "g", "one" } do
  local t = root [k].t
  io.write (root [k].class, " ", t.mWidth, " ", t.mHeight, " ", t.mCellWidth, " ", t.mCellHeight, " ",
            t.mTileWidth, " ", t.mShape, " ", t.mRepeat, " ", t.mXOff, " ", t.mData, "\n")
end
)";
    std::string out;
    // Standard error is merged into the output so that a LuaJIT failure shows its message in the
    // assertion.
    ASSERT_EQ(jbtest::RunCommand("luajit " + jbtest::ShellQuote(dir.file("reader.lua")) + " " +
                                     jbtest::ShellQuote(dir.file("saved.lua")) + " 2>&1",
                                 &out),
              0)
        << out;
    // The independent check: Python inflates the data and compares it with
    // zlib's own raw deflate of the same values (level 9, memory level 7).
    std::string checked;
    // Field 0 is the class, fields 1 to 8 the numbers in the order the reader printed them, and
    // field 9 the data. The window size of -15 means raw deflate with no zlib header, and "<%dI"
    // unpacks width * height little-endian 32-bit values, failing if the length differs.
    ASSERT_EQ(jbtest::RunPythonCode(R"(
import base64, struct, sys, zlib
for line in sys.argv[1].strip().split("\n"):
    f = line.split()
    raw = zlib.decompress(base64.b64decode(f[9]), -15)
    n = int(f[1]) * int(f[2])
    c = zlib.compressobj(9, zlib.DEFLATED, -15, 7)
    same = base64.b64encode(c.compress(raw) + c.flush()).decode() == f[9]
    print(f[0], " ".join(f[1:9]), list(struct.unpack("<%dI" % n, raw)), same)
)",
                                    {out}, &checked),
              0)
        << checked;
    // 2147483649 is 0x80000001, the diamond shape, and repeat 2 is y alone. 536870915 is
    // 0x20000003 and 3735928559 is 0xDEADBEEF. The cell height stays 4 because setShape, unlike
    // initDiamondGrid, does not halve it.
    EXPECT_EQ(checked,
              "RUDOGrid 3 2 2 4 2 2147483649 2 0 [1, 2, 3, 536870915, 0, 5] True\n"
              "RUDOGrid 1 1 1 1 1 0 0 0 [3735928559] True\n");
    // This pins the exact encoded text, so a change in the compressed bytes shows even when they
    // still inflate to the same tiles.
    EXPECT_NE(out.find("Y2RgYGACYmYIVgBSDKxADAA="), std::string::npos) << out;
    // The engine reads its own script back into equal grids.
    ASSERT_EQ(Run("local back = loadstring(script)() g2, one2 = back.g, back.one\n"
                  "assert(g2 ~= g and g2:getTile(1, 2) == 0x20000003 and g2:getTile(3, 2) == 5)\n"
                  "assert(one2:getTile(1, 1) == 0xDEADBEEF)\n"
                  "local w, h = g2:getSize() assert(w == 3 and h == 2)\n"),
              0);
    // Shape and repeat are compared on the engine object, since the Lua asserts above cover the
    // size and the tiles.
    EXPECT_EQ(Global<RUDOGrid>("g2")->mShape, RUDOGridSpace::DIAMOND_SHAPE);
    EXPECT_EQ(Global<RUDOGrid>("g2")->mRepeat, 2u);
}

// The size comes from mWidth and mHeight, so a grid this small gets its four tiles whatever state
// mData is in, and tiles without usable data read 0.
TEST_F(GridLuaTest, SavedTilesThatDoNotFit) {
    struct Case {
        const char* what;
        const char* data;  // Lua expression for "mData"
        std::vector<uint32_t> want;
    } const cases[] = {
        // zlib raw deflate of the two values 7, 8 only: the rest stay 0.
        {"short data", "'BwAAAAgAAAA='", {0, 0, 0, 0}},
        {"not inflatable", "'////'", {0, 0, 0, 0}},
        {"not a string", "42", {0, 0, 0, 0}},
        {"missing", "nil", {0, 0, 0, 0}},
    };
    RUDOLuaState s(L);
    for (const Case& c : cases) {
        // The data is pasted in as a Lua expression, which is how a number or nil can stand where
        // a string belongs; nil leaves the field out of the table.
        const std::string code = "return { mWidth = 2, mHeight = 2, mData = " + std::string(c.data) + " }";
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0);
        JBStrongPtr<RUDOGrid> g(new RUDOGrid());
        JBStrongPtr<RUDODeserializer> d(new RUDODeserializer());
        // Taken with the table already pushed: SerializeIn must leave the stack as deep as it
        // found it, on the failing paths too, or the pop below would remove the wrong value.
        const int top = lua_gettop(L);
        g->SerializeIn(s, *d);
        EXPECT_EQ(lua_gettop(L), top) << c.what;
        lua_pop(L, 1);
        ASSERT_EQ(g->GetTileCount(), 4u) << c.what;
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(g->GetTiles()[i], c.want[i]) << c.what << " " << i;
    }
    // Short data really inflated: deflate 7, 8 with Python and read it.
    JBTEST_REQUIRE_PYTHON("zlib base64");
    std::string b64;
    // Python's default memory level is used here, so the engine has to accept a valid raw deflate
    // stream that was not made with its own settings. Two little-endian values give 8 of the 16
    // bytes the four tiles need.
    ASSERT_EQ(jbtest::RunPythonCode("import base64, struct, zlib\n"
                                    "c = zlib.compressobj(9, zlib.DEFLATED, -15)\n"
                                    "print(base64.b64encode(c.compress(struct.pack('<2I', 7, 8)) + c.flush()).decode(), end='')\n",
                                    {}, &b64),
              0);
    const std::string code = "return { mWidth = 2, mHeight = 2, mData = '" + b64 + "' }";
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0);
    JBStrongPtr<RUDOGrid> g(new RUDOGrid());
    JBStrongPtr<RUDODeserializer> d(new RUDODeserializer());
    g->SerializeIn(s, *d);
    lua_pop(L, 1);
    EXPECT_EQ(g->GetTiles()[0], 7u);
    EXPECT_EQ(g->GetTiles()[1], 8u);
    // The data ended after two tiles, so the third keeps the 0 it was given when the grid was
    // sized.
    EXPECT_EQ(g->GetTiles()[2], 0u);
}

// A packed colour has alpha in the top byte and red in the lowest: (1, 0, 0, 1) is 0xFF0000FF.
// Components are cut off, not rounded, so 0.5 * 255 = 127.5 becomes 0x7F. With three palette slots
// an entry is 8 bits wide and 257 is stored as 257 - 256 = 1. Slots count from 0, so slot 3 reads
// nil and setting slot 5 does nothing.
TEST_F(GridLuaTest, FancyGridColoursAndPalette) {
    ASSERT_EQ(Run("f = RUDOFancyGrid.new()\n"
                  "assert(f:getColor(1, 1) == 0, 'no size: outside the grid')\n"
                  "assert(RUDOFancyGrid.TILE_CENTER == 8 and f.fill ~= nil, 'inherits the grid face')\n"
                  "f:initRectGrid(3, 2)\n"
                  "f:fillColor(1, 0, 0, 1) assert(f:getColor(1, 1) == 0xFF0000FF)\n"
                  "f:setColor(2, 1, 0x11223344) assert(f:getColor(2, 1) == 0x11223344)\n"
                  "f:setColor(2, 1, 0, 1, 0, 0.5) assert(f:getColor(2, 1) == 0x7F00FF00)\n"
                  "f:setColorRow(2, 5, 6, 7, 8) assert(f:getColor(1, 2) == 5 and f:getColor(3, 2) == 7)\n"
                  "f:reservePalette(70000) assert(f:getColor(1, 2) == 5, 'width 32 kept: colours kept')\n"
                  "f:reservePalette(3) f:setColor(1, 1, 257) assert(f:getColor(1, 1) == 1, '8-bit entries')\n"
                  "c = RUDOColor.new() c:setColor(0.5, 0.25, 1, 1)\n"
                  "f:setPaletteColor(0, c) assert(f:getPaletteColor(0) == c)\n"
                  "assert(f:getPaletteColor(3) == nil and f:getPaletteColor(1) == nil)\n"
                  "f:setPaletteColor(5, c)\n"
                  "f:setColor(1, 1, 0) f:setColor(2, 1, 2) f:setColor(3, 1, 9)\n"),
              0);
    RUDOFancyGrid* f = Global<RUDOFancyGrid>("f");
    RUDOColor* c = Global<RUDOColor>("c");
    ASSERT_NE(c, nullptr);
    // The palette holds one reference to the colour; the refused slot 5 must not add another.
    EXPECT_EQ(f->GetRetainCount(c), 1u);
    // The script's last line gave the three cells of the first row the slots 0, 2 and 9: the first
    // is set, the second empty, the third past the end. Both misses come out transparent.
    JBColorVec got = f->GetCellColor(0);
    EXPECT_EQ(got.mR, 0.5f);
    EXPECT_EQ(got.mG, 0.25f);
    got = f->GetCellColor(1);  // empty slot
    EXPECT_EQ(got.mA, 0.0f);
    got = f->GetCellColor(2);  // beyond the palette
    EXPECT_EQ(got.mA, 0.0f);
    // The colour is position 3, after the grid and the slot number.
    EXPECT_NE(Logged("f:setPaletteColor(0, RUDOGrid.new())").find("Bad cast at position 3"), std::string::npos);
    EXPECT_EQ(f->GetPaletteColor(0), nullptr) << "a bad cast empties the slot";
    EXPECT_EQ(f->GetRetainCount(c), 0u);
    // Dropping the palette changes the entry width, which leaves no colours to write to: the 5 is
    // ignored and the default is read. setSize allocates them again, and then the same write
    // sticks.
    ASSERT_EQ(Run("f:reservePalette(0) f:setColor(1, 1, 5) assert(f:getColor(1, 1) == 0xFFFFFFFF)\n"
                  "f:setSize(3, 2) f:setColor(1, 1, 5) assert(f:getColor(1, 1) == 5)\n"),
              0);
    got = f->GetCellColor(5000);
    EXPECT_EQ(got.mR, 1.0f) << "no colour there: opaque white";
}

// The palette sizes 3, 300 and 70000 need 8, 16 and 32 bits an entry, and 0 means packed colours.
// Shrinking to 32 x 32 and growing back to 64 x 64 checks reallocation as well. The last case
// fills with 5 and then changes the entry width, after which the old contents must not show
// through. Wrong cells are counted rather than asserted one by one, so the message tells how much
// was off.
TEST_F(GridLuaTest, FancyCellsNeverColouredReadTheDefault) {
    // Fresh heap is not zero (the sanitizer fills it, a release build hands
    // back freed blocks): every cell must read the default all the same,
    // opaque white packed, slot 0 with a palette of any entry width.
    ASSERT_EQ(Run("local cases = {\n"
                  "  { palette = 0, want = 0xFFFFFFFF }, { palette = 3, want = 0 },\n"
                  "  { palette = 300, want = 0 }, { palette = 70000, want = 0 },\n"
                  "}\n"
                  "local function check(f, want, what)\n"
                  "  local off = 0\n"
                  "  for y = 1, 64 do for x = 1, 64 do if f:getColor(x, y) ~= want then off = off + 1 end end end\n"
                  "  assert(off == 0, what .. ': ' .. off .. ' of 4096 cells off the default')\n"
                  "end\n"
                  "for _, c in ipairs(cases) do\n"
                  "  local f = RUDOFancyGrid.new()\n"
                  "  if c.palette > 0 then f:reservePalette(c.palette) end\n"
                  "  f:initRectGrid(64, 64)\n"
                  "  check(f, c.want, 'palette ' .. c.palette .. ', sized')\n"
                  "  f:setSize(32, 32) f:setSize(64, 64)\n"
                  "  check(f, c.want, 'palette ' .. c.palette .. ', resized')\n"
                  "end\n"
                  "local f = RUDOFancyGrid.new() f:initRectGrid(64, 64) f:fillColor(5)\n"
                  "f:reservePalette(3) check(f, 0, 'the slot width changed')\n"),
              0);
}

TEST_F(GridLuaTest, FancyColoursStayInsideTheirBufferAfterASizeChange) {
    // A read save (or Init) changes the size without reallocating the
    // colour buffer: addresses past the buffer are outside it.
    ASSERT_EQ(Run("f = RUDOFancyGrid.new() f:initRectGrid(2, 2) f:fillColor(3)"), 0);
    // From here the colour buffer has 2 * 2 = 4 entries, and it keeps that length through the rest
    // of the test.
    RUDOFancyGrid* f = Global<RUDOFancyGrid>("f");
    RUDOLuaState s(L);
    ASSERT_EQ(luaL_dostring(L, "return { mWidth = 64, mHeight = 64 }"), 0);
    JBStrongPtr<RUDODeserializer> d(new RUDODeserializer());
    f->SerializeIn(s, *d);
    lua_pop(L, 1);
    // The tiles followed the new size, 64 * 64 = 4096, so a bound taken from the tile count would
    // be too large for the colours.
    EXPECT_EQ(f->GetTileCount(), 4096u);
    // Cell (64, 64) is address 63 * 64 + 63 = 4095: the write is dropped and the read gives opaque
    // white. fillColor covers the four entries there are, and (2, 1) is address 1, one of them.
    ASSERT_EQ(Run("f:setColor(64, 64, 7) f:fillColor(9) assert(f:getColor(64, 64) == 0xFFFFFFFF)\n"
                  "assert(f:getColor(2, 1) == 9)\n"),
              0);
    // Access by address skips the coordinate check, so the address has to be checked against the
    // buffer here too.
    f->SetColorValue(4095, 1);
    EXPECT_EQ(f->GetColorValue(4095), 0xFFFFFFFFu);
    f->Init(100, 100, 1, 1);
    f->SetColorValue(9999, 1);
    // Address 3 is the last real entry and still holds the 9 from the fill.
    EXPECT_EQ(f->GetColorValue(3), 9u);
}

}  // namespace
