// Debug line styles: nothing is drawn before "setStyle", width 0 hides a
// style and a later width shows it again, master constants change no style,
// the show flag and a set's enabled flag switch drawing without touching
// styles, resizing a set keeps its first styles, and "setStyle" leaves the
// set a drawing class selected as it was.
#include <gtest/gtest.h>

#include "../../rudo-gfx/tests/DrawRecorders.h"
#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-math/JBColor.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-render/RUDODebugLinesMgr.h"

using drawtest::ShapeCall;

namespace {

constexpr uint32_t kDlKey = 7, kDlOther = 9;

class DebugLinesTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDORegisterLuaClass<RUDODebugLinesMgr>();
        mgr = RUDODebugLinesMgr::Get();
        ASSERT_NE(mgr, nullptr);
        mgr->ReserveStyleSet(kDlKey, 3);
        mgr->ReserveStyleSet(kDlOther, 1);
    }
    // What a class with key kDlKey draws of its three elements.
    std::vector<ShapeCall> Draw(uint32_t key = kDlKey) {
        drawtest::ShapeRecorder shape;
        if (mgr->IsVisible() && mgr->SelectStyleSet(key))
            for (uint32_t i = 0; i < 3; ++i)
                if (mgr->Bind(i, shape)) shape.DrawPoint(float(i), 0, 0);
        return shape.calls;
    }
    int Style(uint32_t index, const char* args) {
        const std::string code = "RUDODebugLinesMgr.setStyle(" + std::to_string(kDlKey * 65536 + index) + args + ")";
        return Run(code.c_str());
    }
    RUDODebugLinesMgr* mgr = nullptr;
};

}  // namespace

TEST_F(DebugLinesTest, NothingIsDrawnBeforeAStyleIsSet) {
    EXPECT_TRUE(mgr->IsVisible());
    EXPECT_TRUE(Draw().empty());
    ASSERT_EQ(Style(1, ", 2, 1, 0, 0, 1"), 0);
    const std::vector<ShapeCall> calls = Draw();
    ASSERT_EQ(calls.size(), 3u);  // colour, width, the element
    EXPECT_EQ(calls[0].kind, ShapeCall::COLOR);
    EXPECT_EQ(calls[0].color, JBColor::PackRGBA(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(calls[1].kind, ShapeCall::WIDTH);
    EXPECT_EQ(calls[1].v[0], 2.0f);
    EXPECT_EQ(calls[2].v[0], 1.0f);  // element 1 only
}

TEST_F(DebugLinesTest, WidthZeroHidesAndALaterWidthShowsAgain) {
    ASSERT_EQ(Style(0, ", 0"), 0);
    EXPECT_TRUE(Draw().empty());
    EXPECT_EQ(mgr->GetStyleSet(kDlKey)->styles.data[0].state, uint32_t(RUDODebugLineStyle::HIDDEN));
    ASSERT_EQ(Style(0, ", 2"), 0);
    const std::vector<ShapeCall> calls = Draw();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].color, 0xFFFFFFFFu);  // colour defaults to opaque white
    EXPECT_EQ(calls[1].v[0], 2.0f);
}

TEST_F(DebugLinesTest, MasterConstantsChangeNoStyleAndDisableTheSet) {
    ASSERT_EQ(Style(0xFFFF, ", 3"), 0);
    EXPECT_TRUE(Draw().empty());
    ASSERT_EQ(Style(0, ", 3"), 0);
    EXPECT_EQ(Draw().size(), 3u);
    const std::string off = "RUDODebugLinesMgr.showDebugLines(" + std::to_string(kDlKey * 65536 + 0xFFFF) + ", false)";
    ASSERT_EQ(Run(off.c_str()), 0);
    EXPECT_FALSE(mgr->SelectStyleSet(kDlKey));
    EXPECT_TRUE(Draw().empty());
    const std::string on = "RUDODebugLinesMgr.showDebugLines(" + std::to_string(kDlKey * 65536 + 0xFFFF) + ")";
    ASSERT_EQ(Run(on.c_str()), 0);
    EXPECT_EQ(Draw().size(), 3u);
}

TEST_F(DebugLinesTest, TheShowFlagHidesEveryClassAndKeepsTheStyles) {
    ASSERT_EQ(Style(2, ", 1.5, 0, 1, 0, 1"), 0);
    ASSERT_EQ(Run("RUDODebugLinesMgr.showDebugLines(false)"), 0);
    EXPECT_FALSE(mgr->IsVisible());
    EXPECT_TRUE(Draw().empty());
    ASSERT_EQ(Run("RUDODebugLinesMgr.showDebugLines('yes')"), 0);  // no boolean: the default, true
    const std::vector<ShapeCall> calls = Draw();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].v[0], 1.5f);
}

