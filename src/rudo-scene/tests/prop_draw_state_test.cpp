// The draw state a prop hands to the graphics state for its draw: one per
// material batch switch mask, made on the first draw under that mask and
// handed on again at every later draw under it (also after draws under
// other masks), and made anew after the prop's render state is cleared,
// the old ones deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../rudo-gfx/tests/GfxStateTestSupport.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-grid/RUDOFancyGrid.h"
#include "rudo-scene/RUDOGraphicsGridProp.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

// A deck that remembers the draw state pending at each of its draws.
class DrawStateProbeDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(DrawStateProbeDeck)
    DrawStateProbeDeck() { JB_RTTI_INIT(RUDODeck); }
    void Draw(uint32_t index) override {
        RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
        seen.push_back(state.GetPending().mDrawState);
        indices.push_back(index);
        pens.push_back(state.mState.mPenColor);
    }
    JBBounds GetBounds(uint32_t) override {
        JBBounds b;
        b.Init(JBBox{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
        return b;
    }
    // Held, so that no record is freed and its address given to a new one.
    std::vector<JBGfxHandle> seen;
    // The item and pen colour of each draw.
    std::vector<uint32_t> indices;
    std::vector<JBColorVec> pens;
};

class PropDrawStateTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOMaterialMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOTransform, RUDOGraphicsProp, DrawStateProbeDeck, RUDOGridSpace, RUDOGrid,
                               RUDOFancyGrid, RUDOGraphicsGridProp>();
    }
    size_t Deletes() {
        size_t n = 0;
        for (const std::string& line : Take())
            if (line.rfind("Delete", 0) == 0) ++n;
        return n;
    }
};

}  // namespace

RUDO_LUA_FACE(DrawStateProbeDeck) {}

TEST_F(PropDrawStateTest, EachSwitchMaskKeepsItsDrawStateUntilTheRenderStateIsCleared) {
    ASSERT_EQ(Run("prop = RUDOGraphicsProp.new() deck = DrawStateProbeDeck.new() prop:setDeck(deck)"), 0);
    lua_getglobal(L, "prop");
    RUDOGraphicsProp* prop = RUDOLuaState(L).GetLuaObject<RUDOGraphicsProp>(-1, false);
    lua_getglobal(L, "deck");
    DrawStateProbeDeck* deck = RUDOLuaState(L).GetLuaObject<DrawStateProbeDeck>(-1, false);
    lua_pop(L, 2);
    ASSERT_TRUE(prop && deck);
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    RUDONodeMgr::Get()->Update();
    // The switch mask of each draw, in turn.
    const uint32_t masks[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 5u, 0xFFFFFFFFu, 5u, 6u, 6u};
    for (uint32_t mask : masks) {
        materials->SetSwitchMask(mask);
        prop->Draw(0);
        // Nothing is left pending for what draws after the prop.
        EXPECT_FALSE(state->GetPending().mDrawState) << "mask " << mask;
    }
    ASSERT_EQ(deck->seen.size(), 7u);
    for (const JBGfxHandle& h : deck->seen) ASSERT_TRUE(h);
    const JBGfxResource* all = deck->seen[0].Get();
    const JBGfxResource* five = deck->seen[2].Get();
    const JBGfxResource* six = deck->seen[5].Get();
    EXPECT_NE(all, five);
    EXPECT_NE(five, six);
    EXPECT_NE(all, six);
    const JBGfxResource* want[] = {all, all, five, all, five, six, six};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(deck->seen[i].Get(), want[i]) << "draw " << i;
    EXPECT_EQ(Deletes(), 0u);
    // Cleared: the three masks' states go to the deletion stack at the next
    // draw, which makes its own state afresh, also under the mask the last
    // draw used; the next resource update (on the render thread) deletes
    // them.
    prop->ClearRenderState();
    const uint32_t after[] = {6u, 5u, 5u, 6u};
    for (uint32_t mask : after) {
        materials->SetSwitchMask(mask);
        prop->Draw(0);
    }
    EXPECT_EQ(Deletes(), 0u);
    EXPECT_EQ(mgr->GetResourceClerk().GetQueuedHandleCount(), 3u);
    mgr->GetResourceClerk().DeleteQueuedHandles();
    EXPECT_EQ(Deletes(), 3u);
    ASSERT_EQ(deck->seen.size(), 11u);
    const JBGfxResource* newSix = deck->seen[7].Get();
    const JBGfxResource* newFive = deck->seen[8].Get();
    for (const JBGfxResource* fresh : {newSix, newFive})
        for (const JBGfxResource* old : {all, five, six}) EXPECT_NE(fresh, old);
    EXPECT_NE(newSix, newFive);
    EXPECT_EQ(deck->seen[9].Get(), newFive);
    EXPECT_EQ(deck->seen[10].Get(), newSix);
}

