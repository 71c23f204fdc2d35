// The decks that lay out many quads from one texture rectangle: the tiled
// quad deck (copies by the prop's scale, the last cut), the quad grid deck
// (one quad per non-zero cell with its share of the texture) and the
// extended stretch patch (stretching spans that tile their piece).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "DeckPrimsSupport.h"
#include "rudo-deck/RUDOStretchPatchEx.h"
#include "rudo-deck/RUDOTiledQuadDeck.h"
#include "rudo-grid/RUDOGrid.h"

using namespace decktest;

namespace {

// A quad as its rectangle (x0, y0, x1, y1) and its UV rectangle, read from
// corners 3 (x0, y0) and 1 (x1, y1).
using QuadRects = std::vector<std::array<float, 8>>;

// The quads of all primitives go into one flat list in draw order, so a test need not know how a
// deck splits its quads between primitives. A group of fewer than four vertices at the end of a
// primitive is left out instead of being read past the end. Colours and indices are dropped here,
// so a test that cares about them looks at the primitives itself.
QuadRects QuadsOf(const std::vector<Prim<Vertex>>& prims) {
    QuadRects out;
    for (const Prim<Vertex>& p : prims)
        for (size_t i = 0; i + 3 < p.vertices.size(); i += 4) {
            const Vertex &lo = p.vertices[i + 3], &hi = p.vertices[i + 1];
            out.push_back({lo.x, lo.y, hi.x, hi.y, lo.u, lo.v, hi.u, hi.v});
        }
    return out;
}

// The count is compared first because the loop indexes "want" by the size of "got". A failed
// ASSERT leaves only this helper, so a caller that loops over cases goes on with the next one. The
// tolerance is for shares such as 1/3, which have no exact float.
void ExpectQuads(const QuadRects& got, const QuadRects& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t q = 0; q < got.size(); ++q)
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(got[q][k], want[q][k], 1e-5) << "quad " << q << " value " << k;
}

// The batch made here is not attached to a deck by the fixture. A test that wants to see which
// materials were asked for passes it to SetParentMaterialBatch first and then compares the whole
// "asked" list, since nothing here empties it between draws.
class QuadDecksTest : public DeckPrimsTest {
protected:
    void SetUp() override {
        DeckPrimsTest::SetUp();
        RUDORegisterLuaClasses<RUDOGridSpace, RUDOGrid, RUDOTiledQuadDeck, RUDOQuadGridDeck, RUDOStretchPatchEx>();
        batchObject = new DeckCountingBatch();
        // The fixture's own reference keeps the counting batch readable whatever a deck does with
        // its reference. The Release in TearDown balances it.
        batchObject->Retain();
    }
    void TearDown() override {
        batchObject->Release();
        DeckPrimsTest::TearDown();
    }
    // The scale has to be set before Draw, because these decks work out their number of tiles from
    // the scale in force at that moment.
    QuadRects Drawn(RUDODeck* deck, uint32_t index, float sx, float sy) {
        Scale(sx, sy);
        deck->Draw(index);
        return QuadsOf(Prims<Vertex>());
    }
    DeckCountingBatch* batchObject = nullptr;
};

}  // namespace

