// What a scene draws where on both backends (the Direct3D 10 layer, the
// default, and OpenGL 3), on a real window under Xvfb, set up from Lua as
// a game does: a render function that sets no view rectangle draws over
// the whole window, also after a frame or a target bind that set another;
// a view layer's viewport lands where its rectangle says, wherever it lies
// on the window, and a prop scissor clips inside it; a picture rendered
// into a target samples the same way as an image texture of that picture;
// a shader that fails to compile is reported with its program and stage,
// and an OpenGL source of its own "#version" compiles. Every expectation
// is computed from the rectangle numbers, never from the other backend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScenePixelsSupport.h"
#include "rudo-gfx/textures/RUDOFrameBufferTexture.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "testing/JBLogCapture.h"
#include "testing/JBTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kBvW = 64, kBvH = 48;

// A pixel box, x0 y0 inclusive, x1 y1 exclusive, y down from the top.
struct BvBox {
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// On OpenGL 3, or (parameter true) on the Direct3D 10 layer.
class BackendViewPixelsTest : public scenetest::GLSceneTest, public testing::WithParamInterface<bool> {
protected:
    BackendViewPixelsTest() : GLSceneTest(kBvW, kBvH, GetParam()) {}
    void SetUp() override {
        GLSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDODraw, RUDORenderMgr, RUDOGfxMgr, RUDOImage, RUDOTexture, RUDOFrameBuffer,
                               RUDOFrameBufferTexture, RUDOShaderProgram, RUDOShader, RUDONode, RUDOTransform,
                               RUDOColor, RUDOLayer, RUDOScissorRect, RUDOGraphicsProp, RUDOPartition,
                               RUDOPartitionViewLayer, RUDOViewport, RUDOCamera>();
        RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::LINE_SHADER)->GetProgram()->FinishInit();
        // A red and a white texture from images, and the frame counter the
        // render functions below read.
        ASSERT_EQ(Run(R"(
            local function solid(r, g, b)
                local img = RUDOImage.new(); img:init(4, 4); img:fillRect(0, 0, 4, 4, r, g, b, 1)
                local tex = RUDOTexture.new(); tex:load(img)
                return tex
            end
            red, white = solid(1, 0, 0), solid(1, 1, 1)
            frame = 0
        )"),
                  0);
    }
    static uint32_t Rgb(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * kBvW + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    // The pixels whose colour is not `inside` in the box and `outside`
    // elsewhere, with the first few named.
    static int Wrong(const std::vector<uint8_t>& px, const BvBox& box, uint32_t inside, uint32_t outside,
                     std::string* where) {
        int wrong = 0;
        for (int y = 0; y < kBvH; ++y)
            for (int x = 0; x < kBvW; ++x) {
                const uint32_t want = box.Holds(x, y) ? inside : outside;
                if (Rgb(px, x, y) == want) continue;
                if (++wrong <= 4) *where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        return wrong;
    }
};

}  // namespace

// A clip-space quad drawn by a render function that sets no view rectangle
// covers the window pixels its corners name: the view is the whole window
// from the first frame on, again in each frame after one that set a small
// view, and after a target was bound and the window bound back.
TEST_P(BackendViewPixelsTest, ARenderFunctionWithoutAViewRectangleDrawsOverTheWholeWindow) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    struct Case {
        const char* what;
        float x0, y0, x1, y1;  // clip space, y up
        const char* before;    // drawn first in the frame (Lua)
    } cases[] = {
        {"bottom-right quarter", 0, 0, 1, -1, ""},
        {"top-left quarter", -1, 1, 0, 0, ""},
        {"centre", -0.5f, 0.5f, 0.5f, -0.5f, ""},
        {"after a small view in the last frame", 0, 0, 1, -1,
         "if frame == 1 then RUDODraw.setViewRect(0, 0, 8, 8) end"},
        {"after a target bind", 0, 0, 1, -1,
         "RUDODraw.bindFrameBuffer(fbt); RUDODraw.setViewRect(0, 0, 16, 16); RUDODraw.clear(); "
         "RUDODraw.bindFrameBuffer(nil)"},
    };
    ASSERT_EQ(Run("fbt = RUDOFrameBufferTexture.new(); fbt:init(16, 16)"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char script[768];
        std::snprintf(script, sizeof script, R"(
            frame = 0
            RUDORenderMgr.setRender({function()
                frame = frame + 1
                %s
                RUDODraw.setClearColor(0, 0, 0, 1); RUDODraw.clear()
                RUDODraw.drawTexture(%g, %g, %g, %g, red)
            end})
        )",
                      c.before, c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(Run(script), 0);
        std::vector<uint8_t> px = Frame();
        px = Frame();  // the second frame, after whatever the first left set
        ASSERT_EQ(px.size(), size_t(kBvW * kBvH * 4));
        // Pixel centres inside the quad: clip x to window x = (cx + 1) / 2 W,
        // clip y to window y (down) = (1 - cy) / 2 H.
        auto col = [](float cx) { return int(std::lround((cx + 1) / 2 * kBvW)); };
        auto row = [](float cy) { return int(std::lround((1 - cy) / 2 * kBvH)); };
        BvBox box{col(std::min(c.x0, c.x1)), row(std::max(c.y0, c.y1)), col(std::max(c.x0, c.x1)),
                  row(std::min(c.y0, c.y1))};
        std::string where;
        EXPECT_EQ(Wrong(px, box, 0xFF0000u, 0x000000u, &where), 0) << where;
    }
    EXPECT_EQ(mgr->LogErrors(), 0u);
    ASSERT_EQ(Run("RUDORenderMgr.setRender(nil)"), 0);
}

// A partition view layer draws a prop larger than its viewport into the
// viewport's rectangle alone, wherever the rectangle lies on the window; a
// prop scissor over the left half of the view clips inside it.
TEST_P(BackendViewPixelsTest, AViewportOffTheWindowsCentreDrawsWhereItsRectangleSays) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    struct Case {
        int x0, y0, x1, y1;  // the viewport, window pixels, y down
        bool scissor;
    } cases[] = {
        {0, 0, 64, 24, false}, {0, 24, 64, 48, false}, {0, 0, 32, 12, false}, {8, 4, 40, 20, false},
        {0, 0, 64, 24, true},  {8, 30, 40, 46, true},  {40, 2, 60, 42, true}, {0, 0, 64, 24, false},
    };
    ASSERT_EQ(Run(R"(
        back = RUDOLayer.new(); back:setClearColor(0, 0, 1, 1)
        vp = RUDOViewport.new()
        layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setClearMode(RUDOLayer.CLEAR_NEVER)
        prop = RUDOGraphicsProp.new(); prop:setDeck(white); prop:setScl(500, 500, 1)
        prop:setPartition(layer:getLayerPartition())
        scissor = RUDOScissorRect.new()
        RUDORenderMgr.setRender({back, layer})
    )"),
              0);
    for (const Case& c : cases) {
        const int w = c.x1 - c.x0, h = c.y1 - c.y0;
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " + std::to_string(c.x1) + "," +
                     std::to_string(c.y1) + (c.scissor ? " with a scissor" : ""));
        // One world unit a pixel, the origin at the viewport's centre; the
        // scissor is the view's left half in world units.
        char script[512];
        std::snprintf(script, sizeof script,
                      "vp:setSize(%d, %d, %d, %d); vp:setScale(%d, %d)\n"
                      "scissor:setRect(%d, %d, 0, %d); prop:setScissorRect(%s)",
                      c.x0, c.y0, c.x1, c.y1, w, h, -w / 2, -h / 2, h / 2, c.scissor ? "scissor" : "nil");
        ASSERT_EQ(Run(script), 0);
        std::vector<uint8_t> px = Frame();
        ASSERT_EQ(px.size(), size_t(kBvW * kBvH * 4));
        BvBox box{c.x0, c.y0, c.scissor ? c.x0 + w / 2 : c.x1, c.y1};
        std::string where;
        EXPECT_EQ(Wrong(px, box, 0xFFFFFFu, 0x0000FFu, &where), 0) << where;
    }
    EXPECT_EQ(mgr->LogErrors(), 0u);
    ASSERT_EQ(Run("RUDORenderMgr.setRender(nil)"), 0);
}

