// Props and the partition's script face: the index and its attribute, the
// deck item a draw asks for, visibility through setParent, billboard and
// visibility attributes, the captured state of the two-thread loop, the
// hull methods, the queries' results (8000 and more included) and the
// partition view layer's list of props.
#include <gtest/gtest.h>

#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

// A deck of unit boxes centred on (index, 0) that remembers what it draws.
class PropProbeDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(PropProbeDeck)
    PropProbeDeck() { JB_RTTI_INIT(RUDODeck); }
    void Draw(uint32_t index) override { drawn.push_back(index); }
    JBBounds GetBounds(uint32_t) override {
        JBBounds b;
        b.Init(JBBox{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
        return b;
    }
    std::vector<uint32_t> drawn;
};

class PropTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORenderMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOTransform, RUDOGraphicsProp, RUDOPartition, RUDOPartitionViewLayer,
                               RUDOViewport, RUDOCamera, PropProbeDeck>();
    }
    void UpdateNodes() { RUDONodeMgr::Get()->Update(); }
    // The two-thread loop with the render group's updates deferred until the
    // hand-over flushes them, as the render thread's side would see them.
    void EnterDeferredTwoThreadLoop() {
        RUDORenderMgr::Get()->SetAsync(true);
        RUDONodeMgr::Get()->GetRenderGroup()->SetDeferring(true);
        RUDORenderMgr::Get()->mFlushRenderGroup = [] {
            RUDONodeGroup* group = RUDONodeMgr::Get()->GetRenderGroup();
            group->SetDeferring(false);
            group->FlushDeferred();
            group->SetDeferring(true);
        };
    }
    void LeaveDeferredTwoThreadLoop() {
        RUDORenderMgr::Get()->SetAsync(false);
        RUDORenderMgr::Get()->mFlushRenderGroup = nullptr;
        RUDONodeMgr::Get()->GetRenderGroup()->SetDeferring(false);
    }
};

}  // namespace

RUDO_LUA_FACE(PropProbeDeck) {}

TEST_F(PropTest, IndexAttributeAndTheDeckItemADrawAsksFor) {
    ASSERT_EQ(Run("prop = RUDOGraphicsProp.new() deck = PropProbeDeck.new() prop:setDeck(deck)"), 0);
    EXPECT_EQ(Number("return prop:getIndex()"), 1);
    EXPECT_EQ(Number("prop:setIndex(-1) return prop:getIndex()"), 4294967295.0);
    EXPECT_TRUE(Bool("return prop:getDeck() == deck"));
    RUDOGraphicsProp* prop = Global<RUDOGraphicsProp>("prop");
    PropProbeDeck* deck = Global<PropProbeDeck>("deck");
    ASSERT_TRUE(prop && deck);
    struct Case {
        const char* set;
        uint32_t asked;
    } cases[] = {{"prop:setIndex(0)", 0xFFFFFFFFu}, {"prop:setIndex(1)", 0}, {"prop:setIndex(3)", 2}};
    for (const Case& c : cases) {
        deck->drawn.clear();
        ASSERT_EQ(Run(c.set), 0);
        UpdateNodes();
        ASSERT_EQ(Run("prop:draw()"), 0);
        EXPECT_EQ(deck->drawn, std::vector<uint32_t>{c.asked}) << c.set;
    }
    // A SET through the attribute passes through single precision.
    RUDOAttribute attr;
    attr.Clear();
    attr.SetInt(16777217);
    prop->ApplyAttrOp(RUDOIndexedPropBase::Attr(RUDOIndexedPropBase::ATTR_INDEX), attr, RUDOAttribute::SET);
    EXPECT_EQ(prop->mIndex, 16777216u);
    // No deck: nothing drawn, empty model bounds.
    EXPECT_TRUE(Bool("prop:setDeck(nil) return prop:getDeck() == nil"));
    EXPECT_EQ(prop->GetModelBounds().mStatus, static_cast<uint32_t>(JBBounds::BOUNDS_EMPTY));
}

