// The prop without a window: class constants, the frame step (delta time,
// capture events, no callback, no size), the input methods, style colours
// and themes, fonts (also asked for from inside a frame), methods before
// "init", and two props with contexts of their own.
#include <imgui.h>
#include <imgui_internal.h>

#include <sstream>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "rudo-debugui/RUDOImGuiCompat.h"
#include "rudo-gfx/textures/RUDOImageTexture.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "testing/JBTestSupport.h"

namespace {

class UiPropTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        UiAffirmManagers();
        ASSERT_EQ(Run("ui = RUDOImGui.new(); ui:init(); ui:setSize(640, 480)"), 0);
        ui = UiFromGlobal(L, "ui");
        ASSERT_NE(ui, nullptr);
    }
    void Step() { UiStep(ui, time += 1.0 / 60); }
    ImGuiIO& IO() { return ui->GetContext()->IO; }
    ImVec4 Color(int libraryIndex) { return ui->GetContext()->Style.Colors[libraryIndex]; }
    RUDOImGui* ui = nullptr;
    double time = 0;
};

TEST_F(UiPropTest, ClassConstantsFollowTheDockingBuildsNumbers) {
    const struct {
        const char* name;
        double value;
    } rows[] = {
        {"IMGUI_VERSION_NUM", 18946},
        {"EVENT_CAPTURE_KEYBOARD", 7},
        {"EVENT_CAPTURE_MOUSE", 8},
        {"EVENT_RELEASE_KEYBOARD", 9},
        {"EVENT_RELEASE_MOUSE", 10},
        {"EVENT_START_TEXTINPUT", 11},
        {"EVENT_STOP_TEXTINPUT", 12},
        {"EVENT_START", 4},
        {"Key_None", 0},
        {"Key_Tab", 512},
        {"Key_A", 546},
        {"Key_0", 536},
        {"Key_F12", 583},
        {"Key_KeypadEnter", 615},
        {"Key_KeyPadEnter", 615},
        {"Key_ReservedForModSuper", 651},
        {"Key_COUNT", 652},
        {"Mod_Shortcut", 2048},
        {"Mod_Ctrl", 4096},
        {"Key_ModShift", 8192},
        {"Col_Text", 0},
        {"Col_DockingPreview", 38},
        {"Col_PlotLines", 40},
        {"Col_TextSelectedBg", 49},
        {"Col_ModalWindowDimBg", 54},
        {"Col_COUNT", 55},
        {"StyleVar_COUNT", 28},
        {"StyleVar_SeparatorTextPadding", 27},
        {"WindowFlags_NoDecoration", 43},
        {"WindowFlags_NoDocking", 1 << 21},
        {"TreeNodeFlags_CollapsingHeader", 26},
        {"TableFlags_Borders", 1920},
        {"Dir_None", -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Number((std::string("return RUDOImGui.") + r.name).c_str()), r.value) << r.name;
    EXPECT_EQ(String("return RUDOImGui.IMGUI_VERSION"), "1.89.5 WIP");
}

// Every enumeration constant against the table ui_constants_oracle.py
// computes from the packaged header and the scripts' numbering; and no
// constant of those groups beyond it.
TEST_F(UiPropTest, EnumerationConstantsMatchTheTableComputedFromTheHeader) {
    std::string table;
    ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-debugui/tests/ui_constants_oracle.py", {}, &table), 0)
        << table;
    lua_pushstring(L, table.c_str());
    lua_setglobal(L, "oracle");
    ASSERT_EQ(Run(R"(
        expected, groups, bad, count = {}, {}, {}, 0
        for name, value in oracle:gmatch('(%S+) (%S+)\n') do
            expected[name] = tonumber(value)
            groups[name:match('^(%w+)_')] = true
            count = count + 1
        end
        for name, value in pairs(expected) do
            if RUDOImGui[name] ~= value then
                bad[#bad + 1] = name .. '=' .. tostring(RUDOImGui[name]) .. ' (want ' .. value .. ')'
            end
        end
        for name, value in pairs(RUDOImGui) do
            local group = type(name) == 'string' and name:match('^(%w+)_')
            if group and groups[group] and expected[name] == nil then bad[#bad + 1] = name .. ' (extra)' end
        end
        table.sort(bad)
    )"),
              0);
    EXPECT_EQ(Number("return count"), 623);
    EXPECT_EQ(String("return table.concat(bad, ', ')"), "");
}

// The action's and the graphics prop base's constants answer from the
// class table as they do from the graphics prop's own.
TEST_F(UiPropTest, ClassTableCarriesTheActionAndGraphicsPropConstants) {
    RUDORegisterLuaClasses<RUDOGraphicsProp>();
    ASSERT_EQ(Run(R"(
        missing, seen = {}, 0
        for name, value in pairs(RUDOGraphicsProp) do
            if type(value) == 'number' and name:match('^[A-Z][A-Z0-9_]+$') then
                seen = seen + 1
                if RUDOImGui[name] ~= value then missing[#missing + 1] = name end
            end
        end
        table.sort(missing)
    )"),
              0);
    EXPECT_GT(Number("return seen"), 60);
    EXPECT_EQ(String("return table.concat(missing, ', ')"), "");
    EXPECT_EQ(Number("return RUDOImGui.EVENT_STOP"), 5);
    EXPECT_EQ(Number("return RUDOImGui.GL_ONE_MINUS_SRC_ALPHA"),
              Number("return RUDOGraphicsProp.GL_ONE_MINUS_SRC_ALPHA"));
    EXPECT_EQ(String("return type(RUDOImGui.IMGUI_VERSION)"), "string");
}

TEST_F(UiPropTest, FrameStepsDeltaTimeAndCaptureEvents) {
    ASSERT_EQ(Run(R"(
        events = {}
        for _, id in ipairs({RUDOImGui.EVENT_CAPTURE_MOUSE, RUDOImGui.EVENT_RELEASE_MOUSE,
                             RUDOImGui.EVENT_CAPTURE_KEYBOARD, RUDOImGui.EVENT_RELEASE_KEYBOARD}) do
            ui:setListener(id, function(self) events[#events + 1] = id; assert(self == ui) end)
        end
        ui:setCallback(function(ui)
            ui.SetNextWindowPos(10, 10, RUDOImGui.Cond_Always)
            ui.SetNextWindowSize(200, 100, RUDOImGui.Cond_Always)
            ui.Begin('w') ui.End()
        end)
    )"),
              0);
    Step();
    EXPECT_EQ(IO().DeltaTime, 0.0f);  // the first frame after "init"
    ui->SendMouseMove(50, 50);
    Step();
    EXPECT_NEAR(IO().DeltaTime, 1.0 / 60, 1e-6);
    Step();
    Step();
    // The flag seen at one frame raises its event at the start of the next.
    EXPECT_EQ(String("return table.concat(events, ',')"), "8");
    ui->SendMouseMove(600, 400);
    Step();
    Step();
    Step();
    EXPECT_EQ(String("return table.concat(events, ',')"), "8,10");
}

TEST_F(UiPropTest, WithoutSizeOrCallbackFramesStillRun) {
    Step();
    EXPECT_EQ(ui->GetContext()->FrameCount, 1);
    ASSERT_EQ(Run("ui:setCallback(function(ui) ui.Begin('w') ui.Text('t') ui.End() end)"), 0);
    Step();
    Step();
    EXPECT_FALSE(ui->mDrawData.mLists.empty());
    ASSERT_EQ(Run("ui:setSize(0.5, 480)"), 0);
    Step();
    EXPECT_TRUE(ui->mDrawData.mLists.empty());  // below one pixel: nothing captured
    // A prop never started as an action runs no frame by itself; one
    // without "init" does nothing at all.
    ASSERT_EQ(Run("bare = RUDOImGui.new() bare:setSize(10, 10) bare:sendKeyEvent(RUDOImGui.Key_A) "
                  "bare:setStyleColor(2) bare:themeYoRHa() bare:setFont() bare:sendTextEvent('x')"),
              0);
    RUDOImGui* bare = UiFromGlobal(L, "bare");
    bare->StepFrame();
    bare->Update();
    EXPECT_EQ(bare->GetContext(), nullptr);
    EXPECT_TRUE(bare->mDrawData.mLists.empty());
}

TEST_F(UiPropTest, InputMethodsQueueIntoTheirOwnContext) {
    const int a = RUDOImGuiCompat::Key(546);
    ASSERT_EQ(Run("ui:sendKeyEvent(0) ui:sendKeyEvent(300) ui:sendKeyEvent(RUDOImGui.Key_A)"), 0);
    for (int i = 0; i < 512; ++i) EXPECT_EQ(IO().KeysDown[i], i == a) << i;
    ASSERT_EQ(Run("ui:sendKeyEvent(RUDOImGui.Key_A, false) ui:sendModifierState(true)"), 0);
    EXPECT_FALSE(IO().KeysDown[a]);
    EXPECT_TRUE(IO().KeyShift);
    EXPECT_FALSE(IO().KeyCtrl || IO().KeyAlt || IO().KeySuper);
    ASSERT_EQ(Run("ui:sendModifierState(false, false, false, false, true)"), 0);
    EXPECT_TRUE(IO().KeyCtrl);  // the shortcut modifier
    ASSERT_EQ(Run("ui:sendMouseButtonEvent(3, true) ui:sendMouseButtonEvent(4, true) ui:sendMouseButtonEvent(1, true)"),
              0);
    EXPECT_TRUE(IO().MouseDown[1]);
    EXPECT_FALSE(IO().MouseDown[3] || IO().MouseDown[4]);
    ASSERT_EQ(Run("ui:sendMouseWheelEvent(1, -2) ui:sendMouseMoveEvent(12, 34) ui:sendTextEvent('h\xC3\xA9')"), 0);
    EXPECT_EQ(IO().MouseWheelH, 1.0f);
    EXPECT_EQ(IO().MouseWheel, -2.0f);
    ASSERT_EQ(IO().InputQueueCharacters.Size, 2);  // one per code point
    EXPECT_EQ(IO().InputQueueCharacters[1], 0xE9);
    // The move came after a button changed: it waits for the next frame,
    // which sees the press where it happened.
    EXPECT_NE(IO().MousePos.x, 12.0f);
    Step();
    Step();
    EXPECT_EQ(IO().MousePos.x, 12.0f);
}

// Button changes and moves between two frames reach the frames in order,
// each button change seen by a frame of its own: a click sent as one pair is
// a press in one frame and a release in the next, at the place it happened.
// A case is the events sent before each frame ("d" press and "u" release of
// the left button, "m<x>" a move to (x, 30)); the frames show a button over
// x 20..120, y 20..40, and count its clicks.
TEST_F(UiPropTest, MouseEventsBetweenFramesAreEachSeen) {
    ASSERT_EQ(Run(R"(
        clicks = 0
        ui:setCallback(function(ui)
            ui.SetNextWindowPos(0, 0, RUDOImGui.Cond_Always)
            ui.SetNextWindowSize(640, 480, RUDOImGui.Cond_Always)
            ui.Begin('w', true, RUDOImGui.WindowFlags_NoTitleBar + RUDOImGui.WindowFlags_NoMove)
            ui.SetCursorScreenPos(20, 20)
            if ui.Button('Press', 100, 20) then clicks = clicks + 1 end
            ui.End()
        end)
    )"),
              0);
    struct Case {
        std::vector<const char*> before;  // events before frame 1, 2, ...
        const char* seen;                 // what the frames see, one word a frame: D or U, the pointer's x
        int clicks;
    };
    const Case cases[] = {
        {{"d u"}, "D50 U50", 1},
        {{"d u d u d u"}, "D50 U50 D50 U50 D50 U50", 3},
        {{"d", "u"}, "D50 U50", 1},
        {{"d u", "d u"}, "D50 U50 D50 U50", 2},
        {{"m60 d m400 u m70"}, "D60 U400 U70", 0},  // released away from the button
        {{"m400 d m60 u"}, "D400 U60", 0},          // pressed away from it
        {{"u u d d u"}, "D50 U50", 1},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const char* b : c.before) all += std::string(b) + " | ";
        SCOPED_TRACE(all);
        ASSERT_EQ(Run("ui:sendMouseButtonEvent(0, false) ui:sendMouseMoveEvent(50, 30)"), 0);
        for (int i = 0; i < 3; ++i) Step();
        ASSERT_EQ(Run("clicks = 0"), 0);
        std::vector<std::string> seen;
        for (size_t frame = 0; frame < c.before.size() + 6; ++frame) {
            if (frame < c.before.size()) {
                std::string code;
                std::istringstream words(c.before[frame]);
                for (std::string w; words >> w;)
                    code += w == "d"   ? "ui:sendMouseButtonEvent(0, true) "
                            : w == "u" ? "ui:sendMouseButtonEvent(0, false) "
                                       : "ui:sendMouseMoveEvent(" + w.substr(1) + ", 30) ";
                ASSERT_EQ(Run(code.c_str()), 0) << code;
            }
            Step();
            seen.push_back((IO().MouseDown[0] ? "D" : "U") + std::to_string(int(IO().MousePos.x)));
        }
        // Once the events ran out the frames keep the last state.
        std::string got;
        for (size_t i = 0; i < seen.size(); ++i)
            if (i == 0 || seen[i] != seen[i - 1] || i < c.before.size()) got += (got.empty() ? "" : " ") + seen[i];
        EXPECT_EQ(got, c.seen);
        EXPECT_EQ(Number("return clicks"), c.clicks);
    }
}

TEST_F(UiPropTest, StyleColoursAndThemes) {
    ASSERT_EQ(Run("ui:setStyleColor(55, 0, 0, 0, 0) ui:setStyleColor(-1, 0, 0, 0, 0) ui:setStyleColor(2)"), 0);
    EXPECT_EQ(Color(ImGuiCol_WindowBg).x, 1.0f);
    EXPECT_EQ(Color(ImGuiCol_WindowBg).w, 1.0f);
    // The scripts' numbers past the two docking colours land two lower.
    ASSERT_EQ(Run("ui:setStyleColor(RUDOImGui.Col_PlotLines, 0.25, 0.5, 0.75, 1)"), 0);
    EXPECT_EQ(Color(ImGuiCol_PlotLines).y, 0.5f);
    // How many colours each theme writes: every colour set to a marker first.
    const struct {
        const char* theme;
        int written;
    } themes[] = {{"themeDark", 42}, {"themeHalfLife", 48}, {"themeYoRHa", 48}};
    for (const auto& t : themes) {
        for (int i = 0; i < ImGuiCol_COUNT; ++i) ui->GetContext()->Style.Colors[i] = ImVec4(-7, -7, -7, -7);
        ASSERT_EQ(Run((std::string("ui:") + t.theme + "()").c_str()), 0);
        int written = 0;
        for (int i = 0; i < ImGuiCol_COUNT; ++i) written += Color(i).w != -7;
        // the library lacks the two docking colours, which no theme writes
        EXPECT_EQ(written, t.written) << t.theme;
    }
    // Dark after YoRHa keeps YoRHa's tab colours, NavWindowingDimBg and style values.
    ASSERT_EQ(Run("ui:themeYoRHa() ui:themeDark()"), 0);
    EXPECT_FLOAT_EQ(Color(ImGuiCol_Tab).x, 0.51f);
    EXPECT_FLOAT_EQ(Color(ImGuiCol_NavWindowingDimBg).w, 0.2f);
    EXPECT_EQ(ui->GetContext()->Style.ItemSpacing.x, 10.0f);
    EXPECT_EQ(ui->GetContext()->Style.WindowMenuButtonPosition, ImGuiDir_Right);
    EXPECT_FLOAT_EQ(Color(ImGuiCol_WindowBg).x, 0.06f);
}

TEST_F(UiPropTest, FontsAddedAlsoFromInsideAFrame) {
    ImFontAtlas* atlas = ui->GetContext()->IO.Fonts;
    const int before = atlas->Fonts.Size;
    ASSERT_EQ(Run("ui:setFont()"), 0);  // no "imgui_font.ttf" here: the default font stays
    EXPECT_EQ(atlas->Fonts.Size, before);
    ASSERT_EQ(Run("ui:setFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')"), 0);
    EXPECT_EQ(atlas->Fonts.Size, before + 1);
    EXPECT_EQ(ui->GetContext()->IO.FontDefault->FontSize, 16.0f);
    EXPECT_EQ(ui->mMaterial.mTexture.Get(), nullptr);  // the material is made by the first node update
    Step();
    EXPECT_EQ(ui->mMaterial.mTexture.Get(), static_cast<RUDOTextureBase*>(ui->mAtlas.Get()));
    // From the callback: added once the frame has rendered.
    ASSERT_EQ(Run("ui:setCallback(function(ui) ui:setFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 30) end)"),
              0);
    Step();
    EXPECT_EQ(atlas->Fonts.Size, before + 2);
    EXPECT_EQ(ui->GetContext()->IO.FontDefault->FontSize, 30.0f);
    EXPECT_EQ(ui->mMaterial.mTexture.Get(), static_cast<RUDOTextureBase*>(ui->mAtlas.Get()));
}

TEST_F(UiPropTest, TwoPropsEachFrameActsOnItsOwnContext) {
    ASSERT_EQ(Run(R"(
        other = RUDOImGui.new() other:init() other:setSize(100, 100)
        seen = {}
        ui:setCallback(function(self) seen[#seen + 1] = 'ui' .. ui.GetFrameCount() end)
        other:setCallback(function(self) seen[#seen + 1] = 'other' .. self.GetFrameCount() end)
    )"),
              0);
    RUDOImGui* other = UiFromGlobal(L, "other");
    Step();
    Step();
    UiStep(other, time);
    EXPECT_EQ(String("return table.concat(seen, ',')"), "ui1,ui2,other1");
    EXPECT_NE(ui->GetContext(), other->GetContext());
}

}  // namespace
