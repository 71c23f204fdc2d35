// The script faces of layers, table layers, scissor rectangles and
// viewports: clear modes and their countdown, the forms of setClearColor,
// objects of the wrong class refused with the bad-cast report, the scissor
// rectangle's window image under rotation and parent chains (and a loop
// refused), setSize's two forms, and table layers collected at the
// hand-over, nested.
#include <gtest/gtest.h>

#include <string>

#include "../../rudo-gfx/tests/GfxStateTestSupport.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

class LayerFaceTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOMaterialMgr::Affirm();
        RUDORegisterLuaClass<RUDORenderMgr>();
        RUDORegisterLuaClass<RUDOLayer>();
        RUDORegisterLuaClass<RUDOTableLayer>();
        RUDORegisterLuaClass<RUDOScissorRect>();
        RUDORegisterLuaClass<RUDOViewport>();
        RUDORegisterLuaClass<RUDOCamera>();
        RUDORegisterLuaClass<RUDOColor>();
    }
    // The clear commands recorded by one frame.
    int ClearsInFrame() {
        Take();
        render->Render();
        int clears = 0;
        for (const std::string& line : Take())
            if (line.compare(0, 6, "Clear ") == 0) ++clears;
        return clears;
    }
};

TEST_F(LayerFaceTest, ClearModesCountDownAndADisabledLayerDoesNothing) {
    ASSERT_EQ(Run("l = RUDOLayer.new(); l:setClearMode(RUDOLayer.CLEAR_ONCE_TRIPLE); RUDORenderMgr.setRender({l})"), 0);
    const char* modes[] = {"4", "3", "0", "0"};
    const int clears[] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ClearsInFrame(), clears[i]) << i;
        EXPECT_EQ(String("return tostring(l:getClearMode())"), modes[i]) << i;
    }
    ASSERT_EQ(Run("l:setClearMode(RUDOLayer.CLEAR_ONCE); l:setEnabled(false)"), 0);
    EXPECT_EQ(ClearsInFrame(), 0);
    EXPECT_EQ(String("return tostring(l:getClearMode()) .. tostring(l:isEnabled())"), "3false");
    ASSERT_EQ(Run("l:setEnabled(true)"), 0);
    EXPECT_EQ(ClearsInFrame(), 1);
    ASSERT_EQ(Run("l:setClearMode(7)"), 0);  // any other value clears always
    EXPECT_EQ(ClearsInFrame(), 1);
    EXPECT_EQ(ClearsInFrame(), 1);
    // Flags 0: nothing cleared, but the frame buffer's flag is still reset.
    RUDOLayer* l = nullptr;
    {
        lua_getglobal(L, "l");
        l = RUDOLuaState(L).GetLuaObject<RUDOLayer>(-1, false);
        lua_pop(L, 1);
    }
    ASSERT_TRUE(l);
    l->mFrameBuffer.Set(l, mgr->GetDefaultFrameBuffer());
    ASSERT_EQ(Run("l:setClearColor(); l:setClearDepth(false); l:setClearMode(RUDOLayer.CLEAR_ALWAYS)"), 0);
    EXPECT_EQ(ClearsInFrame(), 0);
    EXPECT_FALSE(mgr->GetDefaultFrameBuffer()->GetNeedsClear());
}

