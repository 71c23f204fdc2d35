// The grid space as scripts and the engine see it: addressing, wrapping,
// the init methods, tile points, rectangles, the visible-cell range, refused
// sizes, and point-to-cell for every shape against the geometric oracle
// grid_cells.py.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "GridTestSupport.h"
#include "testing/JBTestSupport.h"

namespace {

using GS = RUDOGridSpace;

// The checks are Lua asserts inside one chunk, so a failing one raises an error that ends the
// chunk, and its message tells which case broke. Order matters: the first asserts need the 0 x 0
// grid that new() gives, the later ones the 4 x 3 size.
TEST_F(GridLuaTest, AddressingWrappingAndDefaults) {
    // Lua counts cells and addresses from 1, the engine from 0. On the 4 x 3 grid getCellAddr(0,
    // 0) is (-1, -1) inside, which wraps to (3, 2), address 2 * 4 + 3 = 11, or 12 in Lua.
    // cellAddrToCoord wraps the row but not the column: address 0 is -1 inside, and -1 % 4 is -1
    // in C++, so x comes back as 0.
    ASSERT_EQ(Run("local g = RUDOGridSpace.new()\n"
                  "local w, h = g:getSize() assert(w == 0 and h == 0)\n"
                  "local cw, ch = g:getCellSize() assert(cw == 1 and ch == 1)\n"
                  "local tw, th = g:getTileSize() assert(tw == 0 and th == 0)\n"
                  "assert(g:getCellAddr(1, 1) == 1, 'empty grid: address 0')\n"
                  "local x, y = g:cellAddrToCoord(5) assert(x == 1 and y == 1, 'no division by zero')\n"
                  "x, y = g:wrapCoord(7, -3) assert(x == 1 and y == 1)\n"
                  "g:setSize(4, 3)\n"
                  "assert(g:getCellAddr(0, 0) == 12) assert(g:getCellAddr(5, 4) == 1)\n"
                  "assert(g:getCellAddr(-3, 2) == 5)\n"
                  "x, y = g:wrapCoord(0, 0) assert(x == 4 and y == 3)\n"
                  "x, y = g:wrapCoord(-4, 7) assert(x == 4 and y == 1)\n"
                  "x, y = g:cellAddrToCoord(6) assert(x == 2 and y == 2)\n"
                  "x, y = g:cellAddrToCoord(13) assert(x == 1 and y == 1, 'row 3 wraps to row 0')\n"
                  "x, y = g:cellAddrToCoord(0) assert(x == 0 and y == 1, 'address -1: column -1')\n"
                  "tw, th = g:getTileSize() assert(tw == 1 and th == 1, 'tile size defaults to the cell size')\n"
                  "assert(RUDOGridSpace.DIAMOND_SHAPE == 0x80000001 and RUDOGridSpace.TILE_HIDE == 0x80000000)\n"
                  "assert(RUDOGridSpace.TILE_XY_FLIP == 0x70000000 and RUDOGrid.TILE_CENTER == 8)\n"),
              0);
}

// Bit 1 repeats along x and bit 2 along y. A missing first argument counts as true and a missing
// second one copies the first: "true" alone gives 3, "false" alone gives 0.
TEST_F(GridLuaTest, RepeatFlags) {
    struct Case {
        const char* args;
        uint32_t want;
    } const cases[] = {{"", 3}, {"false", 0}, {"true, false", 1}, {"false, true", 2}, {"true", 3}};
    for (const Case& c : cases) {
        // The grid goes into a Lua global because the check below fetches it by name; a local
        // would be out of reach once the chunk ends.
        const std::string code = "g = RUDOGridSpace.new() g:setRepeat(" + std::string(c.args) + ")";
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_EQ(Global<GS>("g")->mRepeat, c.want) << c.args;
    }
}

// The arguments are columns, rows, cell width, cell height and the two gaps. The gap comes off the
// tile and half of it becomes the offset: 10 - 2 = 8 wide at x offset 1, 8 - 1 = 7 high at 0.5.
// Diamond rows overlap, so the cell height is halved to 4 and the tile moves up by half of that,
// 0.5 - 2 = -1.5. The oblique tile is a cell width wider, 8 + 10 = 18.
TEST_F(GridLuaTest, InitMethodsSetTheGeometry) {
    struct Case {
        const char* code;
        uint32_t shape;
        // For the hexagon, an edge of 2 gives a tile 2 * 2 = 4 wide and sqrt(3) * 2 = 3.4641 high.
        // The cell is three edges wide, 6, and half a tile high, 1.7320508, so the offsets that
        // centre the tile are (6 - 4) / 2 = 1 and (1.7320508 - 3.4641016) / 2 = -0.8660254.
        float cw, ch, xo, yo, tw, th;
    } const cases[] = {
        {"g:initRectGrid(3, 2, 10, 8, 2, 1)", GS::RECT_SHAPE, 10, 8, 1, 0.5f, 8, 7},
        {"g:initAxialHexGrid(3, 2, 10, 8, 2, 1)", GS::AXIAL_HEX_SHAPE, 10, 8, 1, 0.5f, 8, 7},
        {"g:initDiamondGrid(3, 2, 10, 8, 2, 1)", GS::DIAMOND_SHAPE, 10, 4, 1, 0.5f - 2, 8, 7},
        {"g:initObliqueGrid(3, 2, 10, 8, 2, 1)", GS::OBLIQUE_SHAPE, 10, 8, 1, 0.5f, 18, 7},
        {"g:initHexGrid(3, 2, 2)", GS::HEX_SHAPE, 6, 1.7320508f, 1, -0.8660254f, 4, 3.4641016f},
    };
    for (const Case& c : cases) {
        // A RUDOGrid rather than a bare grid space, since the last check of the loop needs tiles
        // to count.
        const std::string code = "g = RUDOGrid.new() " + std::string(c.code);
        ASSERT_EQ(Run(code.c_str()), 0) << c.code;
        GS* g = Global<GS>("g");
        EXPECT_EQ(g->mShape, c.shape) << c.code;
        EXPECT_EQ(g->mWidth, 3);
        EXPECT_EQ(g->mHeight, 2);
        EXPECT_FLOAT_EQ(g->mCellWidth, c.cw) << c.code;
        EXPECT_FLOAT_EQ(g->mCellHeight, c.ch) << c.code;
        EXPECT_FLOAT_EQ(g->mXOff, c.xo) << c.code;
        EXPECT_FLOAT_EQ(g->mYOff, c.yo) << c.code;
        EXPECT_FLOAT_EQ(g->mTileWidth, c.tw) << c.code;
        EXPECT_FLOAT_EQ(g->mTileHeight, c.th) << c.code;
        EXPECT_EQ(Global<RUDOGrid>("g")->GetTileCount(), 6u) << "the init methods resize the tiles";
    }
}

// The sizes fail in different ways: 65536 * 32768 is 2^31, one more than a signed 32-bit product
// can hold, 2^31 and 4294967295 do not fit a signed width, -1 is negative, and 100000 * 100000 is
// beyond 32 bits altogether. The limit of 268435456 cells is 2^28.
TEST_F(GridLuaTest, HugeSizesAreRefusedNotAllocated) {
    ASSERT_EQ(Run("g = RUDOGrid.new() g:initRectGrid(4, 4)"), 0);
    for (const char* code : {"g:setSize(65536, 32768)", "g:initRectGrid(2^31, 1)", "g:initHexGrid(4294967295, 2)",
                             "g:setSize(-1, 2)", "g:initDiamondGrid(100000, 100000)"}) {
        EXPECT_NE(Logged(code).find("refused: a grid holds at most 268435456 cells"), std::string::npos) << code;
        // A refusal has to leave both the size and the tiles alone; a new width over the old 16
        // tiles would put the two out of step.
        RUDOGrid* g = Global<RUDOGrid>("g");
        EXPECT_EQ(g->mWidth, 4) << code;
        EXPECT_EQ(g->mHeight, 4) << code;
        EXPECT_EQ(g->GetTileCount(), 16u) << code;
    }
    // A save that claims such a size keeps the grid as it was.
    RUDOLuaState s(L);
    // The table stays on the Lua stack for SerializeIn to read, and the test pops it afterwards.
    ASSERT_EQ(luaL_dostring(L, "return { mWidth = 2147483647, mHeight = 2147483647, mCellWidth = 3 }"), 0);
    JBStrongPtr<RUDOGrid> g(new RUDOGrid());
    JBStrongPtr<RUDODeserializer> d(new RUDODeserializer());
    BeginCapture();
    g->SerializeIn(s, *d);
    EXPECT_NE(EndCapture().find("Stored grid size 2147483647 x 2147483647 refused"), std::string::npos);
    lua_pop(L, 1);
    EXPECT_EQ(g->mWidth, 0);
    EXPECT_EQ(g->GetTileCount(), 0u);
    // The refusal covers the size alone: the cell width from the same table is still taken.
    EXPECT_EQ(g->mCellWidth, 3.0f);
    // So does one whose size is within the limit but whose few bytes of
    // tile data could never hold it (a gigabyte of tiles from a 1 KB save),
    // with or without tiles of its own before.
    for (const char* data : {"'BwAAAAgAAAA='", "nil"}) {
        // 3 * 89103208 is 267309624 cells, just under the limit of 268435456, so the plain size
        // check lets it pass and the refusal has to come from weighing the size against mData. At
        // four bytes a tile it would take 1069238496 bytes.
        const std::string code = std::string("return { mWidth = 3, mHeight = 89103208, mData = ") + data + " }";
        for (bool before : {false, true}) {
            ASSERT_EQ(luaL_dostring(L, code.c_str()), 0);
            JBStrongPtr<RUDOGrid> small(new RUDOGrid());
            // Init sets the size without touching the tiles. OnResize then makes them match and
            // must come before SetTile, which ignores cells that have no tile behind them.
            if (before) small->Init(2, 2, 1, 1), small->OnResize(), small->SetTile(1, 1, 9);
            BeginCapture();
            small->SerializeIn(s, *d);
            EXPECT_NE(EndCapture().find("Stored grid size 3 x 89103208 refused: its tile data holds at most"),
                      std::string::npos)
                << data;
            lua_pop(L, 1);
            EXPECT_EQ(small->mWidth, before ? 2 : 0) << data;
            EXPECT_EQ(small->GetTileCount(), before ? 4u : 0u) << data;
            // The old contents must survive as well, so the refusal has to come before the tiles
            // are reallocated or cleared.
            if (before) EXPECT_EQ(small->GetTile(1, 1), 9u);
        }
    }
    // A large grid the engine saved (its empty tiles deflate near the
    // greatest ratio) reads back whole.
    ASSERT_EQ(Run("big = RUDOGrid.new() big:initRectGrid(2048, 2048) big:setTile(2048, 2048, 5)\n"
                  "local back = loadstring(RUDOSerializer.serializeToString({ big = big }))()\n"
                  "big2 = back.big local w, h = big2:getSize() assert(w == 2048 and h == 2048)\n"
                  "assert(big2:getTile(2048, 2048) == 5 and big2:getTile(1, 1) == 0)"),
              0);
    // That is 4194304 tiles, 16 MB before deflating. The bound drawn from the length of mData must
    // stay loose enough to let this case through.
    EXPECT_EQ(Global<RUDOGrid>("big2")->GetTileCount(), 2048u * 2048u);
}

// Rows are odd or even counted from 0, so Lua's row 2 is odd and moves right by half of the cell
// width 2, which is 1. Cell (2, 3) starts at ((2 - 1) * 2, (3 - 1) * 1) = (2, 2); the right bottom
// anchor adds a whole cell for (4, 3), the centre half a cell for (3, 2.5).
TEST_F(GridLuaTest, TilePointsShiftOddRowsOfStaggeredShapes) {
    ASSERT_EQ(Run("r = RUDOGridSpace.new() r:setSize(4, 4, 2, 1)\n"
                  "d = RUDOGridSpace.new() d:setSize(4, 4, 2, 1) d:setShape(RUDOGridSpace.DIAMOND_SHAPE)\n"
                  "local rx, ry = r:getTileLoc(1, 2) local dx, dy = d:getTileLoc(1, 2)\n"
                  "assert(dx == rx + 1 and dy == ry, 'odd row: half a cell right')\n"
                  "rx, ry = r:getTileLoc(1, 1) dx, dy = d:getTileLoc(1, 1)\n"
                  "assert(dx == rx and dy == ry, 'even row: no shift')\n"
                  "rx, ry = r:getTileLoc(2, 3, RUDOGridSpace.TILE_LEFT_TOP) assert(rx == 2 and ry == 2)\n"
                  "rx, ry = r:getTileLoc(2, 3, RUDOGridSpace.TILE_RIGHT_BOTTOM) assert(rx == 4 and ry == 3)\n"
                  "rx, ry = r:getTileLoc(2, 3, 99) assert(rx == 3 and ry == 2.5, 'anchors above 8: centre')\n"),
              0);
}

// Exact float comparison works here because the quarters and halves used are exact in binary.
// Coordinates in C++ start at 0, unlike those in the Lua tests.
TEST(GridSpaceEngine, PointsAndRectanglesByShape) {
    JBStrongPtr<GS> g(new GS());
    g->Init(10, 10, 2, 1);
    g->mXOff = 0.25f;
    g->mYOff = 0.5f;
    g->mTileWidth = 1.5f;
    g->mTileHeight = 0.5f;
    // Rect: the tile rectangle sits at the offsets; the cell point ignores them.
    JBMetaRect<float> t = g->GetTileRect(RUDOGridCoord(3, 2));
    // The left edge is 3 * 2 + 0.25 = 6.25 and the right adds the tile width 1.5; the top is 2 * 1
    // + 0.5 = 2.5 and the bottom adds the tile height 0.5.
    EXPECT_EQ(t.xMin, 6.25f);
    EXPECT_EQ(t.xMax, 7.75f);
    EXPECT_EQ(t.yMin, 2.5f);
    EXPECT_EQ(t.yMax, 3.0f);
    JBMetaVec2D<float> p = g->GetCellPoint(RUDOGridCoord(3, 2), GS::TILE_CENTER);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, 2.5f);
    JBMetaVec3D<float> p3 = g->GetTilePoint3D(RUDOGridCoord(3, 2), GS::TILE_LEFT_TOP, 4);
    EXPECT_EQ(p3.x, 6.25f);
    EXPECT_EQ(p3.z, 4.0f);
    JBMetaRect<float> f = g->GetFrame();
    EXPECT_EQ(f.xMax, 20.0f);
    EXPECT_EQ(f.yMin, 0.0f);
    // Staggered: the frame grows by half a cell on three sides, a range rect too.
    g->mShape = GS::HEX_SHAPE;
    f = g->GetFrame();
    EXPECT_EQ(f.xMax, 21.0f);
    EXPECT_EQ(f.yMin, -0.5f);
    EXPECT_EQ(f.yMax, 10.5f);
    JBMetaRect<float> r = g->GetCellRangeRect(RUDOGridCoord(1, 1), RUDOGridCoord(2, 3));
    EXPECT_EQ(r.xMin, 3.0f);  // row 1 shifted by 1
    EXPECT_EQ(r.xMax, 8.0f);  // row 3's cell 2 ends at 7, + half a cell
    // Rows 1 to 3 cover y from 1 to 4, and staggered cells reach half a cell height into the rows
    // next to them, hence 0.5 to 4.5.
    EXPECT_EQ(r.yMin, 0.5f);
    EXPECT_EQ(r.yMax, 4.5f);
    // Axial: rows advance by three quarters and shift left by half a cell.
    g->mShape = GS::AXIAL_HEX_SHAPE;
    p = g->GetTilePoint(RUDOGridCoord(2, 2), GS::TILE_LEFT_TOP);
    EXPECT_EQ(p.x, 4 + 0.25f - 2);
    EXPECT_EQ(p.y, 1.5f + 0.5f);
    f = g->GetFrame();
    // Row 9 is shifted left by nine half cells of 1, so the frame starts at -9. Nine row steps of
    // 0.75 plus one full cell height end it at 7.75.
    EXPECT_EQ(f.xMin, -9.0f);
    EXPECT_EQ(f.yMax, 10 - 2.25f);
}

