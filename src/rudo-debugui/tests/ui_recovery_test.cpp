// A frame step that fails: a check the library fails inside a binding
// (script misuse the bookkeeping cannot see) becomes a script error naming
// the binding and the check; an engine assertion report raised from the
// callback returns to the frame step's recovery point. Either way the
// process lives, the frame is not rendered, the prop is disabled for good,
// the script runtime goes on working and other props are unaffected.
#include <cstdarg>
#include <string>

#include "UiTestSupport.h"
#include "jb-core/jb_assert.h"
#include "jb-core/jb_format.h"

namespace {

std::string gRecoveryPrinted;

int RecoveryPrint(const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    gRecoveryPrinted += text;
    return 0;
}

// A native function a script can call that raises an engine assertion
// report, beneath a few script frames of its own.
int RecoveryEngineAssert(lua_State*) {
    jb_assert_failed("count <= limit", "Thing::Grow", "thing.cpp", 12);
    return 0;
}

class UiRecoveryTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        UiAffirmManagers();
        lua_register(L, "engineAssert", RecoveryEngineAssert);
        ASSERT_EQ(Run("ui = RUDOImGui.new(); ui:init(); ui:setSize(640, 480)"
                      " other = RUDOImGui.new(); other:init(); other:setSize(640, 480)"
                      " other:setCallback(function(ui) ui.Begin('o') ui.Text('still here') ui.End() end)"),
                  0);
        ui = UiFromGlobal(L, "ui");
        other = UiFromGlobal(L, "other");
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(other, nullptr);
        gRecoveryPrinted.clear();
        previousPrint = jb_set_core_vprintf_func(RecoveryPrint);
    }
    void TearDown() override {
        jb_set_core_vprintf_func(previousPrint);
        RudoLuaTest::TearDown();
    }
    void StepBoth() {
        time += 1.0 / 60;
        UiStep(ui, time);
        UiStep(other, time);
    }
    RUDOImGui* ui = nullptr;
    RUDOImGui* other = nullptr;
    JBVPrintfFunc previousPrint = nullptr;
    double time = 0;
};

// Each misuse reaches a check of the library; the script sees the error.
TEST_F(UiRecoveryTest, AFailedLibraryCheckIsAScriptErrorAndDisablesTheProp) {
    const struct {
        const char* body;
        const char* binding;
    } cases[] = {
        {"ui.SetNextWindowPos(0, 0, RUDOImGui.Cond_Once + RUDOImGui.Cond_Always)", "SetNextWindowPos"},
        {"ui.Begin('w') ui.BeginTable('t', 0) ui.End()", "BeginTable"},
        {"ui.Begin('w') ui.IsMouseDown(9) ui.End()", "IsMouseDown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(Run("ui = RUDOImGui.new(); ui:init(); ui:setSize(640, 480)"), 0);
        ui = UiFromGlobal(L, "ui");
        ASSERT_EQ(Run((std::string("ui:setCallback(function(ui) ui.Text('before') "
                                   "local ok, e = pcall(function() ") +
                       c.body + " end) caught = e end)")
                          .c_str()),
                  0);
        StepBoth();
        const int frames = ui->GetContext()->FrameCount;
        EXPECT_NE(String("return tostring(caught)").find(std::string(c.binding) + ": the library refused the call ("),
                  std::string::npos)
            << String("return tostring(caught)");
        EXPECT_FALSE(ui->IsEnabled());
        EXPECT_TRUE(ui->mDrawData.mLists.empty());
        EXPECT_EQ(jb_get_assert_recovery(), nullptr);
        // Disabled for good: no more frames; the other prop goes on.
        StepBoth();
        StepBoth();
        EXPECT_EQ(ui->GetContext()->FrameCount, frames);
        EXPECT_TRUE(other->IsEnabled());
        EXPECT_FALSE(other->mDrawData.mLists.empty());
        ASSERT_EQ(Run("ui = nil collectgarbage() collectgarbage()"), 0);  // its context destroyed mid-frame
    }
    EXPECT_NE(gRecoveryPrinted.find("Assertion ("), std::string::npos) << gRecoveryPrinted;
    EXPECT_EQ(other->mUnbalancedFrames, 0u);
}

// An engine assertion report beneath script frames of the callback: back at
// the recovery point, the callback's thread is left behind and the main
// stack is as it was.
TEST_F(UiRecoveryTest, AnEngineAssertionInTheCallbackReturnsToTheFrameStep) {
    ASSERT_EQ(Run(R"(
        reached = 0
        ui:setCallback(function(ui)
            ui.Begin('w')
            reached = 1
            local function deeper() pcall(function() engineAssert() end) reached = 2 end
            deeper()
            reached = 3
            ui.End()
        end)
    )"),
              0);
    const int top = lua_gettop(L);
    StepBoth();
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(Number("return reached"), 1);
    EXPECT_EQ(gRecoveryPrinted, "Assertion (count <= limit) failed in function Thing::Grow, thing.cpp (12)\n");
    EXPECT_FALSE(ui->IsEnabled());
    EXPECT_EQ(jb_get_assert_recovery(), nullptr);
    StepBoth();
    EXPECT_EQ(Number("return reached"), 1);  // no more frames
    // The runtime goes on: errors, protected calls and collections, and
    // the other prop's frames with a callback that fails.
    EXPECT_EQ(String("local ok, e = pcall(error, 'later') return tostring(ok) .. ' ' .. e"), "false later");
    ASSERT_EQ(Run("other:setCallback(function(ui) ui.Begin('o') ui.Text('x') error('in the frame') end)"
                  " collectgarbage() collectgarbage()"),
              0);
    BeginCapture();
    StepBoth();
    StepBoth();
    EXPECT_NE(EndCapture().find("in the frame"), std::string::npos);
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_EQ(other->mUnbalancedFrames, 2u);
    EXPECT_FALSE(other->mDrawData.mLists.empty());
    ASSERT_EQ(Run("ui = nil collectgarbage() collectgarbage()"), 0);
}

}  // namespace
