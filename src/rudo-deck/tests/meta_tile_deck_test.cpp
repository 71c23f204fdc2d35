// The meta-tile deck: regions set from scripts (1-based, empty, out of
// range, kept over a smaller reserve), where each cell of a region is drawn
// (the model-to-world matrix the inner deck sees), the item index wrapping
// over the regions, a region wider than the grid, and the bounds.
#include <gtest/gtest.h>

#include <vector>

#include "DeckTestSupport.h"
#include "rudo-deck/RUDOMetaTileDeck2D.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace decktest;

namespace {

// Where the inner deck was asked to draw: item, centre and scale of its unit space.
struct MetaTileDrawn {
    uint32_t item;
    float x, y, sx, sy;
};

class MetaTileProbeDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(MetaTileProbeDeck)
    MetaTileProbeDeck() { JB_RTTI_INIT(RUDODeck); }
    void Draw(uint32_t index) override {
        const JBMatrix4x4& m = RUDOGfxMgr::Get()->GetGfxState().GetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
        drawn.push_back({index, m.At(0, 3), m.At(1, 3), m.At(0, 0), m.At(1, 1)});
    }
    std::vector<MetaTileDrawn> drawn;
};

}  // namespace

RUDO_LUA_FACE(MetaTileProbeDeck) {}

namespace {

class MetaTileDeckTest : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        RUDORegisterLuaClasses<RUDOGridSpace, RUDOGrid, RUDOMetaTileDeck2D, MetaTileProbeDeck>();
        // A 3 x 2 grid of 2 x 1 cells, tile value 1 + column + 3 row.
        ASSERT_EQ(Run("m = RUDOMetaTileDeck2D.new() g = RUDOGrid.new() g:initRectGrid(3, 2, 2, 1)\n"
                      "g:setRow(1, 1, 2, 3) g:setRow(2, 4, 5, 6) inner = MetaTileProbeDeck.new()\n"
                      "m:setGrid(g) m:setDeck(inner)"),
                  0);
        lua_getglobal(L, "m");
        deck = RUDOLuaState(L).GetLuaObject<RUDOMetaTileDeck2D>(-1, false);
        lua_getglobal(L, "inner");
        inner = RUDOLuaState(L).GetLuaObject<MetaTileProbeDeck>(-1, false);
        lua_pop(L, 2);
        ASSERT_NE(deck, nullptr);
        ASSERT_NE(inner, nullptr);
        state->SetMtxIdentity(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
    }
    RUDOMetaTileDeck2D* deck = nullptr;
    MetaTileProbeDeck* inner = nullptr;
};

}  // namespace

TEST_F(MetaTileDeckTest, ScriptRegionsAreOneBasedAndOutOfRangeIndicesAreIgnored) {
    ASSERT_EQ(Run("m:reserveMetaTiles(3) m:setMetaTile(1, 2, 3, 2, 2, 10, 20) m:setMetaTile(2, 1, 1, 0, 0)\n"
                  "m:setMetaTile(3, 5, 5, 1, 1, 7, 7) m:setMetaTile(0, 9, 9, 9, 9) m:setMetaTile(4, 9, 9, 9, 9)\n"
                  "m:reserveMetaTiles(2)"),
              0);
    ASSERT_EQ(deck->mMetaTiles.Size(), 2u);
    const RUDOMetaTile& a = deck->mMetaTiles[0];
    EXPECT_EQ(a.mFirstX, 1);
    EXPECT_EQ(a.mFirstY, 2);
    EXPECT_EQ(a.mLastX, 2);
    EXPECT_EQ(a.mLastY, 3);
    EXPECT_EQ(a.mXOff, 10);
    EXPECT_EQ(a.mYOff, 20);
    const RUDOMetaTile& b = deck->mMetaTiles[1];
    EXPECT_EQ(b.mFirstX, 0);
    EXPECT_EQ(b.mLastX, -1);  // width 0: empty
    EXPECT_EQ(b.mLastY, -1);
    ASSERT_EQ(Run("m:reserveMetaTiles(3)"), 0);
    EXPECT_EQ(deck->mMetaTiles[2].mFirstX, 0);  // a new record is all zero
    EXPECT_EQ(deck->mMetaTiles[2].mXOff, 0);
    deck->Draw(1);
    EXPECT_TRUE(inner->drawn.empty());
}