// Both corners of the range are inclusive. Without repeat they are clamped to 0..9. With REPEAT_X
// the columns are neither clamped nor wrapped, so they run from -3 to 14, while the rows stay
// clamped.
TEST(GridSpaceEngine, CellRangeForRectClampsUnlessRepeating) {
    JBStrongPtr<GS> g(new GS());
    g->Init(10, 10, 1, 1);
    JBMetaRect<float> unitPad;
    // A pad of half a cell on each side is just the 1 x 1 cell, so it does not widen the range.
    // The pad of 1 further down does: cells 2 to 4 become 1 to 5.
    unitPad.Init(-0.5f, -0.5f, 0.5f, 0.5f);
    JBMetaRect<float> view;
    view.Init(-3, -3, 14, 12);
    RUDOGridCoord c0, c1;
    for (uint32_t shape : {GS::RECT_SHAPE, GS::OBLIQUE_SHAPE, GS::DIAMOND_SHAPE, GS::HEX_SHAPE, GS::AXIAL_HEX_SHAPE}) {
        g->mShape = shape;
        g->mRepeat = 0;
        g->GetCellRangeForRect(view, unitPad, c0, c1);
        EXPECT_EQ(c0, RUDOGridCoord(0, 0)) << shape;
        EXPECT_EQ(c1, RUDOGridCoord(9, 9)) << shape;
    }
    g->mShape = GS::RECT_SHAPE;
    g->mRepeat = GS::REPEAT_X;
    g->GetCellRangeForRect(view, unitPad, c0, c1);
    EXPECT_EQ(c0, RUDOGridCoord(-3, 0));
    EXPECT_EQ(c1, RUDOGridCoord(14, 9));
    // A rectangle given upside down is normalised; items twice the tile pull in a cell more.
    view.Init(4, 4, 2, 2);
    JBMetaRect<float> bigPad;
    bigPad.Init(-1, -1, 1, 1);
    g->mRepeat = 0;
    g->GetCellRangeForRect(view, bigPad, c0, c1);
    EXPECT_EQ(c0, RUDOGridCoord(1, 1));
    EXPECT_EQ(c1, RUDOGridCoord(5, 5));
    // Points far beyond any grid do not overflow.
    view.Init(-1e30f, -1e30f, 1e30f, 1e30f);
    // Both axes must repeat here, since clamping to 0..9 would hide an overflow. Converting 1e30
    // straight to int32_t is undefined in C++; the checks ask for far-out bounds of the right
    // sign, not exact ones.
    g->mRepeat = 3;
    g->GetCellRangeForRect(view, unitPad, c0, c1);
    EXPECT_LT(c0.x, -1000000);
    EXPECT_GT(c1.x, 1000000);
}