TEST_F(PropTest, VisibilityFollowsTheParentThroughSetParent) {
    ASSERT_EQ(Run("parent = RUDOGraphicsProp.new() child = RUDOGraphicsProp.new() child:setParent(parent)"), 0);
    EXPECT_TRUE(Bool("return child:isVisible() and child:getBillboard() == 0 and child:getScissorRect() == nil"));
    ASSERT_EQ(Run("parent:setVisible(false)"), 0);
    EXPECT_TRUE(Bool("return parent:isVisible()"));  // until the update
    UpdateNodes();
    EXPECT_FALSE(Bool("return parent:isVisible()"));
    EXPECT_FALSE(Bool("child:setVisible(true) return child:isVisible()"));
    UpdateNodes();
    EXPECT_FALSE(Bool("return child:isVisible()"));
    ASSERT_EQ(Run("child:setParent(nil) child:scheduleUpdate()"), 0);
    UpdateNodes();
    EXPECT_TRUE(Bool("return child:isVisible()"));
    // Billboard modes, and the visibility attributes.
    EXPECT_EQ(Number("child:setBillboard(true) return child:getBillboard()"), 1);
    EXPECT_EQ(Number("child:setBillboard(7) return child:getBillboard()"), 7);
    RUDOGraphicsProp* child = Global<RUDOGraphicsProp>("child");
    RUDOAttribute attr;
    attr.Clear();
    attr.SetFloat(0.0f);
    child->ApplyAttrOp(RUDOGraphicsPropBase::Attr(RUDOGraphicsPropBase::ATTR_LOCAL_VISIBLE), attr, RUDOAttribute::SET);
    attr.SetFloat(1.0f);
    child->ApplyAttrOp(RUDOGraphicsPropBase::Attr(RUDOGraphicsPropBase::ATTR_VISIBLE), attr, RUDOAttribute::SET);
    UpdateNodes();
    EXPECT_FALSE(child->IsVisible());
    attr.SetFloat(0.5f);
    child->ApplyAttrOp(RUDOGraphicsPropBase::Attr(RUDOGraphicsPropBase::ATTR_LOCAL_VISIBLE), attr, RUDOAttribute::SET);
    UpdateNodes();
    EXPECT_TRUE(child->IsVisible());
    attr.Clear();
    child->ApplyAttrOp(RUDOGraphicsPropBase::Attr(RUDOGraphicsPropBase::ATTR_VISIBLE), attr, RUDOAttribute::GET);
    EXPECT_EQ(attr.mKind, static_cast<uint32_t>(RUDOAttribute::KIND_FLOAT));
    EXPECT_EQ(attr.FloatAt(0), 1.0f);
}

TEST_F(PropTest, InTheOneThreadLoopAPropOfTheRenderGroupUpdatesBeforeEachFrame) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    RUDONodeGroup* renderGroup = RUDONodeMgr::Get()->GetRenderGroup();
    ASSERT_EQ(Run("prop = RUDOGraphicsProp.new()"), 0);
    RUDOGraphicsProp* prop = Global<RUDOGraphicsProp>("prop");
    prop->SetNodeGroup(renderGroup);
    render->mFlushRenderGroup = [] { RUDONodeMgr::Get()->SyncRenderGroup(); };
    for (float x : {5.0f, 50.0f}) {
        prop->SetLoc(x, 0, 0);
        prop->ScheduleUpdate();
        UpdateNodes();  // the simulation step: not this group's
        render->Render();
        EXPECT_EQ(prop->GetLocalToWorldMtx().m[9], x);
    }
    render->mFlushRenderGroup = nullptr;
    renderGroup->SetDeferring(false);
}