// A prop collected by the scripts' collector (on the update thread in the
// two-thread loop, while the render thread draws) deletes no native object
// itself: its draw states wait on the deletion stack for the next resource
// update, which runs on the render thread.
TEST_F(PropDrawStateTest, ACollectedPropLeavesItsDrawStatesToTheDeletionStack) {
    ASSERT_EQ(Run("prop = RUDOGraphicsProp.new() deck = DrawStateProbeDeck.new() prop:setDeck(deck)"), 0);
    lua_getglobal(L, "prop");
    RUDOGraphicsProp* prop = RUDOLuaState(L).GetLuaObject<RUDOGraphicsProp>(-1, false);
    lua_pop(L, 1);
    ASSERT_TRUE(prop);
    RUDONodeMgr::Get()->Update();
    prop->Draw(0);
    RUDOMaterialMgr::Get()->SetSwitchMask(5u);
    prop->Draw(0);
    Take();
    RUDOGfxResourceClerk& clerk = mgr->GetResourceClerk();
    const uint64_t queued = clerk.GetQueuedHandleCount();
    ASSERT_EQ(Run("prop = nil collectgarbage() collectgarbage()"), 0);
    EXPECT_EQ(Deletes(), 0u);
    EXPECT_EQ(clerk.GetQueuedHandleCount(), queued + 2u);
    clerk.DeleteQueuedHandles();
    EXPECT_EQ(Deletes(), 2u);
}

// In the two-thread loop the frame draws the deck of the last hand-over: a
// script setting another deck meanwhile (and dropping the old one) changes
// what the next frame draws, not this one.
TEST_F(PropDrawStateTest, TheTwoThreadLoopDrawsTheDeckOfTheLastHandOver) {
    ASSERT_EQ(Run("prop = RUDOGraphicsProp.new() first = DrawStateProbeDeck.new() second = DrawStateProbeDeck.new()"
                  " prop:setDeck(first)"),
              0);
    auto global = [this](const char* name) {
        lua_getglobal(L, name);
        RUDOLuaObject* object = RUDOLuaState(L).GetLuaObject<RUDOLuaObject>(-1, false);
        lua_pop(L, 1);
        return object;
    };
    RUDOGraphicsProp* prop = AsType<RUDOGraphicsProp>(global("prop"));
    DrawStateProbeDeck* first = AsType<DrawStateProbeDeck>(global("first"));
    DrawStateProbeDeck* second = AsType<DrawStateProbeDeck>(global("second"));
    ASSERT_TRUE(prop && first && second);
    first->Retain();  // the test's own look at it after the script drops it
    RUDONodeMgr::Get()->Update();
    prop->CaptureRenderTable();  // the hand-over
    render->SetAsync(true);
    ASSERT_EQ(Run("prop:setDeck(second) first = nil collectgarbage() collectgarbage()"), 0);
    prop->Draw(-1);
    EXPECT_EQ(first->seen.size(), 1u);
    EXPECT_EQ(second->seen.size(), 0u);
    render->SetAsync(false);
    prop->CaptureRenderTable();  // the next hand-over lets the old deck go
    render->SetAsync(true);
    prop->Draw(-1);
    EXPECT_EQ(first->seen.size(), 1u);
    EXPECT_EQ(second->seen.size(), 1u);
    render->SetAsync(false);
    first->Release();
}

