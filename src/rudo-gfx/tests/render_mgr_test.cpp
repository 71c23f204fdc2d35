// The render manager and the render-table walk: order of nested tables, the
// raw length's border, values that are not drawn, a function that raises,
// the hand-over listeners and the two loops (live table against the stack
// collected at the hand-over), and a drawable the scripts drop between the
// hand-over and the frame.
#include <gtest/gtest.h>

#include <string>

#include "GfxStateTestSupport.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

std::string gRmDrawn;

class RmDrawable : public RUDOLuaObject, public RUDODrawable {
public:
    RUDO_LUA_ENGINE_CLASS(RmDrawable)
    RmDrawable(const char* n = "", bool* goneFlag = nullptr) : name(n), gone(goneFlag) {
        JB_RTTI_INIT(RUDOLuaObject, RUDODrawable);
    }
    ~RmDrawable() override {
        if (gone) *gone = true;
    }
    void Draw(int32_t subPrim) override { gRmDrawn += name + (subPrim == -1 ? "" : "?") + " "; }
    void DrawDebug(int32_t) override { gRmDrawn += name + "! "; }
    void CaptureRenderTable() override { ++captures; }
    std::string name;
    bool* gone;
    int captures = 0;
};

// An engine object that is no drawable.
class RmPlain : public RUDOLuaObject {
public:
    RUDO_LUA_ENGINE_CLASS(RmPlain)
    RmPlain() { JB_RTTI_INIT(RUDOLuaObject); }
};

}  // namespace

RUDO_LUA_FACE(RmDrawable) {}
RUDO_LUA_FACE(RmPlain) {}

namespace {

using gfxtest::Lines;

class RenderMgrTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDORegisterLuaClass<RUDORenderMgr>();
        RUDORegisterLuaClass<RmDrawable>();
        RUDORegisterLuaClass<RmPlain>();
        gRmDrawn.clear();
        for (const char* n : {"a", "b", "c", "d"}) Publish(n, drawables[n[0] - 'a'] = new RmDrawable(n));
        Publish("plain", new RmPlain);
        runtime->DropUserDataHolds();
    }
    void Publish(const char* name, RUDOLuaObject* object) {
        RUDOScopedLuaState s(L);
        object->PushLuaUserdata(s);
        lua_setglobal(L, name);
    }
    std::string Frame() {
        gRmDrawn.clear();
        render->Render();
        return gRmDrawn;
    }
    void FullGC() {
        for (int i = 0; i < 4; ++i) lua_gc(L, LUA_GCCOLLECT, 0);
    }
    RmDrawable* drawables[4] = {};
};

TEST_F(RenderMgrTest, RenderValuesAreWalkedInOrderInBothLoops) {
    struct Case {
        const char* setup;
        const char* drawn;
    } cases[] = {
        {"RUDORenderMgr.setRender({a, {b, c}, d})", "a b c d "},
        {"RUDORenderMgr.setRender({a, {}, {{b}}, d, {c, {a}}})", "a b d c a "},
        // The walk ends at the raw length's border; a nil before it is skipped.
        {"local t = {a, b, c}; t[2] = nil; RUDORenderMgr.setRender(t)", "a c "},
        {"local t = {a, b}; t[100] = d; assert(#t == 2); RUDORenderMgr.setRender(t)", "a b "},
        {"RUDORenderMgr.setRender({a, 'b', 42, true, io.stdout, plain, b})", "a b "},
        {"RUDORenderMgr.setRender(d)", "d "},
        {"RUDORenderMgr.setRender({})", ""},
        {"RUDORenderMgr.setRender(7)", ""},
        {"RUDORenderMgr.setRender(nil)", ""},
        {"RUDORenderMgr.setRender({a, a})", "a a "},
        {"RUDORenderMgr.setRender({function() calls = (calls or 0) + 1 end, c})", "c "},
    };
    for (bool async : {false, true}) {
        for (const Case& c : cases) {
            ASSERT_EQ(Run(c.setup), 0) << c.setup;
            render->SetAsync(async);
            BeginCapture();
            if (async) render->SyncRenderState();
            EXPECT_EQ(Frame(), c.drawn) << c.setup << " async " << async;
            // Nothing else is logged: no bad cast for the string, the foreign
            // userdata or the engine object that is no drawable.
            EXPECT_EQ(EndCapture(), "") << c.setup;
        }
    }
}