TEST_F(DebugLinesTest, ResizingKeepsTheFirstStylesAndNewOnesStartUnset) {
    ASSERT_EQ(Style(0, ", 4"), 0);
    ASSERT_EQ(Style(2, ", 4"), 0);
    mgr->ReserveStyleSet(kDlKey, 1);
    EXPECT_EQ(mgr->GetStyleSet(kDlKey)->styles.size, 1u);
    EXPECT_EQ(mgr->GetStyleSet(kDlKey)->styles.data[0].width, 4.0f);
    mgr->ReserveStyleSet(kDlKey, 3);
    EXPECT_EQ(mgr->GetStyleSet(kDlKey)->styles.data[2].state, uint32_t(RUDODebugLineStyle::UNSET));
    EXPECT_EQ(Draw().size(), 3u);  // element 0 only
}

TEST_F(DebugLinesTest, SetStyleLeavesTheSelectedSetAlone) {
    ASSERT_EQ(Style(0, ", 1"), 0);
    ASSERT_TRUE(mgr->SelectStyleSet(kDlKey));
    // A script sets another class's style, or one of a key without a set,
    // while the render thread is between SelectStyleSet and Bind.
    const std::string other = "RUDODebugLinesMgr.setStyle(" + std::to_string(kDlOther * 65536) + ", 1)";
    ASSERT_EQ(Run(other.c_str()), 0);
    ASSERT_EQ(Run("RUDODebugLinesMgr.setStyle(123 * 65536, 1)"), 0);
    EXPECT_EQ(mgr->GetCurrentSet(), mgr->GetStyleSet(kDlKey));
    EXPECT_TRUE(mgr->IsStyleVisible(0));
    EXPECT_EQ(mgr->GetStyleSet(kDlOther)->styles.data[0].state, uint32_t(RUDODebugLineStyle::SHOWN));
}

// Whether any debug walk can draw at all follows the same rules as drawing:
// a shown style of an enabled set, with the show flag on.
TEST_F(DebugLinesTest, AnyStyleShownFollowsWhatCouldDraw) {
    const std::string other = std::to_string(kDlOther * 65536);
    const std::string master = std::to_string(kDlOther * 65536 + 0xFFFF);
    const struct {
        const char* step;
        std::string code;
        bool shown;
    } steps[] = {
        {"no style set yet", "", false},
        {"a master constant sets no style", "RUDODebugLinesMgr.setStyle(" + master + ", 2)", false},
        {"another class's style shown", "RUDODebugLinesMgr.setStyle(" + other + ", 2)", true},
        {"its set disabled", "RUDODebugLinesMgr.showDebugLines(" + master + ", false)", false},
        {"its set enabled again", "RUDODebugLinesMgr.showDebugLines(" + master + ")", true},
        {"the show flag off", "RUDODebugLinesMgr.showDebugLines(false)", false},
        {"the show flag on", "RUDODebugLinesMgr.showDebugLines(true)", true},
        {"the style hidden by width 0", "RUDODebugLinesMgr.setStyle(" + other + ", 0)", false},
    };
    for (const auto& s : steps) {
        if (!s.code.empty()) ASSERT_EQ(Run(s.code.c_str()), 0) << s.step;
        EXPECT_EQ(mgr->AnyStyleShown(), s.shown) << s.step;
    }
}

// In the two-thread loop the render thread draws with the switch and the
// styles of the last hand-over: scripts changing them on the update thread
// reach the drawing at the next one.
TEST_F(DebugLinesTest, TheTwoThreadLoopDrawsWithTheStylesOfTheLastHandOver) {
    RUDORenderMgr* render = RUDORenderMgr::Affirm();
    ASSERT_EQ(Style(0, ", 2, 1, 0, 0, 1"), 0);
    mgr->CaptureRenderState();
    render->SetAsync(true);
    const size_t before = Draw().size();
    EXPECT_EQ(before, 3u);
    // Changed between hand-overs: the frame keeps what was captured.
    ASSERT_EQ(Style(1, ", 3, 0, 1, 0, 1"), 0);
    ASSERT_EQ(Run("RUDODebugLinesMgr.showDebugLines(false)"), 0);
    EXPECT_TRUE(mgr->IsVisible());
    EXPECT_EQ(Draw().size(), before);
    ASSERT_EQ(Style(0, ", 0"), 0);
    EXPECT_TRUE(mgr->AnyStyleShown());
    EXPECT_EQ(Draw().size(), before);
    // The next hand-over: hidden.
    mgr->CaptureRenderState();
    EXPECT_FALSE(mgr->IsVisible());
    EXPECT_FALSE(mgr->AnyStyleShown());
    EXPECT_TRUE(Draw().empty());
    ASSERT_EQ(Run("RUDODebugLinesMgr.showDebugLines(true)"), 0);
    mgr->CaptureRenderState();
    // Element 1 only, as set before the last but one hand-over.
    const std::vector<ShapeCall> calls = Draw();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].v[0], 3.0f);
    EXPECT_EQ(calls[2].v[0], 1.0f);
    render->SetAsync(false);
    EXPECT_TRUE(mgr->IsVisible());
}
