// The grid props: the grid prop base's script face and saved field, the
// visible cell range, and what the graphics grid prop draws per cell (the
// model-to-world matrix each tile is drawn with, read where the deck draws,
// for the flips, the quarter turn, hidden and empty cells and fancy-grid
// colours), its per-cell sort results and its model bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-grid/RUDOFancyGrid.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOGraphicsGridProp.h"
#include "rudo-scene/RUDOPartitionResult.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

// What one deck draw saw: the item, where the item's (0, 0), (0.5, 0) and
// (0, 0.5) land in the world, and the pen colour.
struct GridDrawn {
    // Zero-based deck item, one below the tile value that named it: tile 3 draws item 2.
    uint32_t item;
    JBMetaVec3D<float> centre, xEnd, yEnd;
    JBColorVec pen;
};

// A deck of items spanning -0.5..0.5 that records each draw and counts its
// draw batches.
class GridProbeDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(GridProbeDeck)
    GridProbeDeck() { JB_RTTI_INIT(RUDODeck); }
    void BeginDrawBatch() override { ++batches; }
    // The matrix has to be read during the call, because the prop sets a new one for each cell;
    // after the draw only the last would be left.
    void Draw(uint32_t index) override {
        RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
        const JBMatrix4x4& m = state.GetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
        auto at = [&m](float x, float y) {
            // Points are taken at z = 0, so column 2 drops out; column 3 is the translation. For a
            // 2 x 3 cell at the origin, (0.5, 0) gives 0.5 * 2 + 1 = 2 in x.
            return JBMetaVec3D<float>{m.At(0, 0) * x + m.At(0, 1) * y + m.At(0, 3),
                                      m.At(1, 0) * x + m.At(1, 1) * y + m.At(1, 3),
                                      m.At(2, 0) * x + m.At(2, 1) * y + m.At(2, 3)};
        };
        drawn.push_back({index, at(0, 0), at(0.5f, 0), at(0, 0.5f), state.mState.mPenColor});
    }
    JBBounds GetBounds() override { return GetBounds(0u); }
    JBBounds GetBounds(uint32_t) override {
        JBBounds b;
        // Each item is one unit wide and centred on its origin, so (0.5, 0) and (0, 0.5) are the
        // midpoints of two edges and land on the cell's border when the tile fills the cell.
        b.Init(JBBox{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
        return b;
    }
    // Grows over successive draws; a test that draws more than once clears it in between.
    std::vector<GridDrawn> drawn;
    int batches = 0;
};

// Sets up a prop that already has a deck and a grid, plus the camera view that decides which cells
// are visible. Only the prop, camera and viewport are retained here. The deck and grid pointers
// rest on the prop's hold, so after a test replaces the prop's grid the old `grid` pointer must
// not be used.
class GridPropTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORenderMgr::Affirm();
        gfx = RUDOGfxMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOTransform, RUDOGridSpace, RUDOGrid, RUDOGraphicsGridProp, GridProbeDeck>();
        // A 160 x 100 world-unit view around the origin.
        viewport = new RUDOViewport;
        viewport->Retain();
        viewport->xMin = 0;
        viewport->yMin = 0;
        viewport->xMax = 320;
        viewport->yMax = 200;
        // The 320 x 200 rectangle is the window; this scale sets the world extent, so the view
        // covers -80..80 across and -50..50 up.
        viewport->SetScale(160, 100);
        camera = new RUDOCamera;
        camera->Retain();
        // The camera is brought up to date before the view and projection are set from it below.
        camera->ScheduleUpdate();
        camera->ProcessUpdate();
        RUDOGfxState& state = gfx->GetGfxState();
        state.SetViewRect(viewport->GetRect());
        state.SetViewProj(viewport, camera, nullptr, JBMetaVec3D<float>{1, 1, 1});

        prop = new RUDOGraphicsGridProp;
        prop->Retain();
        deck = new GridProbeDeck;
        grid = new RUDOGrid;
        prop->SetDeck(deck);
        prop->SetGrid(grid);
    }
    void TearDown() override {
        prop->Release();
        camera->Release();
        viewport->Release();
        RudoLuaTest::TearDown();
    }
    // A w x h grid of cells cw x ch, all tiles `value`.
    void Grid(int32_t w, int32_t h, float cw, float ch, uint32_t value) {
        // The size has to be set before Fill, which writes the cells that exist by then. Tests
        // call this again to start over with a new size and value.
        grid->Init(w, h, cw, ch);
        grid->OnResize();
        grid->Fill(value);
    }
    RUDOGfxMgr* gfx = nullptr;
    RUDOViewport* viewport = nullptr;
    RUDOCamera* camera = nullptr;
    RUDOGraphicsGridProp* prop = nullptr;
    GridProbeDeck* deck = nullptr;
    RUDOGrid* grid = nullptr;
};

