// The debug interface drawn on a real window under Xvfb, on the OpenGL 3
// backend and on the Direct3D 10 layer: a window with a menu bar, a
// button, a slider and a table, read back and compared with the picture
// ui_frame_oracle.py rasterises with numpy from the library's own draw
// lists and font atlas; the dark theme's window background where nothing
// else is drawn. Then the pointer and keyboard driven by xdotool reach the
// widgets through the prop's input methods (the button's callback runs,
// the slider moves, a key shows as held), and a theme and a font switch
// change the picture as they should.
#include <SDL2/SDL.h>
#include <imgui.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../../rudo-render/tests/RenderGLTest.h"
#include "UiTestSupport.h"
#include "d3d10/D3DCompiler.h"
#include "rudo-debugui/RUDOImGuiShaderSources.h"
#include "rudo-render/RUDODraw.h"
#include "testing/JBTestSupport.h"

namespace {

constexpr int kUiW = 320, kUiH = 240;

struct UiReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

const char* const kUiScene = R"(
    ui = RUDOImGui.new()
    ui:init()
    ui:setSize(320, 240)
    clicks, value, keyA = 0, 0.25, false
    ui:setCallback(function(ui)
        ui.SetNextWindowPos(8, 8, RUDOImGui.Cond_Always)
        ui.SetNextWindowSize(300, 220, RUDOImGui.Cond_Always)
        ui.Begin('Debug', true, RUDOImGui.WindowFlags_MenuBar + RUDOImGui.WindowFlags_NoCollapse)
        if ui.BeginMenuBar() then
            if ui.BeginMenu('File') then ui.MenuItem('Open') ui.EndMenu() end
            ui.EndMenuBar()
        end
        if ui.Button('Press', 120, 30) then clicks = clicks + 1 end
        button = {ui.GetItemRectMin(), ui.GetItemRectMax()}
        local _, v = ui.SliderFloat('value', value, 0, 1)
        value = v
        slider = {ui.GetItemRectMin(), ui.GetItemRectMax()}
        if ui.BeginTable('t', 2, RUDOImGui.TableFlags_Borders) then
            for r = 1, 3 do
                ui.TableNextRow()
                ui.TableNextColumn() ui.Text('row ' .. r)
                ui.TableNextColumn() ui.Text(tostring(r * r))
            end
            ui.EndTable()
        end
        keyA = ui.IsKeyDown(RUDOImGui.Key_A)
        ui.End()
    end)
    RUDORenderMgr.setRender({function()
        RUDODraw.setViewRect()
        RUDODraw.setClearColor(0, 0, 0, 1)
        RUDODraw.clear()
        RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
        RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 2 / 320, 0, -1, 0, -2 / 240, 1)
        RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
        RUDODraw.bind()
    end, ui})
)";

class UiPixelsTest : public RenderGLTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        OpenRenderGL("debugui pixels", kUiW, kUiH, GetParam());
        if (IsSkipped() || HasFatalFailure()) return;
        RUDOActionStackMgr::Affirm();
        RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, RUDOImGui>();
        ASSERT_EQ(Run(kUiScene), 0);
        ui = UiFromGlobal(L, "ui");
        ASSERT_NE(ui, nullptr);
    }

public:
    int RunChunk(const char* code) { return Run(code); }

