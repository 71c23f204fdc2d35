// The window adapter and the SDL helper on a real X display (a private
// Xvfb without DISPLAY): SDL start-up, the device chosen, the window and
// its display facts in the environment, and the helper's script functions
// before and after the window exists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "kesp-host/KESPSDLHelper.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "testing/JBTestDisplay.h"

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[1024];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
        YUTInitApp();
        context = YUTNewContext();
        runtime = RUDOLuaRuntime::GetActive();
        L = runtime->GetMainState().GetLuaState();
    }
    void TearDown() override {
        if (context) YUTFreeContext(context);
    }
    // Runs a chunk; 0 on success.
    int Run(const char* code) {
        if (luaL_loadstring(L, code) != 0) return -1;
        if (lua_pcall(L, 0, 0, 0) == 0) return 0;
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        return 1;
    }
    std::string Env(const char* key) {
        lua_getglobal(L, "RUDOEnvironment");
        lua_getfield(L, -1, key);
        std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 2);
        return v;
    }

    JBContext* context = nullptr;
    RUDOLuaRuntime* runtime = nullptr;
    lua_State* L = nullptr;
};

TEST_F(AdapterTest, StartsSDLSelectsTheDeviceAndOpensTheWindow) {
    KESPSDLAdapterGL3 adapter;
    testing::internal::CaptureStdout();
    adapter.Init();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "SDL_INIT_VIDEO\nSDL_INIT_TIMER\nSDL_INIT_EVENTS\nSDL_INIT_JOYSTICK\nSDL_Init_Done\n");
    ASSERT_NE(JBGfxDeviceMgr::GetCurrentDevice(), nullptr);
    EXPECT_STREQ(JBGfxDeviceMgr::GetCurrentDevice()->GetName(), "GL3");
    EXPECT_NE(JBGfxDeviceMgr::Get()->FindDevice("GL"), nullptr);  // the classic device stays registered
    EXPECT_EQ(Env("GraphicsAPI"), "GL3");

    // The display's size, as the X server reports it.
    std::string screen = Shell("xdpyinfo 2>/dev/null | awk '/dimensions:/ {print $2; exit}'");
    int w = 0, h = 0;
    if (std::sscanf(screen.c_str(), "%dx%d", &w, &h) == 2) {
        EXPECT_EQ(Env("horizontalResolution"), std::to_string(w));
        EXPECT_EQ(Env("verticalResolution"), std::to_string(h));
    }

    // Before the window: nothing to raise, resize or put in fullscreen.
    EXPECT_EQ(adapter.RaiseWindow(), 0);
    adapter.SetFullscreen(true);
    int ww = -1, wh = -1;
    adapter.GetWindowSize(&ww, &wh);
    EXPECT_EQ(ww, 0);
    EXPECT_EQ(wh, 0);

    ASSERT_TRUE(adapter.OpenWindow("adapter test", 200, 150));
    adapter.GetWindowSize(&ww, &wh);
    EXPECT_EQ(ww, 200);
    EXPECT_EQ(wh, 150);
    if (w > 0) {
        EXPECT_EQ(Env("currentDisplayMode"), std::to_string(w) + "*" + std::to_string(h) + "\n");
    }
    std::string modes = Env("displayModes");
    EXPECT_FALSE(modes.empty());
    EXPECT_LE(modes.size(), 4095u);
    EXPECT_EQ(modes.back(), '\n');
    EXPECT_EQ(adapter.RaiseWindow(), 1);

    // Opening again resizes the one window.
    SDL_Window* window = adapter.GetWindow();
    ASSERT_TRUE(adapter.OpenWindow("adapter test", 240, 160));
    EXPECT_EQ(adapter.GetWindow(), window);
    adapter.GetWindowSize(&ww, &wh);
    EXPECT_EQ(ww, 240);

    // The render thread's context is OpenGL 3.3 core or later.
    testing::internal::CaptureStdout();
    adapter.InitRenderThread();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("OpenGL version: ", 0), 0u) << out;
    EXPECT_NE(out.find("Core Profile"), std::string::npos) << out;
    int dw = 0, dh = 0;
    adapter.GetDrawableSize(&dw, &dh);
    EXPECT_EQ(dw, 240);
    adapter.Present();

    // The helper: with the window, the display and swap functions answer.
    KESPSDLHelper* helper = KESPSDLHelper::Affirm();
    RUDORegisterLuaClass<KESPSDLHelper>();
    helper->SetAdapter(&adapter);
    ASSERT_EQ(Run("local x, y, w, h = KESPSDLHelper.getDisplayBounds()\n"
                  "assert(x == 0 and y == 0 and w == tonumber(RUDOEnvironment.horizontalResolution))\n"
                  "assert(type(KESPSDLHelper.getDisplayName()) == 'string')\n"
                  "assert(KESPSDLHelper.getWindowDisplayIndex() == 0)\n"
                  "KESPSDLHelper.setSwapInterval(0); assert(KESPSDLHelper.getSwapInterval() == 0)\n"
                  // With no argument the interval is 1 (the driver may hold it at 0
                  // when told to ignore vertical blanks, as the tests tell it).
                  "KESPSDLHelper.setSwapInterval(1); local one = KESPSDLHelper.getSwapInterval()\n"
                  "KESPSDLHelper.setSwapInterval(0); KESPSDLHelper.setSwapInterval()\n"
                  "assert(KESPSDLHelper.getSwapInterval() == one)\n"
                  "KESPSDLHelper:setWindowPosition(10, 20)\n"
                  "local d, hd, vd = KESPSDLHelper.getDisplayDPI(); assert(type(hd) == 'number')\n"),
              0);
    if (L && lua_gettop(L)) lua_settop(L, 0);
}