// An asymmetric picture (a blue ground, a red top half, a green top-left
// corner) rendered into a 32 x 24 target and drawn 1:1 into the window's
// top-left quarter with uv (0, 0) at the top left shows upright, as the
// same picture made as an image and drawn the same way into the top-right
// quarter does; a grab of the target gives its top row first.
TEST_P(BackendViewPixelsTest, ARenderedTargetSamplesTheSameWayAsAnImageTexture) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    ASSERT_EQ(Run(R"(
        fbt = RUDOFrameBufferTexture.new(); fbt:init(32, 24)
        local img = RUDOImage.new(); img:init(32, 24)
        for y = 0, 23 do for x = 0, 31 do
            if x < 8 and y < 6 then img:setRGBA(x, y, 0, 1, 0, 1)
            elseif y < 12 then img:setRGBA(x, y, 1, 0, 0, 1) else img:setRGBA(x, y, 0, 0, 1, 1) end
        end end
        picture = RUDOTexture.new(); picture:load(img)
        grab = RUDOImage.new()
        RUDORenderMgr.setRender({function()
            RUDODraw.bindFrameBuffer(fbt)
            RUDODraw.setClearColor(0, 0, 1, 1); RUDODraw.clear()
            RUDODraw.bind()
            RUDODraw.setPenColor(1, 0, 0, 1); RUDODraw.fillRect(-1, 0, 1, 1)
            RUDODraw.setPenColor(0, 1, 0, 1); RUDODraw.fillRect(-1, 0.5, -0.5, 1)
            fbt:grabCurrentFrame(grab, true)
            RUDODraw.bindFrameBuffer(nil)
            RUDODraw.setClearColor(0, 0, 0, 1); RUDODraw.clear()
            RUDODraw.drawTexture(-1, 1, 0, 0, fbt)
            RUDODraw.drawTexture(0, 1, 1, 0, picture)
        end})
    )"),
              0);
    std::vector<uint8_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kBvW * kBvH * 4));
    // The picture at its pixel (x, y), y down.
    auto picture = [](int x, int y) -> uint32_t {
        if (x < 8 && y < 6) return 0x00FF00u;
        return y < 12 ? 0xFF0000u : 0x0000FFu;
    };
    int wrongTarget = 0, wrongImage = 0;
    std::string where;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            if (Rgb(px, x, y) != picture(x, y) && ++wrongTarget <= 4)
                where += " target (" + std::to_string(x) + "," + std::to_string(y) + ")";
            if (Rgb(px, 32 + x, y) != picture(x, y) && ++wrongImage <= 4)
                where += " image (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    EXPECT_EQ(wrongTarget, 0) << where;
    EXPECT_EQ(wrongImage, 0) << where;
    // The grab: top row first, each pixel the picture's.
    EXPECT_EQ(String(R"(
        local w, h = grab:getSize()
        local wrong = 0
        for y = 0, h - 1 do for x = 0, w - 1 do
            local r, g, b = grab:getRGBA(x, y)
            local want = (x < 8 and y < 6) and "010" or (y < 12 and "100" or "001")
            local seen = string.format("%d%d%d", math.floor(r + 0.5), math.floor(g + 0.5), math.floor(b + 0.5))
            if seen ~= want then wrong = wrong + 1 end
        end end
        return string.format("%dx%d wrong %d", w, h, wrong)
    )"),
              "32x24 wrong 0");
    EXPECT_EQ(mgr->LogErrors(), 0u);
    ASSERT_EQ(Run("RUDORenderMgr.setRender(nil)"), 0);
}