TEST_F(PropTest, InTheTwoThreadLoopAMovedPropDrawsWhereItWasCapturedUntilTheNextSync) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    RUDONodeGroup* renderGroup = RUDONodeMgr::Get()->GetRenderGroup();
    ASSERT_EQ(Run("prop = RUDOGraphicsProp.new() deck = PropProbeDeck.new() prop:setDeck(deck) prop:setIndex(2)"), 0);
    RUDOGraphicsProp* prop = Global<RUDOGraphicsProp>("prop");
    prop->SetNodeGroup(renderGroup);
    EnterDeferredTwoThreadLoop();
    auto sync = [&] { render->SyncRenderState(); };
    prop->SetLoc(5, 0, 0);
    prop->ScheduleUpdate();
    sync();
    // The hand-over takes the inverse without making the prop keep one;
    // once it keeps one (read here), the next hand-over takes that one.
    EXPECT_EQ(prop->RenderRecord().mWorldToLocalMtx.m[9], -5.0f);
    EXPECT_FALSE(prop->KeepsWorldToLocalMtx());
    EXPECT_EQ(prop->GetWorldToLocalMtx().m[9], -5.0f);
    prop->SetLoc(50, 0, 0);
    prop->mIndex = 7;
    prop->ScheduleUpdate();  // deferred: the render thread does not see it yet
    ASSERT_TRUE(render->UsesCapturedState());
    EXPECT_EQ(prop->GetWorldDrawingMtx().m[12], 5.0f);
    PropProbeDeck* deck = Global<PropProbeDeck>("deck");
    prop->Draw(-1);
    EXPECT_EQ(deck->drawn, std::vector<uint32_t>{1});
    sync();
    EXPECT_EQ(prop->GetWorldDrawingMtx().m[12], 50.0f);
    EXPECT_EQ(prop->RenderRecord().mWorldToLocalMtx.m[9], -50.0f);
    deck->drawn.clear();
    prop->Draw(-1);
    EXPECT_EQ(deck->drawn, std::vector<uint32_t>{6});
    // Captures keep the script's query mask while the prop is visible.
    ASSERT_EQ(Run("prop:setQueryMask(6)"), 0);
    prop->ScheduleUpdate();
    sync();
    EXPECT_EQ(prop->mQueryMask, 6u);
    LeaveDeferredTwoThreadLoop();
}

// The render record is made by a prop's first capture: drawn in the
// one-thread loop a prop keeps none; in the two-thread loop one drawn
// before its first capture draws as it was made (at its first location,
// white, shown), and after it what was captured.
TEST_F(PropTest, TheRenderRecordIsMadeByTheFirstCapture) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    RUDONodeGroup* renderGroup = RUDONodeMgr::Get()->GetRenderGroup();
    ASSERT_EQ(Run("prop = RUDOGraphicsProp.new() deck = PropProbeDeck.new() prop:setDeck(deck)\n"
                  "prop:setColor(0.5, 0.25, 1, 1)"),
              0);
    RUDOGraphicsProp* prop = Global<RUDOGraphicsProp>("prop");
    PropProbeDeck* deck = Global<PropProbeDeck>("deck");
    prop->SetNodeGroup(renderGroup);
    prop->SetLoc(5, 0, 0);
    prop->ScheduleUpdate();
    UpdateNodes();
    render->mFlushRenderGroup = [] { RUDONodeMgr::Get()->SyncRenderGroup(); };
    render->Render();
    prop->Draw(-1);
    EXPECT_EQ(deck->drawn, std::vector<uint32_t>{0});
    EXPECT_EQ(prop->mRenderRecord, nullptr);
    render->mFlushRenderGroup = nullptr;

    EnterDeferredTwoThreadLoop();
    ASSERT_TRUE(render->UsesCapturedState());
    EXPECT_EQ(prop->mRenderRecord, nullptr);
    EXPECT_TRUE(prop->IsDrawnVisible());
    EXPECT_EQ(prop->GetWorldDrawingMtx().m[12], 0.0f);
    EXPECT_EQ(prop->RenderRecord().mColor.mR, 1.0f);
    prop->ScheduleUpdate();
    render->SyncRenderState();
    ASSERT_NE(prop->mRenderRecord, nullptr);
    EXPECT_EQ(prop->GetWorldDrawingMtx().m[12], 5.0f);
    EXPECT_EQ(prop->RenderRecord().mColor.mR, 0.5f);
    EXPECT_EQ(prop->RenderRecord().mColor.mG, 0.25f);
    LeaveDeferredTwoThreadLoop();
}

