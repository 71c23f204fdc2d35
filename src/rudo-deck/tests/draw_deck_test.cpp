// The draw deck: its draw callback with the 1-based item and the stretch,
// skipped while the render thread must use captured state; bounds from the
// callback or set once; failing callbacks logged.
#include <gtest/gtest.h>

#include <string>

#include "DeckTestSupport.h"
#include "rudo-deck/RUDODrawDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace decktest;

namespace {

// Each test starts with a fresh RUDODrawDeck held by the script global `deck`. Its draw callback
// appends the item and three stretch values to the script table `calls` as one string, so tests
// check draws by reading that table back.
class DrawDeckTest : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        RUDORegisterLuaClass<RUDODrawDeck>();
        ASSERT_EQ(Run("deck = RUDODrawDeck.new()"
                      "calls = {}"
                      "deck:setDrawCallback(function(i, x, y, z) calls[#calls + 1] = table.concat({i, x, y, z}, ' ') end)"),
                  0);
        lua_getglobal(L, "deck");
        // A borrowed pointer: the object stays reachable through the global after the pop, so a
        // test must not reassign `deck` while using it.
        deck = RUDOLuaState(L).GetLuaObject<RUDODrawDeck>(-1, false);
        lua_pop(L, 1);
        ASSERT_NE(deck, nullptr);
    }
    // Writes the scale on the diagonal of the model-to-world matrix, which the deck's stretch
    // values come from once stretching is on.
    void Scale(float sx, float sy, float sz) {
        JBMatrix4x4 m;
        m.Ident();
        m.m[0] = sx;
        m.m[5] = sy;
        m.m[10] = sz;
        state->SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, m);
    }
    RUDODrawDeck* deck = nullptr;
};

}  // namespace

TEST_F(DrawDeckTest, TheCallbackGetsTheItemAndTheStretch) {
    Scale(3.0f, 3.0f, 1.0f);
    deck->Draw(0);  // stretching off on a new deck
    ASSERT_EQ(Run("deck:setStretchFactor(1)"), 0);
    // Index 4 arrives in the callback as item 5, with the 3, 3, 1 scale as its stretch; the first
    // draw reported 1 1 1 under the same matrix.
    deck->Draw(4);
    EXPECT_EQ(String("return table.concat(calls, ', ')"), "1 1 1 1, 5 3 3 1");
}

TEST_F(DrawDeckTest, NothingRunsWhileTheRenderThreadDrawsCapturedState) {
    RUDORenderMgr::Get()->SetAsync(true);
    deck->Draw(0);
    RUDORenderMgr::Get()->SetAsync(false);
    deck->Draw(1);
    // Only the second draw left an entry: index 1 as item 2. The draw made under async was
    // dropped, not queued for later.
    EXPECT_EQ(String("return table.concat(calls, ', ')"), "2 1 1 1");
    ASSERT_EQ(Run("deck:setDrawCallback(nil)"), 0);
    deck->Draw(2);
    // The count stays at 1 because a deck without a callback draws nothing.
    EXPECT_EQ(Number("return #calls"), 1.0);
}

TEST_F(DrawDeckTest, BoundsSetOnceOrFromTheCallback) {
    struct Case {
        const char* set;
        const char* bounds;
        uint32_t status;
    };
    // The cases run in order on one deck, so each starts from the bounds the previous one left.
    // Four numbers are x and y corners with z at 0; none or three reset to global bounds. A box
    // without extent keeps its coordinates but counts as empty.
    const Case cases[] = {
        {"", "0 0 0 0 0 0", JBBounds::BOUNDS_GLOBAL},
        {"deck:setBounds(1, 2, 3, 4)", "1 2 0 3 4 0", JBBounds::BOUNDS_OK},
        {"deck:setBounds(1, 2, 3, 4, 5, 6)", "1 2 3 4 5 6", JBBounds::BOUNDS_OK},
        {"deck:setBounds(1, 1, 1, 1)", "1 1 0 1 1 0", JBBounds::BOUNDS_EMPTY},
        {"deck:setBounds(1, 2, 3, 4) deck:setBounds()", "0 0 0 0 0 0", JBBounds::BOUNDS_GLOBAL},
        {"deck:setBounds(1, 2, 3)", "0 0 0 0 0 0", JBBounds::BOUNDS_GLOBAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(Run(c.set), 0);
        EXPECT_EQ(String("return table.concat({deck:getBounds(3)}, ' ')"), c.bounds);
        EXPECT_EQ(String("return table.concat({deck:getBounds()}, ' ')"), c.bounds);
        EXPECT_EQ(deck->GetBounds(2u).mStatus, c.status);
    }
    ASSERT_EQ(Run("deck:setBoundsCallback(function(i) return -i, -i, 0, i, i, 0 end)"), 0);
    EXPECT_EQ(String("return table.concat({deck:getBounds(3)}, ' ')"), "-3 -3 0 3 3 0");
    // Index 1 is item 2, so the callback returns a box from -2 to 2.
    EXPECT_EQ(deck->GetBounds(1u).mStatus, JBBounds::BOUNDS_OK);
    ASSERT_EQ(Run("deck:setBoundsCallback(function(i) end)"), 0);
    const JBBounds none = deck->GetBounds(0u);
    EXPECT_EQ(none.mStatus, JBBounds::BOUNDS_EMPTY);
    EXPECT_EQ(none.mBox.mMax.x, 0.0f);
    // The string and the three missing results all read as 0.
    ASSERT_EQ(Run("deck:setBoundsCallback(function(i) return 1, 2, 'x' end)"), 0);
    EXPECT_EQ(String("return table.concat({deck:getBounds(1)}, ' ')"), "1 2 0 0 0 0");
}

TEST_F(DrawDeckTest, FailingCallbacksAreLoggedAndTheirResultsReadAsZeros) {
    // The draw callback records its item before raising the error, which proves below that it
    // really ran.
    ASSERT_EQ(Run("deck:setDrawCallback(function(i) calls[#calls + 1] = i error('drawing broke') end)"
                  "deck:setBoundsCallback(function(i) error('bounds broke') end)"),
              0);
    BeginCapture();
    deck->Draw(0);
    const JBBounds b = deck->GetBounds(0u);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("drawing broke"), std::string::npos) << log;
    EXPECT_NE(log.find("bounds broke"), std::string::npos) << log;
    EXPECT_EQ(b.mStatus, JBBounds::BOUNDS_EMPTY);
    EXPECT_EQ(Number("return calls[1]"), 1.0);
    // A failed call must leave nothing behind on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
}
