// The host's window adapters draw the same scene: each backend in a process
// of its own (the adapter is process-wide and never deleted), through the
// host's path: the adapter chosen for the backend code, its Init, the
// window, the render thread's set-up, the context detection, a prepared
// frame drawn through the selected device's command interface, read back
// and presented. The two read-backs are compared pixel by pixel after the
// OpenGL one's bottom-up rows are turned, and the presented window (as the
// X server shows it, through ImageMagick's import) against the read-back.
// Then two of the host's own frames must each show their clear colour. The
// Direct3D 10 run also resizes the window and checks that the next frame
// draws on a back buffer of the new drawable size.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-gfx/tests/JBGfxTestScene.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-modules/KESPModules.h"
#include "rudo-host/YUTHost.h"
#include "testing/JBTestDisplay.h"
#include "testing/JBTestSupport.h"

namespace {

constexpr int kPixelsSize = 64;

// A render pass that clears the whole default frame buffer to its colour.
class PixelsClearPass : public RUDOLuaObject, public RUDODrawable {
public:
    RUDO_LUA_ENGINE_CLASS(PixelsClearPass)
    PixelsClearPass() { JB_RTTI_INIT(RUDOLuaObject, RUDODrawable); }
    void Draw(int32_t) override {
        RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
        RUDOGfxState& state = gfx->GetGfxState();
        RUDOFrameBuffer* fb = gfx->GetDefaultFrameBuffer();
        JBMetaRect<float> whole;
        whole.xMin = whole.yMin = 0.0f;
        whole.xMax = float(fb->mBufferWidth);
        whole.yMax = float(fb->mBufferHeight);
        state.SetViewRect(whole);
        state.mState.mClearFlags = JBGFX_CLEAR_COLOR | JBGFX_CLEAR_DEPTH | JBGFX_CLEAR_STENCIL;
        state.mState.mClearColor.Set(float(colour >> 16) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                                     float(colour & 0xFF) / 255.0f, 1.0f);
        state.ClearSurface();
    }
    uint32_t colour = 0;
};

}  // namespace

RUDO_LUA_FACE(PixelsClearPass) {}

namespace {

bool PixelsHaveTool(const char* path) { return access(path, X_OK) == 0; }

// The read-back of a frame drawn with the test scene on an 80 x 80 viewport
// of a target of width x height.
std::vector<uint8_t> PixelsSceneFrame(KESPSDLAdapter* adapter, JBGfx& g, JBGfxDevice& device, int width, int height) {
    adapter->PrepareFrame();
    std::vector<JBGfxHandle> keep;
    jbtest::DrawTestScene(g, device, 80, keep);
    jbtest::ScenePixels* pixels = new jbtest::ScenePixels();
    pixels->Retain();
    g.ReadPixels(0, 0, width, height, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, pixels, 0);
    std::vector<uint8_t> bytes = pixels->bytes;
    pixels->Release();
    adapter->Present();
    for (JBGfxHandle& h : keep) g.Delete(h.Resource());
    return bytes;
}

// The child's half of BothBackendsDrawTheSameScene: one backend through the
// host's adapter path, its frames written into `dir`.
void DrawOneBackend(const char* backend, const char* dir) {
    const bool dx10 = std::string(backend) == "dx10";
    YUTInitApp();
    YUTModulesAppInitialize();
    KESPModulesAppInitialize();
    YUTNewContext();
    YUTModulesContextInitialize();
    KESPModulesContextInitialize();
    KESPSDLAdapter* adapter = KESPSelectGraphicsAdapter(dx10 ? KESP_BACKEND_DX10 : KESP_BACKEND_GL);
    ASSERT_TRUE(adapter->OpenWindow("adapter pixels", kPixelsSize, kPixelsSize));
    adapter->OnWindowResized();  // as the pump's view-size update does for the new window
    adapter->InitRenderThread();
    YUTDetectGraphicsContext();
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->GetName(), dx10 ? "DX10" : "GL3");
    JBGfx* g = RUDOGfxMgr::Get()->GetActiveGfx();
    ASSERT_NE(g, nullptr);