protected:
    // One simulation step and one drawn frame; the window's RGB pixels,
    // top row first.
    std::vector<uint8_t> Frame() {
        UiStep(ui, time += 1.0 / 60);
        render->Render();
        mgr->GetGfxState().FlushToGPU();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        UiReadBack* read = new UiReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kUiW, kUiH, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> out(size_t(kUiW) * kUiH * 3);
        const bool topFirst = GetParam();  // the Direct3D 10 layer reads top row first
        for (int y = 0; y < kUiH && !read->bytes.empty(); ++y)
            for (int x = 0; x < kUiW; ++x)
                for (int c = 0; c < 3; ++c)
                    out[(size_t(y) * kUiW + x) * 3 + c] =
                        read->bytes[(size_t(topFirst ? y : kUiH - 1 - y) * kUiW + x) * 4 + c];
        read->Release();
        SDL_GL_SwapWindow(window);
        return out;
    }
    // The oracle's picture of the last captured frame.
    std::vector<uint8_t> Expected() {
        ImGui::SetCurrentContext(ui->GetContext());
        unsigned char* atlas = nullptr;
        int aw = 0, ah = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&atlas, &aw, &ah);
        const std::string dump = dir.file("frame.bin"), out = dir.file("frame.rgb");
        std::ofstream f(dump, std::ios::binary);
        auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        u32(kUiW), u32(kUiH), u32(uint32_t(aw)), u32(uint32_t(ah));
        f.write(reinterpret_cast<const char*>(atlas), std::streamsize(size_t(aw) * ah * 4));
        const RUDOImGuiDrawData& d = ui->mDrawData;
        u32(uint32_t(d.mLists.size()));
        for (const RUDOImGuiDrawData::List& l : d.mLists) {
            u32(uint32_t(l.vertexBytes / 20));
            f.write(reinterpret_cast<const char*>(d.mBytes.data() + l.vertexOffset), std::streamsize(l.vertexBytes));
            u32(uint32_t(l.indexBytes / 2));
            f.write(reinterpret_cast<const char*>(d.mBytes.data() + l.indexOffset), std::streamsize(l.indexBytes));
            u32(l.endCommand - l.firstCommand);
            for (uint32_t c = l.firstCommand; c < l.endCommand; ++c) {
                f.write(reinterpret_cast<const char*>(d.mCommands[c].clip), 16);
                u32(d.mCommands[c].elements);
            }
        }
        f.close();
        std::string log;
        EXPECT_EQ(
            jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-debugui/tests/ui_frame_oracle.py", {dump, out}, &log),
            0)
            << log;
        std::ifstream in(out, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Pixels differing from `b` by more than `threshold` in a channel.
    static int Differ(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int threshold, int dx = 0) {
        int n = 0;
        for (int y = 0; y < kUiH; ++y)
            for (int x = 0; x < kUiW; ++x) {
                const int sx = std::min(std::max(x - dx, 0), kUiW - 1);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(a[(size_t(y) * kUiW + x) * 3 + c]) - int(b[(size_t(y) * kUiW + sx) * 3 + c])) >
                        threshold) {
                        ++n;
                        break;
                    }
            }
        return n;
    }
    static int Lit(const std::vector<uint8_t>& a) { return Differ(a, std::vector<uint8_t>(a.size(), 0), 8); }
    RUDOImGui* ui = nullptr;
    double time = 0;
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
};

TEST_P(UiPixelsTest, WindowWithWidgetsMatchesTheRasterisedDrawLists) {
    // On the Direct3D 10 layer the interface's program was compiled when the
    // engine was built: the compiler knows its code and compiles nothing.
    if (GetParam())
        for (const JBGfxDX10ShaderSource& source : RUDOImGuiDX10Sources())
            EXPECT_TRUE(D3DCompilerKnowsAnswer(source.hlsl, source.vertex)) << source.hlsl;
    Frame();
    Frame();  // a new window shows from its second frame
    const std::vector<uint8_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kUiW) * kUiH * 3);
    const std::vector<uint8_t> want = Expected();
    ASSERT_EQ(want.size(), px.size());
    const int lit = Lit(want);
    EXPECT_GT(lit, 300 * 200);  // the window covers most of the frame
    const int bad = Differ(px, want, 24);
    EXPECT_LE(bad, lit / 50) << "pixels off the rasterised lists";
    // The comparison sees a shift of one pixel.
    EXPECT_GT(Differ(px, want, 24, 1), bad + 100);
    // The dark theme's window background (0.06 at 0.94 over black) well
    // inside the window, below the table.
    const uint8_t* bg = &px[(size_t(200) * kUiW + 280) * 3];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(bg[c], std::lround(0.06 * 0.94 * 255), 2) << c;
    // Outside the window: the cleared black.
    EXPECT_EQ(px[(size_t(235) * kUiW + 315) * 3], 0);
}

TEST_P(UiPixelsTest, ThemeAndFontSwitchChangeTheFrame) {
    Frame();
    Frame();
    const std::vector<uint8_t> dark = Frame();
    ASSERT_EQ(Run("ui:themeYoRHa()"), 0);
    const std::vector<uint8_t> yorha = Frame();
    const uint8_t* bg = &yorha[(size_t(200) * kUiW + 280) * 3];
    EXPECT_NEAR(bg[0], std::lround(0.855 * 255), 2);
    EXPECT_NEAR(bg[1], std::lround(0.831 * 255), 2);
    EXPECT_NEAR(bg[2], std::lround(0.735 * 255), 2);
    // Dark again: its colours, with YoRHa's style values (which the dark
    // theme does not write) kept.
    ASSERT_EQ(Run("ui:themeDark()"), 0);
    const std::vector<uint8_t> again = Frame();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(again[(size_t(200) * kUiW + 280) * 3 + c], std::lround(0.06 * 0.94 * 255), 2);
    EXPECT_GT(Differ(again, dark, 24), 100);
    // A bigger font: the atlas is rebuilt and the frame drawn with it.
    const std::string font = "ui:setFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 24)";
    ASSERT_EQ(Run(font.c_str()), 0);
    Frame();
    const std::vector<uint8_t> big = Frame();
    EXPECT_GT(Differ(big, dark, 24), 1000);
    EXPECT_LE(Differ(big, Expected(), 24), Lit(big) / 50);
    EXPECT_TRUE(Bool("return button[2].y - button[1].y == 30"));
}

std::string UiShell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