// Expects z = 0 throughout, since every grid here lies in that plane; the tolerance absorbs float
// rounding in the matrix product.
void GridExpectVec(const JBMetaVec3D<float>& got, float x, float y, const std::string& what) {
    EXPECT_NEAR(got.x, x, 1e-5) << what;
    EXPECT_NEAR(got.y, y, 1e-5) << what;
    EXPECT_NEAR(got.z, 0.0f, 1e-5) << what;
}

}  // namespace

// Adds no script methods of its own; the script test only needs an object that is not a grid.
RUDO_LUA_FACE(GridProbeDeck) {}

TEST_F(GridPropTest, ScriptFaceGridAndGridScale) {
    // select('#') counts returned values, so 0 means getGrid returns nothing at all without a
    // grid, rather than nil. Passing nil, no argument or a number to setGrid leaves the current
    // grid in place.
    ASSERT_EQ(Run("p = RUDOGraphicsGridProp.new() g = RUDOGrid.new() d = GridProbeDeck.new()\n"
                  "n0 = select('#', p:getGrid())\n"
                  "p:setGrid(g) p:setGrid(nil) p:setGrid() p:setGrid(5) keep1 = p:getGrid() == g\n"
                  "p:setGrid(d) keep2 = p:getGrid() == g"),
              0);
    EXPECT_EQ(Number("return n0"), 0);
    EXPECT_TRUE(Bool("return keep1"));
    EXPECT_TRUE(Bool("return keep2"));  // a deck is no grid: reported, the grid stays
    lua_getglobal(L, "p");
    RUDOGraphicsGridProp* p = RUDOLuaState(L).GetLuaObject<RUDOGraphicsGridProp>(-1, false);
    // The native pointer stays usable after the pop because the global p still refers to the
    // userdata.
    lua_pop(L, 1);
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* call;
        float x, y;
    } cases[] = {{"p:setGridScale(3, 4)", 3, 4}, {"p:setGridScale()", 1, 1}, {"p:setGridScale(2)", 2, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.call), 0) << c.call;
        EXPECT_EQ(p->mGridScale.x, c.x) << c.call;
        EXPECT_EQ(p->mGridScale.y, c.y) << c.call;
    }
    // The methods come after the deck's and before the graphics prop's.
    EXPECT_TRUE(
        Bool("return type(p.getDeck) == 'function' and type(p.setGridScale) == 'function' and "
             "type(p.setVisible) == 'function'"));
}

TEST_F(GridPropTest, SavedGridIdAndUnknownIdsReadBackWithoutAGrid) {
    RUDOLuaState s(L);
    JBStrongPtr<RUDOGraphicsGridProp> bare(new RUDOGraphicsGridProp());
    JBStrongPtr<RUDOSerializer> out(new RUDOSerializer());
    lua_newtable(L);
    bare->SerializeGridOut(s, *out);
    lua_getfield(L, -1, "mGrid");
    EXPECT_TRUE(lua_isnumber(L, -1));
    EXPECT_EQ(lua_tonumber(L, -1), 0);
    // Drops both the field's value and the table it was read from.
    lua_pop(L, 2);

    // Zero, an id that names no grid and a missing field all have to end the same way, with no
    // grid on the prop.
    for (const char* table : {"return { mGrid = 0 }", "return { mGrid = 99 }", "return {}"}) {
        ASSERT_EQ(luaL_dostring(L, table), 0);
        JBStrongPtr<RUDODeserializer> in(new RUDODeserializer());
        prop->SerializeGridIn(s, *in);
        EXPECT_EQ(prop->GetGrid(), nullptr) << table;
        lua_pop(L, 1);
        // Gives the prop a grid again, so that the next pass shows the read clearing one and does
        // not just find the prop already without. The member is reassigned to keep it off the
        // replaced grid.
        prop->SetGrid(grid = new RUDOGrid);
    }
}