// The two-thread loop: the frame clears as the hand-over found the layer
// and counts a clear-once mode down on its own copy, which reaches the layer
// at the next hand-over, unless a script set a mode meanwhile; a colour, a
// switch or a frame buffer set after the hand-over waits for the next one.
TEST_F(LayerFaceTest, TheTwoThreadLoopClearsAsTheHandOverFoundTheLayer) {
    render->SetAsync(true);
    ASSERT_EQ(Run("l = RUDOLayer.new(); l:setClearMode(RUDOLayer.CLEAR_ONCE_TRIPLE); RUDORenderMgr.setRender({l})"), 0);
    const char* before[] = {"5", "4", "3", "0"};  // the script's view between hand-over and frame
    const int clears[] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        render->SyncRenderState();
        EXPECT_EQ(String("return tostring(l:getClearMode())"), before[i]) << i;
        EXPECT_EQ(ClearsInFrame(), clears[i]) << i;
    }
    // Set by a script between two hand-overs: the script's mode stays.
    ASSERT_EQ(Run("l:setClearMode(RUDOLayer.CLEAR_ONCE_DOUBLE)"), 0);
    render->SyncRenderState();
    EXPECT_EQ(ClearsInFrame(), 1);
    ASSERT_EQ(Run("l:setClearMode(RUDOLayer.CLEAR_ALWAYS)"), 0);
    render->SyncRenderState();
    EXPECT_EQ(String("return tostring(l:getClearMode())"), "1");
    // Changed after the hand-over: the frame draws the hand-over's layer.
    ASSERT_EQ(Run("l:setEnabled(false)"), 0);
    EXPECT_EQ(ClearsInFrame(), 1);
    render->SyncRenderState();
    ASSERT_EQ(Run("l:setEnabled(true)"), 0);
    EXPECT_EQ(ClearsInFrame(), 0);
    render->SyncRenderState();
    // The colour: black at the hand-over, green after it; green at the next.
    const auto greenAndCleared = [this](bool& cleared) {
        bool green = false;
        cleared = false;
        for (const std::string& line : Take()) {
            cleared = cleared || line.compare(0, 6, "Clear ") == 0;
            green = green || line.find("ClearColor 0 1 0 1") == 0;
        }
        return green;
    };
    bool cleared = false;
    Take();
    ASSERT_EQ(Run("l:setClearColor(0, 1, 0, 1)"), 0);
    render->Render();
    EXPECT_FALSE(greenAndCleared(cleared));
    EXPECT_TRUE(cleared);
    render->SyncRenderState();
    Take();
    render->Render();
    EXPECT_TRUE(greenAndCleared(cleared));
    EXPECT_TRUE(cleared);
    render->SetAsync(false);
}

TEST_F(LayerFaceTest, SetClearColorFormsAndBadCasts) {
    RUDOLayer* l = new RUDOLayer;
    {
        RUDOScopedLuaState s(L);
        l->PushLuaUserdata(s);
        lua_setglobal(L, "l");
    }
    runtime->DropUserDataHolds();
    ASSERT_EQ(Run("l:setClearColor(1, 0, 0)"), 0);
    EXPECT_EQ(l->mClearColor, 0xFF0000FFu);
    EXPECT_EQ(l->mClearFlags, 3u);
    ASSERT_EQ(Run("l:setClearColor()"), 0);
    EXPECT_EQ(l->mClearFlags, 2u);
    ASSERT_EQ(Run("c = RUDOColor.new(); l:setClearColor(c)"), 0);
    EXPECT_EQ(l->mClearFlags, 3u);
    EXPECT_NE(l->mClearColorNode.Get(), nullptr);
    BeginCapture();
    ASSERT_EQ(Run("l:setClearColor(RUDOViewport.new(), 1, 0, 1)"), 0);
    ASSERT_EQ(Run("l:setScissorRect(RUDOViewport.new())"), 0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("Bad cast at position 2: unexpected 'RUDOViewport'"), std::string::npos) << log;
    EXPECT_EQ(l->mClearColorNode.Get(), nullptr);
    // The numeric form after the refused node: red from the refused argument (0).
    EXPECT_EQ(l->mClearColor, 0xFF00FF00u);
    EXPECT_EQ(l->mScissorRect.Get(), nullptr);
    EXPECT_EQ(String("return tostring(l:getScissorRect()) .. ' ' .. tostring(l:getFrameBuffer())"), "nil nil");
}