// The debug lines' part of the render record is made by the first capture
// while the lines show: a draw of the captured state before that draws
// none (and reads no record); once made it follows later captures.
TEST_F(PropTest, TheDebugRecordIsMadeByTheFirstCaptureWhileTheLinesShow) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Affirm();
    RUDONodeGroup* renderGroup = RUDONodeMgr::Get()->GetRenderGroup();
    ASSERT_EQ(Run("prop = RUDOGraphicsProp.new() deck = PropProbeDeck.new() prop:setDeck(deck)"), 0);
    RUDOGraphicsProp* prop = Global<RUDOGraphicsProp>("prop");
    prop->SetNodeGroup(renderGroup);
    EnterDeferredTwoThreadLoop();
    auto sync = [&] {
        prop->SetLoc(5, 0, 0);
        prop->ScheduleUpdate();
        render->SyncRenderState();
        render->SyncRenderState();
    };
    lines->ShowDebugLines(false);
    sync();
    ASSERT_TRUE(render->UsesCapturedState());
    EXPECT_EQ(prop->RenderRecord().mDebug, nullptr);
    lines->ShowDebugLines(true);
    prop->DrawDebug(-1);
    sync();
    ASSERT_NE(prop->RenderRecord().mDebug, nullptr);
    EXPECT_EQ(prop->RenderRecord().mDebug->mWorldBounds.mStatus, JBBounds::BOUNDS_OK);
    EXPECT_EQ(prop->RenderRecord().mDebug->mWorldBounds.mBox.mMin.x, 4.5f);
    EXPECT_EQ(prop->RenderRecord().mDebug->mModelBounds.mBox.mMax.x, 0.5f);
    lines->ShowDebugLines(false);
    sync();
    ASSERT_NE(prop->RenderRecord().mDebug, nullptr);
    EXPECT_EQ(prop->RenderRecord().mDebug->mWorldBounds.mStatus, JBBounds::BOUNDS_EMPTY);
    lines->ShowDebugLines(true);
    LeaveDeferredTwoThreadLoop();
}

TEST_F(PropTest, HullMethods) {
    ASSERT_EQ(Run("p = RUDOPartition.new() a = RUDOGraphicsProp.new() a:setDeck(PropProbeDeck.new())"), 0);
    EXPECT_TRUE(Bool("return a:getPriority() == nil and a:getPartition() == nil"));
    EXPECT_EQ(Number("a:setPartition(p) return a:getPriority()"), 0);
    EXPECT_TRUE(Bool("return a:getPartition() == p"));
    UpdateNodes();
    EXPECT_TRUE(Bool("local x0, y0, z0, x1 = a:getWorldBounds() return x0 == -0.5 and x1 == 0.5"));
    // The global flag, set and cleared, leaves the other bits.
    ASSERT_EQ(Run("a:setFlag(RUDOGraphicsProp.FLAGS_EXPAND_FOR_SORT) a:setFlag(RUDOGraphicsProp.FLAGS_PARTITION_GLOBAL)"
                  " a:scheduleUpdate()"),
              0);
    UpdateNodes();
    EXPECT_TRUE(Bool("return a:getWorldBounds() == nil"));
    RUDOGraphicsProp* a = Global<RUDOGraphicsProp>("a");
    ASSERT_EQ(Run("a:setFlag(RUDOGraphicsProp.FLAGS_PARTITION_GLOBAL, false)"), 0);
    EXPECT_EQ(a->mFlags, static_cast<uint32_t>(RUDOPartitionHull::FLAGS_EXPAND_FOR_SORT));
    // Bounds override and pad.
    ASSERT_EQ(Run("a:setBounds(0, 0, 0, 4, 2, 1)"), 0);
    EXPECT_TRUE(Bool("local w, h, d = a:getDims() return w == 4 and h == 2 and d == 1"));
    ASSERT_EQ(Run("a:setBounds(0, 0, 0)"), 0);
    EXPECT_TRUE(Bool("local w = a:getDims() return w == 1"));
    ASSERT_EQ(Run("a:setBoundsPad(0, 0, 1)"), 0);
    EXPECT_NE(a->mFlags & RUDOPartitionHull::FLAGS_PAD_BOUNDS, 0u);
    ASSERT_EQ(Run("a:setBoundsPad(0, 0, 0)"), 0);
    EXPECT_EQ(a->mFlags & RUDOPartitionHull::FLAGS_PAD_BOUNDS, 0u);
    // The pad grows the world bounds on each side, and padding 0 gives the
    // deck's bounds back.
    ASSERT_EQ(Run("b = RUDOGraphicsProp.new() b:setDeck(PropProbeDeck.new()) b:setPartition(p)"), 0);
    UpdateNodes();
    EXPECT_TRUE(Bool("local x0, y0, z0, x1, y1 = b:getWorldBounds() return x0 == -0.5 and x1 == 0.5 and y1 == 0.5"));
    ASSERT_EQ(Run("b:setBoundsPad(1, 2, 0)"), 0);
    UpdateNodes();
    EXPECT_TRUE(Bool("local x0, y0, z0, x1, y1 = b:getWorldBounds() return x0 == -1.5 and x1 == 1.5 and y1 == 2.5"));
    ASSERT_EQ(Run("b:setBoundsPad(0, 0, 0)"), 0);
    UpdateNodes();
    EXPECT_TRUE(Bool("local x0, y0, z0, x1, y1 = b:getWorldBounds() return x0 == -0.5 and x1 == 0.5 and y1 == 0.5"));
    // A point override is empty: the empty list.
    ASSERT_EQ(Run("a:setBounds(1, 1, 1, 1, 1, 1)"), 0);
    UpdateNodes();
    EXPECT_TRUE(Bool("return a:getWorldBounds() == nil"));
    EXPECT_EQ(Number("return p:getInterfaceMask(0)"), 4294967295.0);
    EXPECT_EQ(Number(("return p:getInterfaceMask(" + std::to_string(RUDOGraphicsPropBase::GetTypeID()) + ")").c_str()),
              1);
    // Reversed bounds still test against the normalised box.
    ASSERT_EQ(Run("a:setBounds(2, 2, 1, -2, -2, -1)"), 0);
    EXPECT_TRUE(Bool("return a:inside(1, 1, 0)"));
    EXPECT_FALSE(Bool("return a:inside(3, 1, 0)"));
}