// The host's event handlers would forward input so; here the test does.
// True when the event was a button's release.
bool ForwardUiEvent(UiPixelsTest& test, const SDL_Event& e) {
    char code[128] = "";
    if (e.type == SDL_MOUSEMOTION)
        std::snprintf(code, sizeof code, "ui:sendMouseMoveEvent(%d, %d)", e.motion.x, e.motion.y);
    else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        std::snprintf(code, sizeof code, "ui:sendMouseMoveEvent(%d, %d) ui:sendMouseButtonEvent(0, %s)", e.button.x,
                      e.button.y, e.type == SDL_MOUSEBUTTONDOWN ? "true" : "false");
    else if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_a)
        std::snprintf(code, sizeof code, "ui:sendKeyEvent(RUDOImGui.Key_A, %s)",
                      e.type == SDL_KEYDOWN ? "true" : "false");
    if (*code) EXPECT_EQ(test.RunChunk(code), 0);
    return e.type == SDL_MOUSEBUTTONUP;
}

TEST_P(UiPixelsTest, PointerAndKeysFromXdotoolReachTheWidgets) {
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is needed (scripts/deps.sh)";
    auto pump = [this] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) ForwardUiEvent(*this, e);
    };
    auto settle = [&] {
        UiShell("/usr/bin/xdotool sync 2>/dev/null; sleep 0.15");
        pump();
        Frame();
    };
    // The test windows are made hidden; the pointer and keys need it shown.
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    for (int i = 0; i < 3; ++i) settle();
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    auto at = [&](double x, double y) { return std::to_string(wx + int(x)) + " " + std::to_string(wy + int(y)); };
    const double bx = (Number("return button[1].x") + Number("return button[2].x")) / 2;
    const double by = (Number("return button[1].y") + Number("return button[2].y")) / 2;
    ASSERT_GT(bx, 0);
    UiShell("/usr/bin/xdotool mousemove " + at(bx, by));
    settle();
    UiShell("/usr/bin/xdotool mousedown 1");
    settle();
    UiShell("/usr/bin/xdotool mouseup 1");
    settle();
    settle();
    EXPECT_EQ(Number("return clicks"), 1);
    // The slider: pressed near its left end and dragged to its right end.
    const double sy = (Number("return slider[1].y") + Number("return slider[2].y")) / 2;
    const double sx0 = Number("return slider[1].x") + 4,
                 sx1 = Number("return slider[1].x + 0.55 * (slider[2].x - slider[1].x)");
    UiShell("/usr/bin/xdotool mousemove " + at(sx0, sy));
    settle();
    UiShell("/usr/bin/xdotool mousedown 1");
    settle();
    UiShell("/usr/bin/xdotool mousemove " + at(sx1, sy));
    settle();
    UiShell("/usr/bin/xdotool mouseup 1");
    settle();
    EXPECT_GT(Number("return value"), 0.6);
    EXPECT_LE(Number("return value"), 1.0);
    UiShell("/usr/bin/xdotool keydown a");
    settle();
    EXPECT_TRUE(Bool("return keyA"));
    UiShell("/usr/bin/xdotool keyup a");
    settle();
    EXPECT_FALSE(Bool("return keyA"));
}

// A click the window system delivers as one press-and-release pair, both
// before the next interface frame (xdotool click), is a click each time:
// the press is seen by one frame and the release by the next.
TEST_P(UiPixelsTest, ClicksSentAsOnePairReachTheButton) {
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is needed (scripts/deps.sh)";
    // Forwards events as they come until one satisfies `done`; none of them
    // reaches a frame meanwhile. The limit (two minutes) only guards a hang.
    auto waitFor = [this](const char* what, auto done) {
        for (int waited = 0; waited < 1200; ++waited) {
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, 100)) continue;
            ForwardUiEvent(*this, e);
            if (done(e)) return true;
        }
        ADD_FAILURE() << "no " << what << " from the display within two minutes";
        return false;
    };
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    Frame();
    UiShell("/usr/bin/xdotool sync 2>/dev/null");
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    const double bx = (Number("return button[1].x") + Number("return button[2].x")) / 2;
    const double by = (Number("return button[1].y") + Number("return button[2].y")) / 2;
    ASSERT_GT(bx, 0);
    UiShell("/usr/bin/xdotool mousemove " + std::to_string(wx + int(bx)) + " " + std::to_string(wy + int(by)));
    ASSERT_TRUE(waitFor("pointer move over the window", [](const SDL_Event& e) { return e.type == SDL_MOUSEMOTION; }));
    Frame();
    Frame();
    for (int i = 0; i < 5; ++i) {
        UiShell("/usr/bin/xdotool click 1");
        // The press and the release are both forwarded before the next frame.
        ASSERT_TRUE(waitFor("button release", [](const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONUP; }))
            << "click " << i + 1;
        Frame();
        Frame();
    }
    EXPECT_EQ(Number("return clicks"), 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, UiPixelsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "DX10" : "GL3"; });

}  // namespace
