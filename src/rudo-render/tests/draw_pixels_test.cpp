// Immediate drawing on a real OpenGL 3.3 context under Xvfb, compared with
// golden images computed from the shapes' geometry by
// tests/make_draw_goldens.py (data/draw/*.ppm, 64x64): drawCircle,
// fillRoundedRect, strokeRoundedRect, drawRay across the view, drawTexture
// and fillFan, each drawn by a render-table function in world units of one
// pixel. A frame matches when few pixels differ; every comparison also
// checks that the same frame shifted by one pixel would not match.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../rudo-gfx/tests/GfxGLWindow.h"
#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOMaterialMgr.h"
#include "rudo-gfx/RUDORenderMgr.h"
#include "rudo-gfx/RUDOShaderMgr.h"
#include "rudo-gfx/RUDOTexture.h"
#include "rudo-gfx/RUDOVertexFormatMgr.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace drawpixels {

constexpr int kSize = 64;

// RGB, top row first.
using Rgb = std::vector<uint8_t>;

inline std::string GoldenDir() { return std::string(JB_TEST_DIR) + "/data/draw"; }

inline Rgb ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    Rgb rgb(size_t(kSize) * kSize * 3);
    if (magic != "P6" || w != kSize || h != kSize || max != 255) return Rgb();
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    return in ? rgb : Rgb();
}

// Pixels of `a` that differ from `b` shifted by (dx, dy) by more than a
// quarter of the range in a channel; outside `b` reads black.
inline int Mismatches(const Rgb& a, const Rgb& b, int dx = 0, int dy = 0) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int sx = x - dx, sy = y - dy;
            const bool in = sx >= 0 && sy >= 0 && sx < kSize && sy < kSize;
            for (int c = 0; c < 3; ++c) {
                const int va = a[(size_t(y) * kSize + x) * 3 + c];
                const int vb = in ? b[(size_t(sy) * kSize + sx) * 3 + c] : 0;
                if (std::abs(va - vb) > 64) {
                    ++n;
                    break;
                }
            }
        }
    return n;
}

inline int Lit(const Rgb& a) { return Mismatches(a, Rgb(a.size(), 0)); }

// The frame matches the golden within a tolerance that a one-pixel shift
// of the frame, either way on either axis, exceeds.
inline void ExpectGolden(const Rgb& frame, const char* name) {
    const Rgb golden = ReadPpm(GoldenDir() + "/" + name);
    ASSERT_FALSE(golden.empty()) << name;
    const int tolerance = 2 + Lit(golden) * 3 / 100;
    EXPECT_LE(Mismatches(frame, golden), tolerance) << name;
    for (const int* d : {(const int[]){1, 0}, (const int[]){-1, 0}, (const int[]){0, 1}, (const int[]){0, -1}})
        EXPECT_GT(Mismatches(frame, golden, d[0], d[1]), tolerance) << name << " shifted " << d[0] << "," << d[1];
}

struct ReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