// Sources that do not compile are reported with the program's debug name
// (or words saying it has none) and the stage, on both backends.
TEST_P(BackendViewPixelsTest, AShaderThatFailsToCompileIsReportedWithItsProgramAndStage) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    jbtest::TempDir dir;
    JBLogCapture log;
    ASSERT_TRUE(log.Begin(dir.file("log.txt")));
    testing::internal::CaptureStdout();  // the compiler's own messages
    ASSERT_EQ(Run(R"(
        named = RUDOShaderProgram.new(); named:setDebugName("broken one")
        named:setVertexAttribute(1, "position"); named:load("this is not a shader {", "neither is this")
        unnamed = RUDOShaderProgram.new()
        unnamed:setVertexAttribute(1, "position"); unnamed:load("void main() { nonsense", "{")
        shaders = {}
        for i, p in ipairs({named, unnamed}) do shaders[i] = RUDOShader.new(); shaders[i]:setProgram(p) end
        RUDORenderMgr.setRender({function()
            for _, s in ipairs(shaders) do
                RUDODraw.bind(); RUDODraw.bindShader(s); RUDODraw.fillRect(-1, -1, 1, 1)
            end
        end})
    )"),
              0);
    Frame();
    testing::internal::GetCapturedStdout();
    const std::string text = log.End();
    for (const char* line : {"Shader program 'broken one': the vertex shader failed to compile",
                             "Shader program 'broken one': the fragment shader failed to compile",
                             "Shader program (no debug name): the vertex shader failed to compile",
                             "Shader program (no debug name): the fragment shader failed to compile"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nlog:\n" << text;
    ASSERT_EQ(Run("RUDORenderMgr.setRender(nil)"), 0);
    mgr->LogErrors();
}

// On OpenGL a source may name its own version on its first line; the
// prelude's lines go after it.
TEST_P(BackendViewPixelsTest, AnOpenGLSourceWithItsOwnVersionLineCompiles) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    if (GetParam()) GTEST_SKIP() << "GLSL sources are OpenGL's";
    ASSERT_EQ(Run(R"(
        prog = RUDOShaderProgram.new(); prog:setDebugName("versioned")
        prog:setVertexAttribute(1, "position")
        prog:load("\n#version 330\nin vec4 position;\nvoid main() { gl_Position = position; }\n",
                  "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0, 0.0, 0.0, 1.0); }\n")
        shader = RUDOShader.new(); shader:setProgram(prog)
        RUDORenderMgr.setRender({function()
            RUDODraw.setClearColor(0, 0, 1, 1); RUDODraw.clear()
            RUDODraw.bind(); RUDODraw.bindShader(shader)
            RUDODraw.fillRect(-1, 0, 0, 1)
        end})
    )"),
              0);
    testing::internal::CaptureStdout();
    std::vector<uint8_t> px = Frame();
    const std::string driver = testing::internal::GetCapturedStdout();
    ASSERT_EQ(px.size(), size_t(kBvW * kBvH * 4));
    std::string where;
    EXPECT_EQ(Wrong(px, BvBox{0, 0, 32, 24}, 0xFF0000u, 0x0000FFu, &where), 0) << where << "\n" << driver;
    EXPECT_EQ(mgr->LogErrors(), 0u);
    ASSERT_EQ(Run("RUDORenderMgr.setRender(nil)"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendViewPixelsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "DX10" : "GL3"; });