TEST_F(GridPropTest, VisibleRangeIsClampedAndStaysPresetOffThePlane) {
    // The grid covers 0..10 on both axes, well inside the view, so the range is cut to the cells
    // that exist, 0..9.
    Grid(10, 10, 1, 1, 1);
    RUDOGridCoord c0, c1;
    prop->GetGridRangeInView(prop->GetWorldToLocalMtx(), c0, c1);
    EXPECT_EQ(c0, RUDOGridCoord(0, 0));
    EXPECT_EQ(c1, RUDOGridCoord(9, 9));

    // The whole view volume moved far along z: no edge crosses z = 0.
    JBMetaAffine3D<float> away;
    away.Ident();
    away.At(2, 3) = 1e6f;
    RUDOGridCoord d0, d1;
    prop->GetGridRangeInView(away, d0, d1);
    // A clamped range would lie within 0..9, so -1 at both ends shows that no range was computed.
    EXPECT_EQ(d0, RUDOGridCoord(-1, -1));
    EXPECT_EQ(d1, RUDOGridCoord(-1, -1));

    // A repeating grid is not clamped: the view spans -80..80 across.
    grid->mRepeat = RUDOGridSpace::REPEAT_X;
    prop->GetGridRangeInView(prop->GetWorldToLocalMtx(), c0, c1);
    // With cells one unit wide the range reaches about column -80 to 80; the limit of 70 leaves
    // room at the edges. Rows do not repeat, so they are still clamped to 0..9.
    EXPECT_LT(c0.x, -70);
    EXPECT_GT(c1.x, 70);
    EXPECT_EQ(c0.y, 0);
    EXPECT_EQ(c1.y, 9);
}

// The turn is applied before the flips, and the cell size last. With turn and x flip, the y
// half-axis turns to -x, the flip makes it +x, and half of width 2 puts it at (2, 1.5). Scaling
// last keeps a turned item filling the 2 x 3 cell: its x half-axis becomes 1.5 long, ending at (1,
// 3).
TEST_F(GridPropTest, TileFlagsShapeWhatEachCellDraws) {
    // One 2 x 3 cell: its centre is (1, 1.5); an item's x half-axis is 1
    // wide, its y half-axis 1.5 high before the flags.
    struct Case {
        const char* what;
        uint32_t tile;
        bool drawn;
        uint32_t item;
        // Not read for cases that draw nothing.
        float xEnd[2], yEnd[2];
    } cases[] = {
        {"plain", 0x00000001u, true, 0, {2, 1.5f}, {1, 3}},
        {"item 3", 0x00000003u, true, 2, {2, 1.5f}, {1, 3}},
        {"x flip mirrors about the centre", 0x20000001u, true, 0, {0, 1.5f}, {1, 3}},
        {"y flip", 0x40000001u, true, 0, {2, 1.5f}, {1, 0}},
        {"both flips", 0x60000001u, true, 0, {0, 1.5f}, {1, 0}},
        {"quarter turn: x axis onto y axis", 0x10000001u, true, 0, {1, 3}, {0, 1.5f}},
        {"turn with x flip", 0x30000001u, true, 0, {1, 3}, {2, 1.5f}},
        {"XY flip carries the turn", 0x70000001u, true, 0, {1, 0}, {2, 1.5f}},
        {"empty", 0x00000000u, false, 0, {}, {}},
        {"hidden", 0x80000001u, false, 0, {}, {}},
        {"hidden and flipped", 0xE0000002u, false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        Grid(1, 1, 2, 3, c.tile);
        deck->drawn.clear();
        deck->batches = 0;
        // -1 asks for the whole prop; a cell address asks for that one cell.
        prop->Draw(-1);
        // The batch is begun once even when no cell in it draws.
        EXPECT_EQ(deck->batches, 1) << c.what;
        // Has to stop the test on a mismatch, since drawn[0] is read next.
        ASSERT_EQ(deck->drawn.size(), c.drawn ? 1u : 0u) << c.what;
        if (!c.drawn) continue;
        const GridDrawn& d = deck->drawn[0];
        EXPECT_EQ(d.item, c.item) << c.what;
        GridExpectVec(d.centre, 1, 1.5f, c.what);
        GridExpectVec(d.xEnd, c.xEnd[0], c.xEnd[1], c.what);
        GridExpectVec(d.yEnd, c.yEnd[0], c.yEnd[1], c.what);
    }
}

TEST_F(GridPropTest, PropStateRangesAndSubPrimitivesLimitWhatIsDrawn) {
    Grid(3, 2, 1, 1, 1);
    // Gives one cell an item of its own (tile 5, item 4), so that the single-cell draw below can
    // be told from its neighbours.
    grid->SetTile(2, 1, 5);
    prop->Draw(-1);
    EXPECT_EQ(deck->drawn.size(), 6u);

    deck->drawn.clear();
    prop->Draw(grid->GetCellAddr(2, 1));  // one cell, the one the address names
    ASSERT_EQ(deck->drawn.size(), 1u);
    EXPECT_EQ(deck->drawn[0].item, 4u);
    GridExpectVec(deck->drawn[0].centre, 2.5f, 1.5f, "cell (2, 1)");

    deck->drawn.clear();
    // The columns 0..2 are valid, but rows 1..0 are reversed; the range counts as empty and its
    // ends are not swapped.
    prop->DrawGridRange(RUDOGridCoord(0, 1), RUDOGridCoord(2, 0));  // last row below the first
    EXPECT_TRUE(deck->drawn.empty());

    struct Case {
        float r, g, b, a;
        // Black with an alpha of 0.01 still draws all six tiles, so it is not the black that stops
        // the first case, where all four components are zero.
        size_t drawn;
    } colours[] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0.01f, 6}, {1, 1, 1, 1, 6}};
    for (const Case& c : colours) {
        deck->drawn.clear();
        prop->mColor.Set(c.r, c.g, c.b, c.a);
        prop->Draw(-1);
        EXPECT_EQ(deck->drawn.size(), c.drawn) << c.a;
    }

    deck->drawn.clear();
    // The colour is still opaque white from the last case, so only the visibility can stop this
    // draw. The update is run before drawing so that the change has been processed.
    prop->SetVisible(false);
    prop->ScheduleUpdate();
    prop->ProcessUpdate();
    prop->Draw(-1);
    EXPECT_TRUE(deck->drawn.empty());
}