    adapter->PrepareFrame();
    std::vector<JBGfxHandle> keep;
    jbtest::DrawTestScene(*g, *device, kPixelsSize, keep);
    jbtest::ScenePixels* pixels = new jbtest::ScenePixels();
    pixels->Retain();
    g->ReadPixels(0, 0, kPixelsSize, kPixelsSize, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, pixels, 0);
    adapter->Present();
    ASSERT_TRUE(jbtest::WriteFileBytes(std::string(dir) + "/readback.rgba", pixels->bytes));
    pixels->Release();

    // What the window shows after the present, in the X server's top-down rows.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (PixelsHaveTool("/usr/bin/import") && SDL_GetWindowWMInfo(adapter->GetWindow(), &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        std::string shot = std::string(dir) + "/screen.png";
        std::string cmd = "/usr/bin/import -window " + std::to_string(info.info.x11.window) + " " + shot +
                          " && /usr/bin/convert " + shot + " -depth 8 rgba:" + dir + "/screen.rgba";
        EXPECT_EQ(jbtest::RunCommand(cmd), 0) << cmd;
    }
    for (JBGfxHandle& h : keep) g->Delete(h.Resource());

    // The host's own frames: the render table holds one pass that clears
    // to its colour.
    YUTResizeView(kPixelsSize, kPixelsSize);
    RUDORenderMgr* render = RUDORenderMgr::Get();
    RUDORegisterLuaClass<PixelsClearPass>();
    PixelsClearPass* pass = new PixelsClearPass;
    {
        RUDOScopedLuaState lua;
        RUDOLuaRuntime::GetActive()->GetScopedState(lua);
        pass->PushLuaUserdata(lua);
        render->mRenderTable.SetRef(lua, -1);
        lua_pop(static_cast<lua_State*>(lua), 1);
    }
    for (uint32_t colour : {0xFF0000u, 0x00FF00u}) {
        pass->colour = colour;
        adapter->PrepareFrame();
        YUTRender();
        jbtest::ScenePixels* frame = new jbtest::ScenePixels();
        frame->Retain();
        g->ReadPixels(0, 0, kPixelsSize, kPixelsSize, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, frame, 0);
        adapter->Present();
        ASSERT_EQ(frame->bytes.size(), size_t(kPixelsSize * kPixelsSize * 4));
        for (size_t at : {size_t(0), frame->bytes.size() - 4}) {
            uint32_t shown =
                (uint32_t(frame->bytes[at]) << 16) | (uint32_t(frame->bytes[at + 1]) << 8) | frame->bytes[at + 2];
            EXPECT_EQ(shown, colour) << backend;
        }
        frame->Release();
    }
    render->mRenderTable.Clear();

    if (!dx10) return;
    // A resize: the next frame first gets a back buffer of the drawable
    // size, then draws on all of it.
    SDL_SetWindowSize(adapter->GetWindow(), 96, 80);
    adapter->OnWindowResized();
    std::vector<uint8_t> after = PixelsSceneFrame(adapter, *g, *device, 96, 80);
    JBDX10Framebuffer* framebuffer = JBGfxDeviceDX10::Get()->GetDefaultFramebuffer();
    EXPECT_EQ(framebuffer->width, 96u);
    EXPECT_EQ(framebuffer->height, 80u);
    D3D10_TEXTURE2D_DESC back;
    framebuffer->GetTexture(0)->GetDesc(&back);
    EXPECT_EQ(back.Width, 96u);
    EXPECT_EQ(back.Height, 80u);
    ASSERT_EQ(after.size(), size_t(96 * 80 * 4));
    auto at = [&](int x, int y) {
        const uint8_t* p = &after[(static_cast<size_t>(y) * 96 + x) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    // The clear reaches the new corners, beyond the old 64 x 64.
    for (auto [x, y] : {std::pair<int, int>{0, 0}, {95, 0}, {95, 79}, {90, 70}})
        EXPECT_EQ(at(x, y) & 0xFFFF00u, 0x1A3300u) << x << "," << y;
    // The triangle, scissored to x 4-24 and 8-38 from the bottom: in rows
    // counted from the top of the 80 rows.
    EXPECT_EQ(at(20, 60), 0xFAC800u);
}

TEST(AdapterPixels, BothBackendsDrawTheSameScene) {
    // The same test, run again in a child process for each backend.
    const char* childBackend = std::getenv("JB_ADAPTER_PIXELS_BACKEND");
    const char* childDir = std::getenv("JB_ADAPTER_PIXELS_DIR");
    if (childBackend && childDir) return DrawOneBackend(childBackend, childDir);

    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    struct Run {
        jbtest::TempDir dir;
        std::vector<uint8_t> readback, screen;
    } gl, dx;
    for (auto [name, run] : {std::pair<const char*, Run*>{"gl", &gl}, {"dx10", &dx}}) {
        // The adapter and its window live until the process ends, by design.
        // On X (tests before may have left SDL_VIDEODRIVER on its dummy driver).
        std::string cmd = "SDL_VIDEODRIVER=x11 JB_ADAPTER_PIXELS_BACKEND=" + std::string(name) +
                          " JB_ADAPTER_PIXELS_DIR=" + jbtest::ShellQuote(run->dir.path()) +
                          " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                          jbtest::ShellQuote(self) + " --gtest_filter=AdapterPixels.BothBackendsDrawTheSameScene 2>&1";
        std::string out;
        int status = jbtest::RunCommand(cmd, &out);
        ASSERT_EQ(status, 0) << name << ":\n" << out;
        EXPECT_EQ(out.find("Failed compile shader"), std::string::npos) << out;
        run->readback = jbtest::ReadFileBytes(run->dir.file("readback.rgba"));
        run->screen = jbtest::ReadFileBytes(run->dir.file("screen.rgba"));
    }
    const size_t bytes = size_t(kPixelsSize) * kPixelsSize * 4;
    ASSERT_EQ(gl.readback.size(), bytes);
    ASSERT_EQ(dx.readback.size(), bytes);

    // OpenGL reads the bottom row first, Direct3D the top row first.
    const size_t row = size_t(kPixelsSize) * 4;
    auto glAt = [&](int y, int x) { return int(gl.readback[size_t(kPixelsSize - 1 - y) * row + x]); };
    int worst = 0, differing = 0;
    for (int y = 0; y < kPixelsSize; ++y)
        for (int x = 0; x < kPixelsSize * 4; ++x) {
            int d = std::abs(glAt(y, x) - int(dx.readback[size_t(y) * row + x]));
            worst = std::max(worst, d);
            if (d > 2) ++differing;
        }
    EXPECT_LE(worst, 2) << differing << " channel values differ by more than 2";
    // Not trivially uniform: the clear, the quad and the triangle all show.
    auto dxAt = [&](int x, int y) {
        const uint8_t* p = &dx.readback[(size_t(y) * kPixelsSize + x) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(dxAt(63, 0) & 0xFFFF00u, 0x1A3300u);  // clear colour 0.1, 0.2, 0.3
    EXPECT_EQ(dxAt(20, 40), 0xFAC800u);             // the triangle inside the scissor box
    EXPECT_NE(dxAt(40, 20), dxAt(63, 0));           // the quad

    // The presented window shows what was read back (colour channels).
    for (auto [name, run] : {std::pair<const char*, Run*>{"gl", &gl}, {"dx10", &dx}}) {
        if (run->screen.empty()) {
            std::printf("%s: no screenshot (ImageMagick's import is needed)\n", name);
            continue;
        }
        ASSERT_EQ(run->screen.size(), bytes) << name;
        int screenWorst = 0;
        for (int y = 0; y < kPixelsSize; ++y)
            for (int x = 0; x < kPixelsSize; ++x)
                for (int c = 0; c < 3; ++c) {
                    int shown = run->screen[size_t(y) * row + x * 4 + c];
                    int read = run == &gl ? glAt(y, x * 4 + c) : int(dx.readback[size_t(y) * row + x * 4 + c]);
                    screenWorst = std::max(screenWorst, std::abs(shown - read));
                }
        EXPECT_LE(screenWorst, 2) << name;
    }
}

}  // namespace