TEST_F(MetaTileDeckTest, CellsAreDrawnAtTheirTileCentresFromTheOffset) {
    ASSERT_EQ(Run("m:reserveMetaTiles(3) m:setMetaTile(1, 1, 1, 1, 1) m:setMetaTile(2, 2, 1, 2, 2, 10, 20)\n"
                  "m:setMetaTile(3, 3, 2, 1, 1)"),
              0);
    // Item 4 wraps to region 2 (0-based 1): columns 1..2, rows 0..1, row after row.
    deck->Draw(4);
    const std::vector<MetaTileDrawn> want = {
        {1, 11, 20.5f, 2, 1}, {2, 13, 20.5f, 2, 1}, {4, 11, 21.5f, 2, 1}, {5, 13, 21.5f, 2, 1}};
    ASSERT_EQ(inner->drawn.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(inner->drawn[i].item, want[i].item) << i;
        EXPECT_FLOAT_EQ(inner->drawn[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(inner->drawn[i].y, want[i].y) << i;
        EXPECT_FLOAT_EQ(inner->drawn[i].sx, want[i].sx) << i;
        EXPECT_FLOAT_EQ(inner->drawn[i].sy, want[i].sy) << i;
    }
    JBBounds b = deck->GetBounds(4);
    EXPECT_EQ(b.mStatus, JBBounds::BOUNDS_OK);
    EXPECT_FLOAT_EQ(b.mBox.mMin.x, 10);
    EXPECT_FLOAT_EQ(b.mBox.mMax.x, 14);
    EXPECT_FLOAT_EQ(b.mBox.mMin.y, 20);
    EXPECT_FLOAT_EQ(b.mBox.mMax.y, 22);
    JBBounds all = deck->GetBounds();
    EXPECT_FLOAT_EQ(all.mBox.mMin.x, 0);
    EXPECT_FLOAT_EQ(all.mBox.mMax.x, 14);
    EXPECT_FLOAT_EQ(all.mBox.mMax.y, 22);
}

TEST_F(MetaTileDeckTest, ARegionPastTheLastColumnRepeatsTheGridFurtherRight) {
    ASSERT_EQ(Run("m:reserveMetaTiles(1) m:setMetaTile(1, 2, 1, 4, 1)"), 0);
    deck->Draw(0);
    ASSERT_EQ(inner->drawn.size(), 4u);
    const uint32_t items[] = {1, 2, 0, 1};  // columns 1, 2, then 0, 1 again
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(inner->drawn[i].item, items[i]) << i;
        EXPECT_FLOAT_EQ(inner->drawn[i].x, 1.0f + 2.0f * i) << i;
    }
}

TEST_F(MetaTileDeckTest, MissingPartsDrawNothingAndAWrongClassClears) {
    ASSERT_EQ(Run("m:reserveMetaTiles(1) m:setMetaTile(1, 1, 1, 1, 1) m:setDeck(g)"), 0);
    EXPECT_EQ(deck->GetDeck(), nullptr);  // a grid is no deck: reported and cleared
    deck->Draw(0);
    EXPECT_TRUE(inner->drawn.empty());
    ASSERT_EQ(Run("m:setDeck(inner) m:setGrid()"), 0);
    deck->Draw(0);
    EXPECT_TRUE(inner->drawn.empty());
    EXPECT_EQ(deck->GetBounds(0).mStatus, JBBounds::BOUNDS_EMPTY);
    ASSERT_EQ(Run("m:setGrid(g) m:reserveMetaTiles(0)"), 0);
    deck->Draw(0);
    EXPECT_TRUE(inner->drawn.empty());
    EXPECT_EQ(deck->GetBounds().mStatus, JBBounds::BOUNDS_EMPTY);
}