TEST_F(QuadDecksTest, TiledQuadsFollowThePropScale) {
    struct Case {
        const char* name;
        const char* rect;
        float sx, sy;
        QuadRects want;
    };
    // The tile keeps its own size and the scale only changes how much room there is. At 2.5 the
    // third column is half a tile, so its U stops at 0.5 + 0.5 x 0.25 = 0.625. The rectangle (1,
    // 1, 2, 2) at scale 2 has its corner moved to 1 x 2 = 2 and room for 2 tiles each way, listed
    // column by column. In the last case 3.0e7 is above 2^24, where adding 1 to a float can leave
    // it unchanged, so a loop counting in floats might not end.
    const Case cases[] = {
        {"scale (2.5, 1): two whole columns and a half",
         "d:setRect(0, 0, 1, 1)",
         2.5f,
         1.0f,
         {{0, 0, 1, 1, 0.5f, 0.25f, 0.75f, 0.75f},
          {1, 0, 2, 1, 0.5f, 0.25f, 0.75f, 0.75f},
          {2, 0, 2.5f, 1, 0.5f, 0.25f, 0.625f, 0.75f}}},
        {"rect (1, 1, 2, 2) at scale 2 starts at (2, 2)",
         "d:setRect(1, 1, 2, 2)",
         2.0f,
         2.0f,
         {{2, 2, 3, 3, 0.5f, 0.25f, 0.75f, 0.75f},
          {2, 3, 3, 4, 0.5f, 0.25f, 0.75f, 0.75f},
          {3, 2, 4, 3, 0.5f, 0.25f, 0.75f, 0.75f},
          {3, 3, 4, 4, 0.5f, 0.25f, 0.75f, 0.75f}}},
        {"scale 0.5: one tile cut to half",
         "d:setRect(0, 0, 4, 2)",
         0.5f,
         0.5f,
         {{0, 0, 2, 1, 0.5f, 0.25f, 0.625f, 0.5f}}},
        {"a scale past what float counters step: nothing", "d:setRect(0, 0, 1, 1)", 3.0e7f, 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes a new deck, so no rectangle is left over from the case before. The two
        // calls are joined without a separator, which Lua accepts between statements.
        ASSERT_EQ(Run((std::string("d = RUDOTiledQuadDeck.new() d:setUVRect(0.5, 0.25, 0.75, 0.75)") + c.rect).c_str()),
                  0);
        RUDOTiledQuadDeck* d = Global<RUDOTiledQuadDeck>("d");
        ExpectQuads(Drawn(d, 0, c.sx, c.sy), c.want);
    }
}

// The depth alone would also match for a deck that pushes no material at all, so the list of asked
// indices shows that each draw really looked one up, by its own item index.
TEST_F(QuadDecksTest, TiledQuadDrawsLeaveTheMaterialStackAsTheyFoundIt) {
    ASSERT_EQ(Run("d = RUDOTiledQuadDeck.new()"), 0);
    RUDOTiledQuadDeck* d = Global<RUDOTiledQuadDeck>("d");
    d->SetParentMaterialBatch(batchObject);
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    const auto depth = materials->GetDepth();
    d->Draw(3);
    d->Draw(4);
    EXPECT_EQ(materials->GetDepth(), depth);
    EXPECT_EQ(batchObject->asked, (std::vector<uint32_t>{3, 4}));
}

TEST_F(QuadDecksTest, QuadGridCellsWithTilesGetTheirShareOfTheTexture) {
    ASSERT_EQ(Run("grid = RUDOGrid.new() grid:initRectGrid(4, 3, 10, 10) d = RUDOQuadGridDeck.new() d:setGrid(grid)"),
              0);
    RUDOGrid* grid = Global<RUDOGrid>("grid");
    RUDOQuadGridDeck* d = Global<RUDOQuadGridDeck>("d");
    d->SetParentMaterialBatch(batchObject);
    // SetTile counts from 0, so this is the third column of the second row.
    grid->SetTile(2, 1, 0x20000000u);  // a flag bit alone still counts as not 0
    state->SetPenColor(0.0f, 0.0f, 1.0f, 1.0f);
    Scale(1, 1);
    d->Draw(9);
    std::vector<Prim<Vertex>> prims = Prims<Vertex>();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].indices, (std::vector<uint16_t>{0, 3, 2, 0, 2, 1}));
    EXPECT_EQ(prims[0].vertices[0].rgba, 0xFFFF0000u);
    // Column 2 of 4 and row 1 of 3, with cells of 10 x 10: x runs from 20 to 30 and U from 2/4 to
    // 3/4, y from 10 to 20 and V from 1/3 to 2/3.
    ExpectQuads(QuadsOf(prims), {{20, 10, 30, 20, 0.5f, 1 / 3.0f, 0.75f, 2 / 3.0f}});
    EXPECT_EQ(batchObject->asked, std::vector<uint32_t>{0});  // always material 0
    // Every cell set: twelve quads, row by row.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) grid->SetTile(x, y, 1);
    d->Draw(0);
    QuadRects all = QuadsOf(Prims<Vertex>());
    ASSERT_EQ(all.size(), 12u);
    // Quad 5 is row 1, column 1, as 5 = 1 x 4 + 1, so its low corner is (10, 10). Column by column
    // order would put (10, 20) here.
    EXPECT_FLOAT_EQ(all[5][0], 10.0f);
    EXPECT_FLOAT_EQ(all[5][1], 10.0f);
}

