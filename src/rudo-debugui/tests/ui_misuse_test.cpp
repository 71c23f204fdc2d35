// What a script can do to the debug interface from outside a frame, or from
// one prop's frame to another prop, and still have the game go on: every
// binding called where no frame is open raises; a call on another prop
// inside a callback leaves the callback's widgets working; a font file
// that is not a font is refused with a log line; whatever a frame leaves
// open is reported once per kind; a pop or push the frame cannot balance
// raises.
#include <string>

#include "UiTestSupport.h"
#include "rudo-debugui/RUDOImGuiCompat.h"
#include "testing/JBTestSupport.h"

namespace {

class UiMisuseTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        UiAffirmManagers();
        ASSERT_EQ(Run("ui = RUDOImGui.new(); ui:init(); ui:setSize(640, 480)"), 0);
        ui = UiFromGlobal(L, "ui");
        ASSERT_NE(ui, nullptr);
    }
    // One frame whose callback runs `body` (Lua, `ui` in scope).
    void Frame(const std::string& body) {
        const std::string chunk = "ui:setCallback(function(ui) " + body + " end)";
        ASSERT_EQ(Run(chunk.c_str()), 0) << chunk;
        UiStep(ui, time += 1.0 / 60);
    }
    size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    RUDOImGui* ui = nullptr;
    double time = 0;
};

// Every library binding of the prop, called with no frame open: before any
// frame, and after one (when the library's context is still current).
TEST_F(UiMisuseTest, EveryBindingOutsideTheCallbackRaises) {
    const char* check = R"(
        local names, refused, other = {}, 0, {}
        for name, f in pairs(RUDOImGui.getInterfaceTable()) do
            if type(f) == 'function' and name:match('^%u') then
                names[#names + 1] = name
                local ok, err = pcall(f, 'x', 1, 1)
                if not ok and tostring(err):find(name .. ': called outside the debug interface callback', 1, true) then
                    refused = refused + 1
                else
                    other[#other + 1] = name .. ' -> ' .. tostring(ok) .. ' ' .. tostring(err)
                end
            end
        end
        result = ('%d of %d refused; %s'):format(refused, #names, table.concat(other, '; '))
        return #names > 300 and refused == #names
    )";
    ASSERT_EQ(Run("inFrame = false"), 0);
    EXPECT_TRUE(Bool(check)) << String("return result");
    Frame("ui.Begin('w') ui.Text('in frame') ui.End() inFrame = true");
    ASSERT_TRUE(Bool("return inFrame"));
    EXPECT_TRUE(Bool(check)) << String("return result");
    // The frames go on.
    Frame("ui.Begin('w') ui.Text('in frame again') ui.End()");
    EXPECT_TRUE(ui->IsEnabled());
    EXPECT_EQ(ui->mUnbalancedFrames, 0u);
    EXPECT_FALSE(ui->mDrawData.mLists.empty());
}

// Inside the callback of `ui`, a call on another prop that makes that
// prop's context current; the widgets after it still go to `ui`'s window.
TEST_F(UiMisuseTest, CallsOnAnotherPropInsideTheCallbackLeaveItsWidgetsWorking) {
    const std::string font = jbtest::SourceRoot() + "/src/rudo-debugui/tests/data/text.ttf";
    ASSERT_EQ(Run("other = RUDOImGui.new(); other:init(); other:setSize(320, 240)"), 0);
    const std::string calls[] = {
        "local o = RUDOImGui.new(); o:init(); keep = o",
        "other:themeDark()",
        "other:themeHalfLife()",
        "other:themeYoRHa()",
        "other:setStyleColor(1, 1, 0, 0, 1)",
        "other:setFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 14)",
        "other:setFont('" + font + "', 14)",
        "local o = RUDOImGui.new(); o:init(); o = nil; collectgarbage(); collectgarbage()",
    };
    for (const std::string& call : calls) {
        SCOPED_TRACE(call);
        ASSERT_EQ(Run("after = nil"), 0);
        Frame("ui.Begin('w') " + call + " ui.Text('after the call') after = ui.GetWindowSize() ui.End()");
        EXPECT_TRUE(ui->IsEnabled());
        EXPECT_EQ(ui->mUnbalancedFrames, 0u);
        EXPECT_EQ(RUDOImGuiCompat::OpenCount(), 0u);
        // The window the widgets went into is `ui`'s own, of its own size.
        ASSERT_TRUE(Bool("return after ~= nil"));
        EXPECT_GT(Number("return after.x"), 0);
        Frame("ui.Begin('w') ui.Text('next frame') ui.End()");
        EXPECT_TRUE(ui->IsEnabled());
        EXPECT_FALSE(ui->mDrawData.mLists.empty());
    }
}

// setFont with files that are no font the library can read: refused with a
// log line naming the file, the prop and its atlas as they were. A real
// outline font is taken.
TEST_F(UiMisuseTest, FontFilesThatAreNoFontAreRefusedWithALogLine) {
    const std::string data = jbtest::SourceRoot() + "/src/rudo-debugui/tests/data/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::vector<uint8_t> real = jbtest::ReadFileBytes(dejavu);
    ASSERT_GT(real.size(), 4096u);
    // The real font cut after its table directory: its tables lie past the end.
    const std::vector<uint8_t> cut(real.begin(), real.begin() + 512);
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("cut.ttf"), cut));
    const std::string refused[] = {data + "short.ttf", data + "text.ttf", dir.file("cut.ttf"),
                                   dir.file("no such font.ttf")};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        BeginCapture();
        const std::string call = "ok, err = pcall(function() ui:setFont('" + path + "', 16) end)";
        ASSERT_EQ(Run(call.c_str()), 0);
        Frame("ui.Begin('w') ui.Text('still here') ui.End()");
        Frame("ui.Begin('w') ui.Text('still here') ui.End()");
        const std::string log = EndCapture();
        EXPECT_TRUE(Bool("return ok")) << String("return tostring(err)");
        EXPECT_EQ(Count(log, "setFont: " + path + " refused"), 1u) << log;
        EXPECT_TRUE(ui->IsEnabled());
        EXPECT_FALSE(ui->mDrawData.mLists.empty());
    }
    // Asked for from the callback: refused once the frame has rendered.
    BeginCapture();
    Frame("ui.Begin('w') ui:setFont('" + data + "short.ttf', 16) ui.Text('x') ui.End()");
    Frame("ui.Begin('w') ui.Text('still here') ui.End()");
    std::string log = EndCapture();
    EXPECT_EQ(Count(log, "short.ttf refused"), 1u) << log;
    EXPECT_TRUE(ui->IsEnabled());
    // A real font: no refusal.
    BeginCapture();
    ASSERT_EQ(Run(("ui:setFont('" + dejavu + "', 16)").c_str()), 0);
    Frame("ui.Begin('w') ui.Text('real font') ui.End()");
    log = EndCapture();
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    EXPECT_TRUE(ui->IsEnabled());
}

