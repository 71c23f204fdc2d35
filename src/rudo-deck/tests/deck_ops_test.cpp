// What the meta tile and draw decks do for their script faces without Lua:
// a meta tile's block from its first cell and size (and a refused index),
// and a draw deck's bounds set or made global.
#include <gtest/gtest.h>

#include "DeckTestSupport.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-deck/RUDODrawDeck.h"
#include "rudo-deck/RUDOMetaTileDeck2D.h"

namespace {

class DeckOpsTest : public decktest::DeckTest {};

}  // namespace

TEST_F(DeckOpsTest, MetaTileBlocksFromTheFirstCellAndSize) {
    JBStrongPtr<RUDOMetaTileDeck2D> deck(new RUDOMetaTileDeck2D());
    ASSERT_EQ(deck->mMetaTiles.Resize(2), 0u);
    const struct {
        uint64_t index;
        int32_t x, y, width, height;
        bool set;
        int32_t lastX, lastY;
    } cases[] = {
        {0, 2, 3, 4, 1, true, 5, 3},  {1, -1, 0, 1, 2, true, -1, 1},
        {1, 5, 5, 0, 0, true, 4, 4},  // no cells: the last is before the first
        {2, 0, 0, 1, 1, false, 0, 0}, {uint64_t(0) - 1, 0, 0, 1, 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deck->SetMetaTile(c.index, c.x, c.y, c.width, c.height, 0.5f, -0.5f), c.set) << c.index;
        if (!c.set) continue;
        const RUDOMetaTile& m = deck->mMetaTiles[c.index];
        EXPECT_EQ(m.mFirstX, c.x) << c.index;
        EXPECT_EQ(m.mFirstY, c.y) << c.index;
        EXPECT_EQ(m.mLastX, c.lastX) << c.index;
        EXPECT_EQ(m.mLastY, c.lastY) << c.index;
        EXPECT_EQ(m.mXOff, 0.5f) << c.index;
        EXPECT_EQ(m.mYOff, -0.5f) << c.index;
    }
    EXPECT_EQ(deck->mMetaTiles.Size(), 2u);  // a refused index grows nothing
}

TEST_F(DeckOpsTest, DrawDeckBoundsSetOrGlobal) {
    JBStrongPtr<RUDODrawDeck> deck(new RUDODrawDeck());
    EXPECT_EQ(deck->GetBounds().mStatus, JBBounds::BOUNDS_GLOBAL);  // until set
    const JBBox box{{-1, -2, -3}, {4, 5, 6}};
    deck->SetBounds(&box);
    ASSERT_EQ(deck->GetBounds().mStatus, JBBounds::BOUNDS_OK);
    EXPECT_EQ(deck->GetBounds().mBox.mMin.y, -2.0f);
    EXPECT_EQ(deck->GetBounds().mBox.mMax.z, 6.0f);
    deck->SetBounds(nullptr);
    EXPECT_EQ(deck->GetBounds().mStatus, JBBounds::BOUNDS_GLOBAL);
}