TEST_F(GridPropTest, FancyGridCellColoursModulateThePropColour) {
    RUDOFancyGrid* fancy = new RUDOFancyGrid;
    prop->SetGrid(fancy);
    fancy->Init(2, 1, 1, 1);
    fancy->OnResize();
    fancy->Fill(1);
    fancy->SetColorValue(0, 0xFF0000FFu);  // rgba 32-bit: red lowest, alpha highest
    fancy->SetColorValue(1, 0x80FFFFFFu);
    // Only red is halved; the other components are 1 and let the cell's own values through
    // unchanged.
    prop->mColor.Set(0.5f, 1, 1, 1);
    prop->Draw(-1);
    ASSERT_EQ(deck->drawn.size(), 2u);
    // The expected colours are read back from the grid, so this checks the product of prop and
    // cell colour and not how the grid unpacks its 32-bit values.
    const JBColorVec c0 = fancy->GetCellColor(0), c1 = fancy->GetCellColor(1);
    EXPECT_NEAR(deck->drawn[0].pen.mR, 0.5f * c0.mR, 1e-6);
    EXPECT_NEAR(deck->drawn[0].pen.mG, c0.mG, 1e-6);
    EXPECT_NEAR(deck->drawn[1].pen.mR, 0.5f * c1.mR, 1e-6);
    EXPECT_NEAR(deck->drawn[1].pen.mA, c1.mA, 1e-6);
    EXPECT_NE(c0.mG, c1.mG);  // the fixture tells the two cells apart
}