// A window, a context with the drawing classes, and one frame of the
// render manager drawing a Lua render table.
class DrawPixelsTest : public RudoLuaTest {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        ASSERT_TRUE(gfxtest::OpenGL33Window("draw", kSize, kSize, &window, &glContext, &why)) << why;
        RudoLuaTest::SetUp();
        render = RUDORenderMgr::Affirm();
        RUDONodeMgr::Affirm();
        mgr = RUDOGfxMgr::Affirm();
        RUDOMaterialMgr::Affirm();
        RUDOShaderMgr::Affirm();
        RUDOVertexFormatMgr::Affirm();
        RUDOImageFormatPngInstall();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, RUDOImage, RUDOTexture>();
        JBGfxDeviceGL3::Affirm();
        JBGfxDeviceMgr::Affirm()->SelectDevice("GL3");
        testing::internal::CaptureStdout();
        mgr->OnContextDetected();
        testing::internal::GetCapturedStdout();
        mgr->SetBufferSize(kSize, kSize);
        // World units are pixels from the bottom left, y up.
        ASSERT_EQ(Run(R"(
            function drawScene(body)
                RUDORenderMgr.setRender(function()
                    RUDODraw.setViewRect()
                    RUDODraw.setClearColor(0, 0, 0, 1)
                    RUDODraw.clear()
                    RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
                    RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 1 / 32, 0, -1, 0, 1 / 32, -1)
                    RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
                    RUDODraw.bind()
                    RUDODraw.setPenColor(1, 1, 1, 1)
                    body()
                end)
            end)"),
                  0);
    }
    void TearDown() override {
        if (!glContext) return;
        RudoLuaTest::TearDown();
        JBContextMgr::SetCurrent(nullptr);
        SDL_GL_DeleteContext(glContext);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Draws the scene `body` (Lua statements) and reads the window back.
    Rgb Frame(const std::string& body) {
        const std::string code = "drawScene(function() " + body + " end)";
        EXPECT_EQ(Run(code.c_str()), 0) << body;
        render->Render();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        ReadBack* read = new ReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kSize, kSize, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        Rgb out(size_t(kSize) * kSize * 3);
        for (int y = 0; y < kSize && !read->bytes.empty(); ++y)
            for (int x = 0; x < kSize; ++x)
                for (int c = 0; c < 3; ++c)
                    out[(size_t(y) * kSize + x) * 3 + c] = read->bytes[(size_t(kSize - 1 - y) * kSize + x) * 4 + c];
        read->Release();
        return out;
    }
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    RUDORenderMgr* render = nullptr;
    RUDOGfxMgr* mgr = nullptr;
};

}  // namespace drawpixels

using drawpixels::DrawPixelsTest;

TEST_F(DrawPixelsTest, ShapesMatchTheirGoldens) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    // Scene parameters as in make_draw_goldens.py.
    drawpixels::ExpectGolden(Frame("RUDODraw.drawCircle(32, 30, 20, 64)"), "circle.ppm");
    drawpixels::ExpectGolden(Frame("RUDODraw.fillRoundedRect(8, 10, 56, 50, 10, 10, 64)"), "fill_rounded_rect.ppm");
    drawpixels::ExpectGolden(Frame("RUDODraw.strokeRoundedRect(10, 12, 54, 48, 4, 0, 8, 8, 64)"),
                             "stroke_rounded_rect.ppm");
    drawpixels::ExpectGolden(Frame("RUDODraw.drawRay(0, 20, 1, 0.5)"), "ray.ppm");
    drawpixels::ExpectGolden(Frame("RUDODraw.fillFan(30, 30, 58, 28, 50, 52, 22, 56, 6, 34, 18, 8)"), "fan.ppm");
}

TEST_F(DrawPixelsTest, TextureCoversItsRectangleAndThePenComesBack) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    const std::string load = "tex = RUDOTexture.new() tex:load('" + drawpixels::GoldenDir() +
                             "/checker.png') tex:setFilter(RUDOTexture.GL_NEAREST)";
    ASSERT_EQ(Run(load.c_str()), 0);
    const std::string body = "RUDODraw.setPenColor(0.5, 0.25, 1, 1) RUDODraw.drawTexture(8, 16, 56, 48, tex)"
                             " r, g, b, a = RUDODraw.getPenColor()";
    Frame(body);  // the first frame may upload the texture
    drawpixels::ExpectGolden(Frame(body), "texture.ppm");
    EXPECT_EQ(Number("return r + 10 * g + 100 * b"), 0.5 + 2.5 + 100);
}

TEST_F(DrawPixelsTest, SetViewRectWithoutArgumentsCoversTheWholeFrameBuffer) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    // A small view first, then the default: the fill reaches every corner.
    const drawpixels::Rgb frame = Frame("RUDODraw.setViewRect(0, 0, 8, 8) RUDODraw.setViewRect() RUDODraw.bind()"
                                        " RUDODraw.fillRect(0, 0, 64, 64)");
    EXPECT_EQ(drawpixels::Lit(frame), drawpixels::kSize * drawpixels::kSize);
}