TEST_F(LayerFaceTest, ScissorWindowRectangles) {
    RUDOScissorRect* parent = new RUDOScissorRect;
    RUDOScissorRect* child = new RUDOScissorRect;
    parent->Retain();
    child->Retain();
    JBMatrix4x4 ident;
    ident.Ident();
    parent->mRect.Init(0, 0, 100, 50);
    parent->ForceUpdate();
    struct Case {
        float x0, y0, x1, y1, rot;
        float wx0, wy0, wx1, wy1;
    } cases[] = {
        {10, 20, 0, 0, 0, 0, 0, 10, 20},          // stored reversed, still a proper box
        {10, 10, 40, 30, 0, 10, 10, 40, 30},      // inside the parent: its own
        {80, 40, 130, 70, 0, 80, 40, 100, 50},    // cut at the parent's edges
        {120, 10, 150, 20, 0, 100, 10, 100, 20},  // wholly right: zero width at the edge
        {-10, -10, 10, 10, 45, 0, 0, 14.142136f, 14.142136f},  // rotated, then clamped
    };
    child->SetParentScissor(parent);
    for (const Case& c : cases) {
        child->mRect.Init(c.x0, c.y0, c.x1, c.y1);
        child->SetRot(0, 0, c.rot);
        child->ForceUpdate();
        JBMetaRect<float> r = child->GetScissorRect(ident);
        EXPECT_NEAR(r.xMin, c.wx0, 1e-4f);
        EXPECT_NEAR(r.yMin, c.wy0, 1e-4f);
        EXPECT_NEAR(r.xMax, c.wx1, 1e-4f);
        EXPECT_NEAR(r.yMax, c.wy1, 1e-4f);
    }
    // A chain back to itself is refused.
    EXPECT_FALSE(parent->SetParentScissor(child));
    EXPECT_EQ(parent->mParentScissor.Get(), nullptr);
    child->SetParentScissor(nullptr);
    child->Release();
    parent->Release();
    ASSERT_EQ(Run("s = RUDOScissorRect.new(); s:setRect(10, 20, 0, 0); r = {s:getRect()}"), 0);
    EXPECT_EQ(String("return table.concat(r, ' ')"), "10 20 0 0");
}

TEST_F(LayerFaceTest, ViewportFaceForms) {
    ASSERT_EQ(Run(R"(
        v = RUDOViewport.new()
        a = {v:getFrame()}
        v:setSize(10, 20, 110, 220); b = {v:getFrame()}
        v:setSize(100, 50); c = {v:getFrame()}
        v:setSize(100, 50, 0, 0); d = {v:getSize()}
    )"), 0);
    EXPECT_EQ(String("return table.concat(a, ' ')"), "0 0 1 1");
    EXPECT_EQ(String("return table.concat(b, ' ')"), "10 20 110 220");
    EXPECT_EQ(String("return table.concat(c, ' ')"), "0 0 100 50");
    EXPECT_EQ(String("return table.concat(d, ' ')"), "100 50");
    EXPECT_EQ(String("local c = RUDOCamera.new(); c:setType(0); c:setFieldOfView(90) return tostring(c:getFocalLength(800))"),
              "400");
}

// Table layers in the two loops: a nested table layer is captured with the
// outer one; a function in a table runs once per hand-over in the
// two-thread loop and once per frame in the single-thread loop.
TEST_F(LayerFaceTest, TableLayersDrawLiveOrFromTheirCapture) {
    ASSERT_EQ(Run(R"(
        n = 0
        inner = RUDOTableLayer.new(); inner:setRenderTable({function() n = n + 1 end})
        outer = RUDOTableLayer.new(); outer:setRenderTable({inner})
        RUDORenderMgr.setRender({outer})
    )"), 0);
    render->Render();
    render->Render();
    EXPECT_EQ(String("return tostring(n)"), "2");
    render->SetAsync(true);
    render->SyncRenderState();
    EXPECT_EQ(String("return tostring(n)"), "3");
    render->Render();
    render->Render();
    EXPECT_EQ(String("return tostring(n)"), "3");
    // A disabled table layer captures nothing; setRenderTable(nil) empties it.
    ASSERT_EQ(Run("outer:setEnabled(false)"), 0);
    render->SyncRenderState();
    EXPECT_EQ(String("return tostring(n)"), "3");
    ASSERT_EQ(Run("outer:setEnabled(true); inner:setRenderTable(nil)"), 0);
    EXPECT_EQ(String("return tostring(inner:getRenderTable())"), "nil");
    render->SyncRenderState();
    render->Render();
    EXPECT_EQ(String("return tostring(n)"), "3");
}

}  // namespace