TEST_F(PropTest, QueriesReturnEachHullOrFillATableAndRaiseAnErrorPastTheStack) {
    ASSERT_EQ(Run(R"(
        p = RUDOPartition.new()
        p:reserveLevels(1)
        p:setLevel(1, 4, 16, 16)
        deck = PropProbeDeck.new()
        props = {}
        function make(n)
            for i = #props + 1, n do
                local prop = RUDOGraphicsProp.new()
                prop:setDeck(deck)
                prop:setLoc((i % 100) * 2, math.floor(i / 100) * 2)
                prop:setPartition(p)
                props[i] = prop
            end
        end
        make(7000)
    )"),
              0);
    UpdateNodes();
    EXPECT_EQ(Number("return select('#', p:hullList())"), 7000);
    EXPECT_EQ(Number("return select('#', p:hullListForRect(-10, -10, 1000, 1000))"), 7000);
    // A table as the last argument receives the same hulls in the same
    // order, and is returned; a table kept from a longer answer is cut to
    // this one.
    EXPECT_TRUE(Bool(R"(
        local each = {p:hullList(RUDOPartitionViewLayer.SORT_X_DESCENDING)}
        local t = {}
        if p:hullList(RUDOPartitionViewLayer.SORT_X_DESCENDING, t) ~= t or #t ~= #each then return false end
        for i = 1, #each do if t[i] ~= each[i] then return false end end
        local kept = {}
        for i = 1, 7005 do kept[i] = true end
        p:hullListForRect(-1, -1, 3, 3, kept)
        local near = {p:hullListForRect(-1, -1, 3, 3)}
        if #kept ~= #near or kept[#near + 1] ~= nil or next(kept, #near) ~= nil then return false end
        for i = 1, #near do if kept[i] ~= near[i] then return false end end
        return #near > 0 and #p:hullListForRect(5000, 5000, 5001, 5001, {1, 2}) == 0)"));
    ASSERT_EQ(Run("make(8500)"), 0);
    UpdateNodes();
    // Past what one call can return: an error the script catches, naming
    // the method and the count; the table form takes them all.
    const struct {
        const char* call;
        const char* method;
    } refused[] = {{"p:hullList()", "hullList"},
                   {"p:hullListForRect(-10, -10, 1000, 1000)", "hullListForRect"},
                   {"p:hullListForBox(-10, -10, -10, 1000, 1000, 10)", "hullListForBox"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.call);
        const std::string got = String((std::string("local ok, e = pcall(function() return ") + c.call +
                                        " end) return ok and 'no error' or tostring(e)")
                                           .c_str());
        EXPECT_NE(got.find(std::string(c.method) + ": 8500 hulls are more results than one call can return"),
                  std::string::npos)
            << got;
    }
    EXPECT_EQ(Number("return #p:hullList({})"), 8500);
    EXPECT_EQ(Number("return #p:hullListForRect(-10, -10, 1000, 1000, {})"), 8500);
    // The point pick: the highest priority, the first of equals.
    ASSERT_EQ(Run(R"(
        q = RUDOPartition.new()
        a, b, c = RUDOGraphicsProp.new(), RUDOGraphicsProp.new(), RUDOGraphicsProp.new()
        for i, prop in ipairs({a, b, c}) do prop:setDeck(deck) prop:setPartition(q) end
        a:setPriority(5) b:setPriority(9) c:setPriority(9))"),
              0);
    UpdateNodes();
    EXPECT_TRUE(Bool("return q:hullForPoint(0, 0, 0) == b"));
    EXPECT_TRUE(Bool("return q:hullForPoint(0, 0, 0, RUDOPartitionViewLayer.SORT_PRIORITY_DESCENDING) == a"));
    EXPECT_TRUE(Bool("return q:hullForPoint(5, 0, 0) == nil"));
    EXPECT_TRUE(Bool("local r = {q:hullListForRay(-10, 0.1, 0, 1, 0, 0)} return #r == 3 and r[1] == a"));
}

TEST_F(PropTest, SortModeScaleAndThePropViewList) {
    ASSERT_EQ(Run(R"(
        layer = RUDOPartitionViewLayer.new()
        vp = RUDOViewport.new()
        vp:setSize(0, 0, 100, 100)
        vp:setScale(100, 100)
        layer:setViewport(vp)
        layer:setCamera(RUDOCamera.new())
        deck = PropProbeDeck.new()
        list = {}
        for i, x in ipairs({10, -30, 20, -5}) do
            local prop = RUDOGraphicsProp.new()
            prop:setDeck(deck)
            prop:setLoc(x, 0)
            prop:setPriority(10 - i)
            prop:setPartition(layer:getLayerPartition())
            list[i] = prop
        end
        hidden = RUDOGraphicsProp.new()
        hidden:setDeck(deck)
        hidden:setPartition(layer:getLayerPartition())
        hidden:setLoc(500, 0)
        layer:setSortMode(RUDOPartitionViewLayer.SORT_NONE)
    )"),
              0);
    UpdateNodes();
    EXPECT_TRUE(Bool(R"(
        local r = {layer:getPropViewList(RUDOPartitionViewLayer.SORT_X_ASCENDING)}
        return #r == 4 and r[1] == list[2] and r[2] == list[4] and r[3] == list[1] and r[4] == list[3])"));
    EXPECT_TRUE(Bool(R"(
        local r = {layer:getPropViewList(RUDOPartitionViewLayer.SORT_PRIORITY_ASCENDING)}
        return #r == 4 and r[1] == list[4] and r[4] == list[1])"));
    EXPECT_TRUE(Bool(R"(
        layer:setSortMode(RUDOPartitionViewLayer.SORT_Z_DESCENDING)
        local l = layer
        return l:getSortMode() == RUDOPartitionViewLayer.SORT_Z_DESCENDING)"));
    RUDOPartitionViewLayer* layer = Global<RUDOPartitionViewLayer>("layer");
    EXPECT_FALSE(layer->mSortInViewSpace);
    EXPECT_TRUE(
        Bool("layer:setSortScale(1, 2, 3, 4) local a, b, c, d = layer:getSortScale() "
             "return a == 1 and b == 2 and c == 3 and d == 4"));
    // A table as the last argument receives the same props, cut to them.
    EXPECT_TRUE(Bool(R"(
        local r = {layer:getPropViewList(RUDOPartitionViewLayer.SORT_X_ASCENDING)}
        local t = {9, 9, 9, 9, 9, 9}
        if layer:getPropViewList(RUDOPartitionViewLayer.SORT_X_ASCENDING, t) ~= t then return false end
        return #t == 4 and t[5] == nil and t[1] == r[1] and t[2] == r[2] and t[3] == r[3] and t[4] == r[4])"));
    // A partition that never took a graphics prop gives nothing (an empty table).
    EXPECT_EQ(Number("local l = RUDOPartitionViewLayer.new() l:setViewport(vp) l:getLayerPartition() "
                     "return select('#', l:getPropViewList())"),
              0);
    EXPECT_TRUE(
        Bool("local l = RUDOPartitionViewLayer.new() l:setViewport(vp) l:getLayerPartition() "
             "return #l:getPropViewList({1, 2}) == 0"));
}

TEST_F(PropTest, SavedDeckIsTheDecksObjectIdAndReadsBackAsTheRestoredDeck) {
    RUDORegisterLuaClasses<RUDOSerializer, RUDODeserializer>();
    ASSERT_EQ(Run("deck = PropProbeDeck.new()\n"
                  "a = RUDOGraphicsProp.new() a:setDeck(deck) a:setLoc(3, 4)\n"
                  "b = RUDOGraphicsProp.new() b:setDeck(deck)\n"
                  "bare = RUDOGraphicsProp.new()\n"
                  "script = RUDOSerializer.serializeToString({ a = a, b = b, bare = bare })"),
              0);
    // The saved tables as a plain reader sees them: "mDeck" is the id under
    // which the deck object was registered, 0 for no deck.
    ASSERT_EQ(Run(R"(
        local classOf, tables = {}, {}
        local d = {}
        function d:createObject(name) return { class = name } end
        function d:registerObjectID(o, id) classOf[id] = o.class return o end
        function d:initObject(o, name, a, b, t) o.t = t end
        local root = loadstring(script)(d)
        assert(classOf[root.a.t.mDeck] == "PropProbeDeck", tostring(root.a.t.mDeck))
        assert(root.b.t.mDeck == root.a.t.mDeck, "one deck, one id")
        assert(root.bare.t.mDeck == 0, tostring(root.bare.t.mDeck))
    )"),
              0);
    ASSERT_EQ(Run("H = RUDODeserializer.deserializeFromString(script)"), 0);
    EXPECT_TRUE(Bool("return H.a:getDeck() ~= nil and H.a:getDeck() ~= deck"));
    EXPECT_TRUE(Bool("return H.b:getDeck() == H.a:getDeck()"));
    EXPECT_TRUE(Bool("return H.bare:getDeck() == nil"));
    EXPECT_TRUE(Bool("local x, y = H.a:getLoc() return x == 3 and y == 4"));
    // An id that names no object, or no number, leaves the prop without a deck.
    RUDOGraphicsProp* prop = Global<RUDOGraphicsProp>("a");
    ASSERT_NE(prop, nullptr);
    RUDOLuaState s(L);
    for (const char* table : {"return { mDeck = 77 }", "return { mDeck = 'deck' }", "return {}"}) {
        ASSERT_EQ(luaL_dostring(L, table), 0);
        JBStrongPtr<RUDODeserializer> in(new RUDODeserializer());
        prop->SerializeDeckIn(s, *in);
        EXPECT_EQ(prop->GetDeck(), nullptr) << table;
        lua_pop(L, 1);
        ASSERT_EQ(Run("a:setDeck(deck)"), 0);
    }
}

// A prop as a 3D fitting target of a view layer: its world bounds, a box of
// half-size 10 at the origin, seen with a 90 degree field of view across a
// square view, put the camera 10 away (a sphere of that radius needs 10√2);
// an object that is no prop is a bad cast and skipped.
TEST_F(PropTest, APropIsAFittingTargetByItsWorldBounds) {
    ASSERT_EQ(Run(R"(
        vp = RUDOViewport.new() vp:setSize(100, 100) vp:setScale(100, 100)
        cam = RUDOCamera.new() cam:setType(RUDOCamera.CAMERA_TYPE_3D) cam:setFieldOfView(90) cam:setLoc(0, 0, 100)
        layer = RUDOPartitionViewLayer.new() layer:setViewport(vp) layer:setCamera(cam)
        prop = RUDOGraphicsProp.new() prop:setBounds(-10, -10, 0, 10, 10, 0) prop:forceUpdate())"),
              0);
    ASSERT_EQ(Run("fx, fy, fz = layer:getFitting3D({prop})"), 0);
    EXPECT_NEAR(Number("return fx"), 0, 1e-3);
    EXPECT_NEAR(Number("return fy"), 0, 1e-3);
    EXPECT_NEAR(Number("return fz"), 10, 1e-2);
    BeginCapture();
    ASSERT_EQ(Run("gx, gy, gz = layer:getFitting3D({prop, RUDOViewport.new()})"), 0);
    EXPECT_NE(EndCapture(), "");
    EXPECT_NEAR(Number("return gz"), 10, 1e-2);
}