// Ten thousand identifiers left open inside a window, then as many at the
// end of the frame: one log line each time, with the count.
TEST_F(UiMisuseTest, WhatAFrameLeavesOpenIsReportedOncePerKind) {
    BeginCapture();
    Frame("ui.Begin('w') for i = 1, 10000 do ui.PushID('id' .. i) end ui.End()");
    Frame(
        "ui.Begin('w') ui.End() for i = 1, 10000 do ui.PushID('id' .. i) end "
        "ui.PushStyleVar(RUDOImGui.StyleVar_Alpha, 0.5) ui.PushStyleVar(RUDOImGui.StyleVar_Alpha, 0.5)");
    const std::string log = EndCapture();
    EXPECT_EQ(Count(log, "identifier"), 2u) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "End: closing the 10000 identifier entries left open inside it"), 1u) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "the frame ended with 10000 identifier entries open; closed"), 1u) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "the frame ended with 2 style variable entries open; closed"), 1u) << log.substr(0, 2000);
    EXPECT_EQ(RUDOImGuiCompat::OpenCount(), 0u);
    Frame("ui.Begin('w') ui.Text('fine') ui.End()");
    EXPECT_TRUE(ui->IsEnabled());
}

// A pop of a font never pushed and a push of a style variable the library
// does not have raise, as every other bad pop does; the frame goes on.
TEST_F(UiMisuseTest, PopFontWithoutAPushAndAnUnknownStyleVariableRaise) {
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"ui.PopFont()", "PopFont: no open font to close"},
        {"ui.PushStyleVar(99999, 1)", "PushStyleVar: unknown style variable 99999"},
        {"ui.PushStyleVar(-1, 1)", "PushStyleVar: unknown style variable -1"},
        {"ui.PushStyleVar_2(99999, 1, 1)", "PushStyleVar_2: unknown style variable 99999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Frame(std::string("ui.Begin('w') ok, err = pcall(function() ") + c.call +
              " end) err = tostring(err) ui.Text('after') ui.End()");
        EXPECT_FALSE(Bool("return ok"));
        EXPECT_NE(String("return err").find(c.error), std::string::npos) << String("return err");
        EXPECT_EQ(ui->mUnbalancedFrames, 0u);
        EXPECT_TRUE(ui->IsEnabled());
    }
}

}  // namespace