TEST_F(AdapterTest, HelperWithoutTheWindowAnswersOnlyTheDisplayCount) {
    KESPSDLHelper* helper = KESPSDLHelper::Affirm();
    RUDORegisterLuaClass<KESPSDLHelper>();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    ASSERT_EQ(Run("assert(KESPSDLHelper.getNumVideoDisplays() >= 1)\n"
                  "assert(select('#', KESPSDLHelper.getDisplayBounds()) == 0)\n"
                  "assert(select('#', KESPSDLHelper.getWindowPosition()) == 0)\n"
                  "assert(select('#', KESPSDLHelper.getSwapInterval()) == 0)\n"),
              0);
    KESPSDLAdapterGL3 adapter;  // an adapter, but no window yet
    helper->SetAdapter(&adapter);
    EXPECT_EQ(Run("assert(select('#', KESPSDLHelper.getDisplayName(0)) == 0)"), 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}


// The dialogs take two strings: with checking on, other arguments show
// nothing. Shown here without any display server to show on, so that an
// attempt fails at once with SDL's error instead of waiting for a person.
TEST_F(AdapterTest, DialogsCheckTheirTwoStrings) {
    KESPSDLHelper::Affirm();
    RUDORegisterLuaClass<KESPSDLHelper>();
    JBLog::Current()->SetTypeCheckLuaParams(true);
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    setenv("DISPLAY", ":65000", 1);
    unsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* code;
        bool attempted;
    } cases[] = {
        {"KESPSDLHelper.showErrorDialog('title', 'message')", true},
        {"KESPSDLHelper.showWarningDialog('title', 'message')", true},
        {"KESPSDLHelper:showInfoDialog('title', 'message')", true},
        {"KESPSDLHelper.showErrorDialog(1, {})", false},
        {"KESPSDLHelper.showWarningDialog('title')", false},
        {"KESPSDLHelper.showInfoDialog(nil, 'message')", false},
    };
    for (const Case& c : cases) {
        SDL_ClearError();
        EXPECT_EQ(Run(c.code), 0) << c.code;
        EXPECT_EQ(std::string(SDL_GetError()).empty(), !c.attempted) << c.code << ": " << SDL_GetError();
    }
    setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

}  // namespace