// A grid prop in the two-thread loop draws the grid of the last hand-over:
// tiles set, the grid resized, a fancy grid recoloured, the prop hidden or
// its colour cleared by a script meanwhile show at the next frame.
TEST_F(PropDrawStateTest, TheTwoThreadLoopDrawsTheGridOfTheLastHandOver) {
    // Three cells of 0.5.
    ASSERT_EQ(Run(R"(
        deck = DrawStateProbeDeck.new()
        grid = RUDOFancyGrid.new() grid:setSize(3, 1, 0.5, 0.5)
        grid:setTile(1, 1, 1) grid:setTile(3, 1, 2)
        grid:setColor(1, 1, 1, 0, 0, 1) grid:setColor(3, 1, 0, 0, 1, 1)
        prop = RUDOGraphicsGridProp.new() prop:setDeck(deck) prop:setGrid(grid)
    )"),
              0);
    lua_getglobal(L, "prop");
    RUDOGraphicsGridProp* prop = RUDOLuaState(L).GetLuaObject<RUDOGraphicsGridProp>(-1, false);
    lua_getglobal(L, "deck");
    DrawStateProbeDeck* deck = RUDOLuaState(L).GetLuaObject<DrawStateProbeDeck>(-1, false);
    lua_pop(L, 2);
    ASSERT_TRUE(prop && deck);
    // Each cell drawn as its own result (sub-primitive: the cell address).
    const auto drawCells = [prop](int32_t cells) {
        for (int32_t c = 0; c < cells; ++c) prop->Draw(c);
    };
    RUDONodeMgr::Get()->Update();
    prop->CaptureRenderTable();  // the hand-over
    render->SetAsync(true);
    ASSERT_EQ(Run(R"(
        grid:setTile(1, 1, 0) grid:setTile(2, 1, 3) grid:setColor(3, 1, 0, 1, 0, 1)
    )"),
              0);
    drawCells(3);
    ASSERT_EQ(deck->indices, (std::vector<uint32_t>{0, 1})) << "the tiles of the hand-over, in cell order";
    EXPECT_EQ(deck->pens[0].mR, 1.0f);
    EXPECT_EQ(deck->pens[0].mB, 0.0f);
    EXPECT_EQ(deck->pens[1].mB, 1.0f);
    EXPECT_EQ(deck->pens[1].mG, 0.0f);
    // A resize and a hidden prop after the next hand-over.
    render->SetAsync(false);
    prop->CaptureRenderTable();
    render->SetAsync(true);
    ASSERT_EQ(Run("grid:setSize(1, 1, 0.5, 0.5) prop:setVisible(false) prop:forceUpdate()"), 0);
    drawCells(3);
    ASSERT_EQ(deck->indices, (std::vector<uint32_t>{0, 1, 2, 1}));
    EXPECT_EQ(deck->pens[3].mG, 1.0f);
    // The hidden prop draws nothing; shown again, its colour cleared after
    // the hand-over, it draws the hand-over's tile.
    render->SetAsync(false);
    prop->CaptureRenderTable();
    render->SetAsync(true);
    drawCells(1);
    EXPECT_EQ(deck->indices.size(), 4u);
    ASSERT_EQ(Run("prop:setVisible(true) prop:forceUpdate() grid:setTile(1, 1, 4)"), 0);
    render->SetAsync(false);
    prop->CaptureRenderTable();
    render->SetAsync(true);
    ASSERT_EQ(Run("prop:setColor(0, 0, 0, 0) prop:forceUpdate() grid:setTile(1, 1, 0)"), 0);
    drawCells(1);
    EXPECT_EQ(deck->indices, (std::vector<uint32_t>{0, 1, 2, 1, 3}));
    render->SetAsync(false);
}