TEST(GridSpaceEngine, PointToCellExamples) {
    JBStrongPtr<GS> g(new GS());
    struct Case {
        uint32_t shape;
        float cw, ch, x, y;
        // The unknown shape 7 gives (0, 0), and huge points stop at plus or minus 0x3FFFFFFF,
        // about half of what int32_t can hold.
        int32_t cx, cy;
    } const cases[] = {
        {GS::RECT_SHAPE, 2, 3, -0.1f, 0, -1, 0},       {GS::RECT_SHAPE, 2, 3, 3.9f, 5.99f, 1, 1},
        {GS::RECT_SHAPE, 2, 3, 4, 6, 2, 2},            {GS::OBLIQUE_SHAPE, 1, 1, 0.2f, 0.7f, -1, 0},
        {GS::OBLIQUE_SHAPE, 1, 1, 0.7f, 0.2f, 0, 0},   {GS::OBLIQUE_SHAPE, 1, 1, 0.5f, 0.5f, 0, 0},
        {GS::DIAMOND_SHAPE, 1, 1, 0.5f, 0.5f, 0, 0},   {GS::DIAMOND_SHAPE, 1, 1, 0.05f, 0.1f, -1, -1},
        {GS::DIAMOND_SHAPE, 1, 1, 0.05f, 0.9f, -1, 1}, {GS::DIAMOND_SHAPE, 1, 1, 0.95f, 0.9f, 0, 1},
        {GS::DIAMOND_SHAPE, 1, 1, 0.55f, 1.1f, 0, 0},  {GS::HEX_SHAPE, 1, 1, 0.1f, 0.2f, -1, -1},
        {GS::HEX_SHAPE, 1, 1, 0.1f, 0.7f, -1, 1},      {GS::HEX_SHAPE, 1, 1, 0.5f, 0.5f, 0, 0},
        {GS::AXIAL_HEX_SHAPE, 1, 1, 0.5f, 0, 0, 0},    {GS::AXIAL_HEX_SHAPE, 1, 1, 1.5f, 0, 1, 0},
        {7, 1, 1, 5, 5, 0, 0},                         {GS::RECT_SHAPE, 1, 1, 1e38f, -1e38f, 0x3FFFFFFF, -0x3FFFFFFF},
    };
    for (const Case& c : cases) {
        // Setting the fields directly lets one grid serve the whole table. It never gets a size,
        // and the negative cells expected above show that LocToCoord does not wrap or clamp to the
        // grid.
        g->mShape = c.shape;
        g->mCellWidth = c.cw;
        g->mCellHeight = c.ch;
        EXPECT_EQ(g->LocToCoord(c.x, c.y), RUDOGridCoord(c.cx, c.cy)) << c.shape << " " << c.x << "," << c.y;
    }
}