TEST_F(GridPropTest, ExpandedForSortEachVisibleCellIsAResultThatDrawsItself) {
    Grid(3, 2, 1, 1, 1);
    grid->SetTile(1, 0, 0);
    grid->SetTile(2, 0, RUDOGrid::TILE_HIDE | 1u);
    RUDOPartitionResultBuffer buffer;
    prop->AddToSortBuffer(buffer, 0);
    EXPECT_EQ(buffer.GetCount(), 1u);  // not expanded: one result for the prop
    // The same bits as -1, the value that makes Draw take the whole prop, so a result's id can be
    // passed straight to Draw.
    EXPECT_EQ(buffer.GetResults()[0].mSubPrimID, 0xFFFFFFFFu);

    buffer.Reset();
    prop->mFlags |= RUDOPartitionHull::FLAGS_EXPAND_FOR_SORT;
    prop->AddToSortBuffer(buffer, 0);
    // Six cells less (1, 0) and (2, 0), listed by row and then column.
    const std::vector<RUDOGridCoord> want = {{0, 0}, {0, 1}, {1, 1}, {2, 1}};
    ASSERT_EQ(buffer.GetCount(), 4u);  // the empty and the hidden cell make none
    std::vector<RUDOGridCoord> got;
    for (uint32_t i = 0; i < buffer.GetCount(); ++i) {
        const RUDOPartitionResult& r = buffer.GetResults()[i];
        const RUDOGridCoord c = grid->CellAddrToCoord(static_cast<int32_t>(r.mSubPrimID));
        got.push_back(c);
        // The prop is not moved from the origin, so a cell's centre in the world is its coordinate
        // plus a half.
        GridExpectVec(r.mLoc, c.x + 0.5f, c.y + 0.5f, "result location");
        deck->drawn.clear();
        prop->Draw(static_cast<int32_t>(r.mSubPrimID));
        ASSERT_EQ(deck->drawn.size(), 1u);
        GridExpectVec(deck->drawn[0].centre, c.x + 0.5f, c.y + 0.5f, "drawn cell");
    }
    // The buffer's order is not under test, so the cells are sorted before comparing.
    std::sort(got.begin(), got.end(),
              [](RUDOGridCoord a, RUDOGridCoord b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    EXPECT_EQ(got, want);
}

TEST_F(GridPropTest, RepeatingGridResultsCarryTheWrappedAddressAtTheUnwrappedCentre) {
    Grid(2, 1, 1, 1, 1);
    grid->mRepeat = RUDOGridSpace::REPEAT_X;
    grid->SetTile(1, 0, 2);
    prop->mFlags |= RUDOPartitionHull::FLAGS_EXPAND_FOR_SORT;
    RUDOPartitionResultBuffer buffer;
    prop->AddToSortBuffer(buffer, 0);
    // Guards against the check for column 5 being skipped because no result lies there.
    bool sawOutside = false;
    for (uint32_t i = 0; i < buffer.GetCount(); ++i) {
        const RUDOPartitionResult& r = buffer.GetResults()[i];
        // floor, not a cast, so that a centre at -0.5 gives column -1 and not 0.
        const int32_t column = static_cast<int32_t>(std::floor(r.mLoc.x));
        // The % operator keeps the sign of its left side, hence the + 2: column -1 gives (-1 + 2)
        // % 2 = 1, and column 5 gives 1 as well.
        EXPECT_EQ(r.mSubPrimID, static_cast<uint32_t>(((column % 2) + 2) % 2)) << column;
        if (column == 5) {
            sawOutside = true;
            deck->drawn.clear();
            prop->Draw(static_cast<int32_t>(r.mSubPrimID));
            ASSERT_EQ(deck->drawn.size(), 1u);
            EXPECT_EQ(deck->drawn[0].item, 1u);
            // The address holds only the wrapped cell, so drawing by it gives 1.5 although the
            // result was located at 5.5.
            GridExpectVec(deck->drawn[0].centre, 1.5f, 0.5f, "wrapped cell drawn at its base position");
        }
    }
    EXPECT_TRUE(sawOutside);
}

TEST_F(GridPropTest, ModelBoundsByGridAndRepeat) {
    JBStrongPtr<RUDOGraphicsGridProp> bare(new RUDOGraphicsGridProp());
    // Without a grid there is no extent to report.
    EXPECT_EQ(bare->GetModelBounds().mStatus, JBBounds::BOUNDS_EMPTY);
    Grid(4, 3, 2, 1, 1);
    JBBounds b = prop->GetModelBounds();
    EXPECT_EQ(b.mStatus, JBBounds::BOUNDS_OK);
    EXPECT_EQ(b.mBox.mMin.x, 0);
    // Four columns of width 2; three rows of height 1 give the 3 below.
    EXPECT_EQ(b.mBox.mMax.x, 8);
    EXPECT_EQ(b.mBox.mMax.y, 3);
    EXPECT_EQ(b.mBox.mMax.z, 0);
    grid->mRepeat = RUDOGridSpace::REPEAT_Y;
    // Repeating along one axis is enough to make the bounds global, whatever the size on the
    // other.
    EXPECT_EQ(prop->GetModelBounds().mStatus, JBBounds::BOUNDS_GLOBAL);
}