TEST_F(QuadDecksTest, QuadGridBoundsAndTheGridItHolds) {
    ASSERT_EQ(Run("d = RUDOQuadGridDeck.new()"), 0);
    // select('#') counts the returned values, which tells "returns nothing" apart from "returns
    // nil".
    EXPECT_EQ(Number("return select('#', d:getGrid())"), 0.0);
    EXPECT_EQ(String("return table.concat({d:getBounds(1)}, ' ')"), "0 0 0 0 0 0");
    Global<RUDOQuadGridDeck>("d")->Draw(0);  // no grid: nothing
    EXPECT_TRUE(Prims<Vertex>().empty());
    ASSERT_EQ(Run("grid = RUDOGrid.new() grid:initRectGrid(4, 3, 10, -10) d:setGrid(grid) d:setGrid(nil)"
                  "d:setGrid(RUDOTiledQuadDeck.new())"),
              0);
    EXPECT_EQ(Number("return d:getGrid() == grid and 1 or 0"), 1.0);  // nil and a bad cast keep it
    // Three rows of height -10 reach down to -30, and the box still lists its lower y first:
    // minimum x, y, z and then maximum x, y, z.
    EXPECT_EQ(String("return table.concat({d:getBounds(1)}, ' ')"), "0 -30 0 40 0 0");
    EXPECT_EQ(String("return table.concat({d:getBounds()}, ' ')"), "0 -30 0 40 0 0");
    // The grid is laid out anew without another setGrid, so the bounds that follow must come from
    // the grid as it is now and not from a copy of its old size.
    ASSERT_EQ(Run("grid:initRectGrid(4, 3, 10, 10)"), 0);
    EXPECT_EQ(String("return table.concat({d:getBounds(1)}, ' ')"), "0 0 0 40 30 0");
    // A grid resized to nothing draws nothing.
    ASSERT_EQ(Run("grid:initRectGrid(0, 3, 10, 10)"), 0);
    Global<RUDOQuadGridDeck>("d")->Draw(0);
    EXPECT_TRUE(Prims<Vertex>().empty());
}

// --- extended stretch patch ----------------------------------------------------