TEST(GridSpaceEngine, PointToCellMatchesTheGeometry) {
    JBTEST_REQUIRE_PYTHON("fractions");
    const std::string script = jbtest::SourceRoot() + "/src/rudo-grid/tests/grid_cells.py";
    struct Case {
        const char* name;
        uint32_t shape;
        // The sizes stay text so that Python and std::stof parse the same digits; the values used
        // are powers of two, hence exact as floats.
        const char *w, *h;
    } const cases[] = {
        {"rect", GS::RECT_SHAPE, "2", "0.5"},     {"oblique", GS::OBLIQUE_SHAPE, "1", "2"},
        {"diamond", GS::DIAMOND_SHAPE, "4", "1"}, {"diamond", GS::DIAMOND_SHAPE, "1", "1"},
        {"hex", GS::HEX_SHAPE, "1", "1"},         {"hex", GS::HEX_SHAPE, "2", "0.25"},
        {"axial", GS::AXIAL_HEX_SHAPE, "1", "1"}, {"axial", GS::AXIAL_HEX_SHAPE, "2", "4"},
    };
    JBStrongPtr<GS> g(new GS());
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(jbtest::RunPython(script, {c.name, c.w, c.h, "7", "3000"}, &out), 0) << out;
        g->mShape = c.shape;
        g->mCellWidth = std::stof(c.w);
        g->mCellHeight = std::stof(c.h);
        std::istringstream lines(out);
        std::string line;
        int checked = 0, wrong = 0;
        // Each line holds a point followed by the cells accepted for it, and matching one of them
        // is enough. A line without a cell leaves ok false and counts as wrong.
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            float x, y;
            in >> x >> y;
            const RUDOGridCoord got = g->LocToCoord(x, y);
            bool ok = false;
            int32_t ex, ey;
            while (in >> ex >> ey) ok = ok || got == RUDOGridCoord(ex, ey);
            ++checked;
            // The count goes up for each mismatch because ++wrong runs before the comparison; just
            // the message stops after five.
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << c.name << " " << c.w << "x" << c.h << ": (" << x << ", " << y << ") gave (" << got.x
                              << ", " << got.y << "), want " << line;
        }
        // Without this count, empty or cut-off script output would pass with little or nothing
        // compared.
        EXPECT_EQ(checked, 4500) << c.name;
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

}  // namespace
