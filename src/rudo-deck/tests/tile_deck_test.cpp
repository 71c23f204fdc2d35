// The tile deck: cell addresses onto the sheet's tiles and their UVs,
// gutters, materials by the item itself, bounds of the one quad, and a
// sheet without tiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeckTestSupport.h"
#include "rudo-deck/RUDOTileDeck2D.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace decktest;

namespace {

class TileDeckTest : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        RUDORegisterLuaClass<RUDOTileDeck2D>();
        ASSERT_EQ(Run("tiles = RUDOTileDeck2D.new()"), 0);
        lua_getglobal(L, "tiles");
        deck = RUDOLuaState(L).GetLuaObject<RUDOTileDeck2D>(-1, false);
        lua_pop(L, 1);
        ASSERT_NE(deck, nullptr);
    }
    RUDOTileDeck2D* deck = nullptr;
};

}  // namespace

TEST_F(TileDeckTest, ItemsAreCellsOfTheSheet) {
    struct Case {
        const char* size;
        uint32_t item;
        float u0, v0, u1, v1;  // corner 0 (-0.5, 0.5) and corner 2 (0.5, -0.5)
    };
    const Case cases[] = {
        // Item 5 of 4 x 2: column 1, row 1; the upper model corner gets the smaller v.
        {"tiles:setSize(4, 2)", 5, 0.25f, 0.5f, 0.5f, 1.0f},
        // Item 9: column 1, and the row wraps by the grid height to 0.
        {"tiles:setSize(4, 2)", 9, 0.25f, 0.0f, 0.5f, 0.5f},
        {"tiles:setSize(4, 2)", 0, 0.0f, 0.0f, 0.25f, 0.5f},
        // Tiles smaller than the pitch leave gutters.
        {"tiles:setSize(4, 4, 0.25, 0.25, 0.01, 0.01, 0.23, 0.23)", 0, 0.01f, 0.01f, 0.24f, 0.24f},
        {"tiles:setSize(4, 4, 0.25, 0.25, 0.01, 0.01, 0.23, 0.23)", 6, 0.51f, 0.26f, 0.74f, 0.49f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " item " << c.item);
        ASSERT_EQ(Run(c.size), 0);
        deck->Draw(c.item);
        Written w = Flush();
        ASSERT_EQ(w.vertices.size(), 4u);
        EXPECT_FLOAT_EQ(w.vertices[0].x, -0.5f);
        EXPECT_FLOAT_EQ(w.vertices[0].y, 0.5f);
        EXPECT_NEAR(w.vertices[0].u, c.u0, 1e-6f);
        EXPECT_NEAR(w.vertices[0].v, c.v0, 1e-6f);
        EXPECT_NEAR(w.vertices[2].u, c.u1, 1e-6f);
        EXPECT_NEAR(w.vertices[2].v, c.v1, 1e-6f);
        EXPECT_EQ(w.indices, (std::vector<uint16_t>{0, 3, 2, 0, 2, 1}));
    }
}

TEST_F(TileDeckTest, MaterialsFollowTheItemAndBoundsTheQuad) {
    DeckCountingBatch* batch = new DeckCountingBatch();
    deck->SetParentMaterialBatch(batch);
    ASSERT_EQ(Run("tiles:setSize(4, 2)"), 0);
    for (uint32_t item : {0u, 1u, 2u, 4294967295u}) deck->Draw(item);
    Flush();
    EXPECT_EQ(batch->asked, (std::vector<uint32_t>{0, 1, 2, 4294967295u}));
    EXPECT_EQ(String("return table.concat({tiles:getBounds(9)}, ' ')"), "-0.5 -0.5 0 0.5 0.5 0");
    ASSERT_EQ(Run("tiles:setRect(0, 0, 2, 3)"), 0);
    EXPECT_EQ(String("return table.concat({tiles:getBounds()}, ' ')"), "0 0 0 2 3 0");
    ASSERT_EQ(Run("tiles:setQuad(1, 1, 1, 1, 1, 1, 1, 1)"), 0);
    EXPECT_EQ(deck->GetBounds(0u).mStatus, JBBounds::BOUNDS_EMPTY);
    JBMetaVec2D<float> p;
    p.Init(1.0f, 1.0f);
    EXPECT_FALSE(deck->InsideItem(0, p));
}

TEST_F(TileDeckTest, ASheetWithoutTilesDrawsNothing) {
    for (const char* size : {"tiles:setSize(0, 2)", "tiles:setSize(4, 0)", "tiles:setSize()"}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(Run(size), 0);
        deck->Draw(3);
        EXPECT_TRUE(Flush().vertices.empty());
    }
}