TEST_F(QuadDecksTest, StretchPatchExTilesItsStretchingSpans) {
    // The arguments after a span's index are its percent, whether it stretches and whether it
    // tiles. Fixed spans keep their size and the stretching ones share what is left: 40 wide at
    // scale 2 gives 80, less two borders of 10 leaves 60, which is three tiles of the middle's own
    // 20. V runs from 1 down to 0, so a row cut to half ends at 0.5. A tile of percent 0 has no
    // width to step by, and its neighbour takes the full 20.
    struct Case {
        const char* name;
        const char* spans;
        float sx, sy;
        QuadRects want;
    };
    // Rect (0, 0, 10, 10) unless a case sets another; one fixed row of percent 1.
    const Case cases[] = {
        {"a tiling column at 2.5: three tiles, the last cut",
         "p:setColumn(1, 1, true, true)",
         2.5f,
         1.0f,
         {{0, 0, 10, 10, 0, 1, 1, 0}, {10, 0, 20, 10, 0, 1, 1, 0}, {20, 0, 25, 10, 0, 1, 0.5f, 0}}},
        {"without its tile flag: one stretched quad",
         "p:setColumn(1, 1, true, false)",
         2.5f,
         1.0f,
         {{0, 0, 25, 10, 0, 1, 1, 0}}},
        {"shrinking never tiles", "p:setColumn(1, 1, true, true)", 0.5f, 1.0f, {{0, 0, 5, 10, 0, 1, 1, 0}}},
        {"unscaled: one full tile", "p:setColumn(1, 1, true, true)", 1.0f, 1.0f, {{0, 0, 10, 10, 0, 1, 1, 0}}},
        {"borders kept, the middle three tiles of 20",
         "p:setRect(0, 0, 40, 10) p:reserveColumns(3) p:setColumn(1, 0.25, false) p:setColumn(2, 0.5, true, true)"
         "p:setColumn(3, 0.25, false)",
         2.0f,
         1.0f,
         {{0, 0, 10, 10, 0, 1, 0.25f, 0},
          {10, 0, 30, 10, 0.25f, 1, 0.75f, 0},
          {30, 0, 50, 10, 0.25f, 1, 0.75f, 0},
          {50, 0, 70, 10, 0.25f, 1, 0.75f, 0},
          {70, 0, 80, 10, 0.75f, 1, 1, 0}}},
        {"both directions tile: columns outside, rows inside",
         "p:setColumn(1, 1, true, true) p:setRow(1, 1, true, true)",
         1.5f,
         2.0f,
         {{0, 0, 10, 10, 0, 1, 1, 0},
          {0, 10, 10, 20, 0, 1, 1, 0},
          {10, 0, 15, 10, 0, 1, 0.5f, 0},
          {10, 10, 15, 20, 0, 1, 0.5f, 0}}},
        {"only the row tiles",
         "p:setColumn(1, 1, false) p:setRow(1, 1, true, true)",
         1.0f,
         1.5f,
         {{0, 0, 10, 10, 0, 1, 1, 0}, {0, 10, 10, 15, 0, 1, 1, 0.5f}}},
        {"a tiling span of percent 0 draws nothing",
         "p:reserveColumns(2) p:setColumn(1, 0, true, true) p:setColumn(2, 1, true, false)",
         2.0f,
         1.0f,
         {{0, 0, 20, 10, 0, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run("p = RUDOStretchPatchEx.new() p:setRect(0, 0, 10, 10) p:reserveColumns(1) p:reserveRows(1)"
                      "p:setRow(1, 1, false)"),
                  0);
        // The case's script runs after the common set-up, so it can replace the rectangle, reserve
        // other columns or turn the fixed row into a tiling one.
        ASSERT_EQ(Run(c.spans), 0);
        ExpectQuads(Drawn(Global<RUDOStretchPatchEx>("p"), 0, c.sx, c.sy), c.want);
    }
}

TEST_F(QuadDecksTest, StretchPatchExItemsTheirUVRectsAndBounds) {
    ASSERT_EQ(Run("p = RUDOStretchPatchEx.new() p:setRect(0, 0, 10, 10) p:reserveColumns(1) p:reserveRows(1)"
                  "p:setColumn(1, 1, false) p:setRow(1, 1, false) p:reserveUVRects(2) p:setUVRect(2, 0.5, 0.5, 1, 1)"),
              0);
    RUDOStretchPatchEx* p = Global<RUDOStretchPatchEx>("p");
    p->SetParentMaterialBatch(batchObject);
    // Only the second UV rectangle is set, from a 1-based script index, so item 1 shows it, while
    // items 0 and 2 show the whole texture. The material batch still gets the plain item index, 2
    // included, although only two UV rectangles are reserved.
    ExpectQuads(Drawn(p, 0, 1, 1), {{0, 0, 10, 10, 0, 1, 1, 0}});
    ExpectQuads(Drawn(p, 1, 1, 1), {{0, 0, 10, 10, 0.5f, 0.5f, 1, 1}});
    ExpectQuads(Drawn(p, 2, 1, 1), {{0, 0, 10, 10, 0, 1, 1, 0}});
    EXPECT_EQ(batchObject->asked, (std::vector<uint32_t>{0, 1, 2}));
    Scale(3, 3);
    // The bounds stay at the unscaled rectangle under a scale of 3, and item 4 gets the same box
    // as the deck.
    EXPECT_EQ(String("return table.concat({p:getBounds(4)}, ' ')"), "0 0 0 10 10 0");
    EXPECT_EQ(String("return table.concat({p:getBounds()}, ' ')"), "0 0 0 10 10 0");
}

TEST_F(QuadDecksTest, StretchPatchExIndicesOutsideTheirArraysAreLogged) {
    ASSERT_EQ(Run("p = RUDOStretchPatchEx.new() p:reserveColumns(2)"), 0);
    BeginCapture();
    // Bad indices are logged without raising a script error, so Run still returns 0. Columns are
    // reserved, which gives the range message, while rows and UV rectangles are not, which gives
    // the other one.
    ASSERT_EQ(Run("p:setColumn(0, 0.5, true, true) p:setRow(1, 0.5, false) p:setUVRect(3, 0, 0, 1, 1)"), 0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("Index 0 is out of acceptable range [1, 2]"), std::string::npos) << log;
    EXPECT_NE(log.find("Nothing reserved"), std::string::npos) << log;
    RUDOStretchPatchEx* p = Global<RUDOStretchPatchEx>("p");
    // The first record must be untouched: an index of 0 is neither moved up to the first column
    // nor written there.
    EXPECT_FLOAT_EQ(p->mColumns[0].mPercent, 0.0f);
    EXPECT_FALSE(p->mColumns[0].mTile);
}
