// Immediate drawing on a real OpenGL 3.3 context under Xvfb, on the GL3
// backend and on the Direct3D 10 layer, compared with
// golden images computed from the shapes' geometry by
// tests/make_draw_goldens.py (data/draw/*.ppm, 64x64): drawCircle,
// fillRoundedRect, strokeRoundedRect, drawRay across the view, drawTexture
// and fillFan, each drawn by a render-table function in world units of one
// pixel. A frame matches when few pixels differ; every comparison also
// checks that the same frame shifted by one pixel would not match.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderGLTest.h"
#include "DrawGolden.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace drawpixels {

using drawgolden::kSize;
using drawgolden::Rgb;

inline std::string GoldenDir() { return std::string(JB_TEST_DIR) + "/data/draw"; }

inline void ExpectGolden(const Rgb& frame, const char* name) {
    drawgolden::ExpectGolden(frame, GoldenDir() + "/" + name);
}

// A window, a context with the drawing classes, and one frame of the
// render manager drawing a Lua render table; on the GL3 backend or
// (parameter true) on the Direct3D 10 layer.
class DrawPixelsTest : public RenderGLTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        onDX10 = GetParam();
        OpenRenderGL("draw", kSize, kSize, onDX10);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDOImageFormatPngInstall();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, RUDOImage, RUDOTexture>();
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

public:
    // Draws the scene `body` (Lua statements) and reads the window back.
    Rgb Frame(const std::string& body) {
        const std::string code = "drawScene(function() " + body + " end)";
        EXPECT_EQ(Run(code.c_str()), 0) << body;
        render->Render();
        return drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE), onDX10);
    }
    bool onDX10 = false;
};

}  // namespace drawpixels

using drawpixels::DrawPixelsTest;

// Scene parameters as in make_draw_goldens.py.
TEST_P(DrawPixelsTest, ShapesMatchTheirGoldens) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    using drawpixels::ExpectGolden;
    ExpectGolden(Frame("RUDODraw.drawCircle(32, 30, 20, 64)"), "circle.ppm");
    ExpectGolden(Frame("RUDODraw.fillRoundedRect(8, 10, 56, 50, 10, 10, 64)"), "fill_rounded_rect.ppm");
    ExpectGolden(Frame("RUDODraw.strokeRoundedRect(10, 12, 54, 48, 4, 0, 8, 8, 64)"), "stroke_rounded_rect.ppm");
    ExpectGolden(Frame("RUDODraw.drawRay(0, 20, 1, 0.5)"), "ray.ppm");
    ExpectGolden(Frame("RUDODraw.fillFan(30, 30, 58, 28, 50, 52, 22, 56, 6, 34, 18, 8)"), "fan.ppm");
}

TEST_P(DrawPixelsTest, TextureCoversItsRectangleAndThePenComesBack) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    const std::string load = "tex = RUDOTexture.new() tex:load('" + drawpixels::GoldenDir() +
                             "/checker.png') tex:setFilter(RUDOTexture.GL_NEAREST)";
    ASSERT_EQ(Run(load.c_str()), 0);
    const std::string body =
        "RUDODraw.setPenColor(0.5, 0.25, 1, 1) RUDODraw.drawTexture(8, 16, 56, 48, tex)"
        " r, g, b, a = RUDODraw.getPenColor()";
    Frame(body);  // the first frame may upload the texture
    drawpixels::ExpectGolden(Frame(body), "texture.ppm");
    EXPECT_EQ(Number("return r + 10 * g + 100 * b"), 0.5 + 2.5 + 100);
}

TEST_P(DrawPixelsTest, SetViewRectWithoutArgumentsCoversTheWholeFrameBuffer) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    // A small view first, then the default: the fill reaches every corner.
    const drawgolden::Rgb frame = Frame(
        "RUDODraw.setViewRect(0, 0, 8, 8) RUDODraw.setViewRect() RUDODraw.bind()"
        " RUDODraw.fillRect(0, 0, 64, 64)");
    EXPECT_EQ(drawgolden::Lit(frame), drawgolden::kSize * drawgolden::kSize);
}

// A pen of three different channels: each channel lands where it was given.
TEST_P(DrawPixelsTest, APenOfThreeChannelsKeepsThem) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    const drawgolden::Rgb frame = Frame("RUDODraw.setPenColor(1, 0.5, 0.25, 1) RUDODraw.fillRect(0, 0, 64, 64)");
    const uint8_t* p = &frame[(size_t(32) * drawgolden::kSize + 32) * 3];
    EXPECT_NEAR(p[0], 255, 2);
    EXPECT_NEAR(p[1], 128, 2);
    EXPECT_NEAR(p[2], 64, 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, DrawPixelsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "DX10" : "GL3"; });