TEST_F(RenderMgrTest, AFunctionThatRaisesIsLoggedAndTheWalkGoesOn) {
    ASSERT_EQ(Run("RUDORenderMgr.setRender({a, function() error('boom in table') end, {b}, d})"), 0);
    for (bool async : {false, true}) {
        render->SetAsync(async);
        BeginCapture();
        if (async) render->SyncRenderState();
        EXPECT_EQ(Frame(), "a b d ");
        EXPECT_NE(EndCapture().find("boom in table"), std::string::npos) << async;
    }
}

TEST_F(RenderMgrTest, ListenersAndFunctionsRunAtTheHandOverNotInTheAsyncFrame) {
    ASSERT_EQ(Run(R"(
        seen = {}
        RUDORenderMgr.setListener(RUDORenderMgr.EVENT_PRE_SYNC_RENDER_STATE, function() seen[#seen + 1] = 'pre' end)
        RUDORenderMgr:setListener(RUDORenderMgr.EVENT_POST_SYNC_RENDER_STATE, function() seen[#seen + 1] = 'post' end)
        RUDORenderMgr.setRender({function() seen[#seen + 1] = 'fn' end, a})
    )"),
              0);
    render->SetAsync(true);
    render->SyncRenderState();
    EXPECT_EQ(Frame(), "a ");
    EXPECT_EQ(Frame(), "a ");  // the stack again; the function does not run
    EXPECT_EQ(String("return table.concat(seen, ' ')"), "pre post fn");
    EXPECT_EQ(drawables[0]->captures, 1);
    // Single-thread loop: the function runs in each frame.
    render->SetAsync(false);
    Frame();
    Frame();
    EXPECT_EQ(String("return table.concat(seen, ' ')"), "pre post fn fn fn");
    EXPECT_EQ(String("return tostring(RUDORenderMgr.getListener(RUDORenderMgr.EVENT_PRE_SYNC_RENDER_STATE) ~= nil)"),
              "true");
    // An erroring listener is logged and the hand-over goes on.
    ASSERT_EQ(Run("RUDORenderMgr.setListener(0, function() error('listener boom') end)"), 0);
    render->SetAsync(true);
    BeginCapture();
    render->SyncRenderState();
    EXPECT_NE(EndCapture().find("listener boom"), std::string::npos);
    EXPECT_EQ(render->GetDrawableStack().Count(), 1u);
}

TEST_F(RenderMgrTest, TheAsyncFrameDrawsTheStackOfTheLastHandOver) {
    ASSERT_EQ(Run("RUDORenderMgr.setRender({a, b})"), 0);
    render->SetAsync(true);
    EXPECT_EQ(Frame(), "");  // no hand-over yet: nothing collected
    render->SyncRenderState();
    ASSERT_EQ(Run("RUDORenderMgr.setRender({c})"), 0);
    EXPECT_EQ(Frame(), "a b ");
    render->SyncRenderState();
    EXPECT_EQ(Frame(), "c ");
}

// The script drops the only reference to a drawable after the hand-over;
// the frame still draws it (ASan reports a use after free otherwise), and
// the next hand-over lets it go.
TEST_F(RenderMgrTest, ADrawableDroppedAfterTheHandOverLivesUntilItsFrameIsDrawn) {
    bool gone = false;
    Publish("e", new RmDrawable("e", &gone));
    runtime->DropUserDataHolds();
    ASSERT_EQ(Run("RUDORenderMgr.setRender({a, e})"), 0);
    render->SetAsync(true);
    render->SyncRenderState();
    ASSERT_EQ(Run("e = nil; RUDORenderMgr.setRender({a})"), 0);
    FullGC();
    EXPECT_FALSE(gone);
    EXPECT_EQ(Frame(), "a e ");
    render->SyncRenderState();
    EXPECT_TRUE(gone);
    EXPECT_EQ(Frame(), "a ");
}

// Immediate drawing done between hand-overs (a step listener's) reaches
// the next frame drawn, once and in order, however many hand-overs come
// before that frame: a late render thread takes a hand-over, skips its
// frame to catch up, and takes the next one before it draws.
TEST_F(RenderMgrTest, StepDrawingOfHandOversWithNoFrameBetweenReachesTheNextFrame) {
    render->SetAsync(true);
    auto step = [&](const char* name) {
        render->OpenStepRecord()->Add([name] { gRmDrawn += std::string(name) + " "; });
    };
    step("s1");
    step("s2");
    render->SyncRenderState();
    step("s3");  // a hand-over withdrawn: the record keeps growing
    step("s4");
    render->SyncRenderState();  // no frame since the last hand-over
    step("s5");
    EXPECT_EQ(Frame(), "s1 s2 s3 s4 ");
    EXPECT_EQ(Frame(), "");  // drawn again before the next hand-over: played once
    render->SyncRenderState();
    render->SyncRenderState();
    EXPECT_EQ(Frame(), "s5 ");
    render->SyncRenderState();
    EXPECT_EQ(Frame(), "");
}

TEST_F(RenderMgrTest, FrameCountFlagsAndPushRenderPass) {
    EXPECT_EQ(String("return tostring(RUDORenderMgr.getRenderCount())"), "0");
    EXPECT_DOUBLE_EQ(render->mLastRenderDuration, 1.0 / 60.0);
    Take();
    Frame();  // no render table: the frame is still counted
    EXPECT_EQ(String("return tostring(RUDORenderMgr.getRenderCount())"), "1");
    Lines frame = Take();
    ASSERT_FALSE(frame.empty());
    EXPECT_NE(frame.front().find("RENDER MGR RENDER"), std::string::npos) << frame.front();
    ASSERT_EQ(Run("RUDORenderMgr.setRenderDisabled()"), 0);
    EXPECT_EQ(render->mSkipRendering, 1);
    ASSERT_EQ(Run("RUDORenderMgr.setRenderDisabled(false); RUDORenderMgr.setRenderRate(30)"), 0);
    EXPECT_EQ(render->mSkipRendering, 0);
    EXPECT_EQ(render->mFrameRate, 30.0f);
    ASSERT_EQ(Run("RUDORenderMgr.setAsync(true)"), 0);
    EXPECT_TRUE(render->IsAsync());
    EXPECT_TRUE(render->UsesCapturedState());
    ASSERT_EQ(Run("RUDORenderMgr.setAsync()"), 0);
    EXPECT_FALSE(render->IsAsync());
    // A single drawable as the render value is replaced by a new table.
    ASSERT_EQ(Run("RUDORenderMgr.setRender(d)"), 0);
    render->PushRenderPass(drawables[1]);
    render->PushRenderPass(drawables[2]);
    EXPECT_EQ(Frame(), "b c ");
    EXPECT_EQ(String("return tostring(#RUDORenderMgr.getRender())"), "2");
    ASSERT_EQ(Run("RUDORenderMgr.setRender()"), 0);
    EXPECT_EQ(String("return tostring(RUDORenderMgr.getRender())"), "nil");
}

// A font stand-in that counts its passes, can queue itself again from
// inside a pass, and reports when its last count is given back.
class RmFont : public RUDOPendingFont {
public:
    void ProcessPendingGlyphs() override {
        ++passes;
        if (requeue) {
            requeue = false;
            RUDORenderMgr::Get()->PushPendingFont(this);
        }
    }
    void OnRelease(uint32_t) override { ++lastReleases; }
    int passes = 0, lastReleases = 0;
    bool requeue = false;
};

TEST_F(RenderMgrTest, PendingFontsGetOnePassEachAtTheHandOverAndTheirCountsBack) {
    RmFont a, b;
    a.Retain();  // the owner's count: the manager's is on top of it
    render->PushPendingFont(&a);
    render->PushPendingFont(&b);
    render->PushPendingFont(&a);  // queued once
    render->PushPendingFont(nullptr);
    EXPECT_EQ(render->GetPendingFontCount(), 2u);
    EXPECT_EQ(a.GetRefCount(), 2);
    EXPECT_EQ(b.GetRefCount(), 1);
    EXPECT_EQ(a.passes + b.passes, 0);  // nothing runs before the hand-over
    b.requeue = true;
    render->SyncRenderState();
    EXPECT_EQ(a.passes, 1);
    EXPECT_EQ(b.passes, 1);
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(a.lastReleases, 0);
    // b queued itself during its pass: it waits for the next hand-over,
    // with the new count, and the old one was given back.
    EXPECT_EQ(render->GetPendingFontCount(), 1u);
    EXPECT_EQ(b.GetRefCount(), 1);
    render->SyncRenderState();
    EXPECT_EQ(a.passes, 1);
    EXPECT_EQ(b.passes, 2);
    EXPECT_EQ(b.GetRefCount(), 0);
    EXPECT_EQ(b.lastReleases, 1);
    EXPECT_EQ(render->GetPendingFontCount(), 0u);
    render->SyncRenderState();
    EXPECT_EQ(a.passes + b.passes, 3);
    a.refCount = 0;  // stack objects: nothing to delete
}

}  // namespace
