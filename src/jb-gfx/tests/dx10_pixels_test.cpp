// One scene drawn through the OpenGL 3 backend and through the Direct3D 10
// backend over the OpenGL-backed Direct3D 10 layer, in a real context under
// Xvfb, into the window and into an offscreen target, compared pixel by
// pixel (and at a few places with where the scene puts its parts).
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "d3d10/D3D10GLDevice.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/tests/JBGfxTestScene.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "testing/JBTestGLWindow.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kSize = 64;

using Pixels = jbtest::ScenePixels;

// The scene drawn into the window, or into a texture of a frame buffer of
// the window's size (offscreen), read back through the same interface.
void DrawScene(JBGfx& g, JBGfxDevice& dev, bool offscreen, Pixels* pixels) {
    std::vector<JBGfxHandle> keep;
    JBGfxResource* target = &JBGfxResource::EMPTY;
    if (offscreen) {
        JBGfxFramebufferDesc fd;
        fd.width = fd.height = kSize;
        keep.push_back(g.CreateFramebuffer(fd));
        target = &keep.back().Resource();
        JBGfxTextureDesc td;
        td.width = td.height = kSize;
        td.renderTarget = 1;
        keep.push_back(g.CreateTexture(td));
        JBGfxResource& colour = keep.back().Resource();
        g.BindTexture(colour);
        g.AllocateTexture(colour, nullptr, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
        g.FramebufferTexture2D(*target, JGL_FRAMEBUFFER_ATTACHMENT_COLOR0, colour, 0);
    }
    jbtest::DrawTestScene(g, dev, kSize, keep, *target);
    g.ReadPixels(0, 0, kSize, kSize, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, pixels, 0);
    for (JBGfxHandle& h : keep) g.Delete(h.Resource());
}

// The scene through both backends, into the window and offscreen: the
// OpenGL read-back of the window (bottom row first) matches the Direct3D 10
// one (top row first) turned round, that of a target (top row first, as
// OpenGL 3 stores its targets) matches it as it is, and the Direct3D 10 one shows the scene's parts
// where the scene puts them (top-left origin).
TEST(DX10Pixels, SceneMatchesTheOpenGL3Backend) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
#if defined(__SANITIZE_ADDRESS__)
    // The software driver keeps two small blocks past the context's end,
    // allocated in code the leak checker cannot unwind (so no suppression
    // by library matches them): allocations of this test are not checked.
    __lsan::ScopedDisabler driverAllocations;
#endif
    jbtest::GLWindow gl;
    ASSERT_TRUE(gl.Open("dx10 pixels", kSize, kSize, &why)) << why;
    JBContext* jb = JBContextMgr::Create();

    JBGfxDeviceGL3* gl3 = JBGfxDeviceGL3::Affirm();
    gl3->Init();
    jbtest::DX10OnWindow layer;
    JBGfxDeviceDX10* dx10 = layer.Open(gl.window, kSize, kSize);
    ASSERT_NE(dx10, nullptr);
    ID3D10Device* d3d = layer.d3d;

    for (bool offscreen : {false, true}) {
        SCOPED_TRACE(offscreen ? "offscreen" : "window");
        // Through OpenGL 3 (on a context the layer has not touched yet the
        // first time; the scene sets what it uses).
        Pixels* glPixels = new Pixels();
        glPixels->Retain();
        {
            std::unique_ptr<JBGfx> g(gl3->CreateImmediate());
            DrawScene(*g, *gl3, offscreen, glPixels);
        }
        // Through Direct3D 10 over the layer.
        Pixels* dxPixels = new Pixels();
        dxPixels->Retain();
        testing::internal::CaptureStdout();
        D3D10GLDeviceStateLost(d3d);  // the OpenGL 3 backend drew on the same context
        {
            std::unique_ptr<JBGfx> g(dx10->CreateImmediate());
            DrawScene(*g, *dx10, offscreen, dxPixels);
            dx10->EndFrame();
        }
        std::string compileLog = testing::internal::GetCapturedStdout();
        EXPECT_EQ(compileLog.find("Failed compile shader"), std::string::npos) << compileLog;
        // What the layer leaves set that the scene does not set itself on
        // the OpenGL 3 backend (whose reset of the state does nothing).
        for (GLuint unit = 0; unit < 16; ++unit) glBindSampler(unit, 0);
        glDisable(GL_DEPTH_CLAMP);
        glDisable(GL_SCISSOR_TEST);
        glActiveTexture(GL_TEXTURE0);

        ASSERT_EQ(glPixels->bytes.size(), size_t(kSize * kSize * 4));
        ASSERT_EQ(dxPixels->bytes.size(), size_t(kSize * kSize * 4));
        if (const char* dump = std::getenv("JB_DUMP_PIXELS")) {
            FILE* f = std::fopen(dump, offscreen ? "ab" : "wb");
            std::fwrite(glPixels->bytes.data(), 1, glPixels->bytes.size(), f);
            std::fwrite(dxPixels->bytes.data(), 1, dxPixels->bytes.size(), f);
            std::fclose(f);
        }
        int worst = 0, differing = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize * 4; ++x) {
                // OpenGL reads its window bottom row first, its targets and
                // every Direct3D frame buffer top row first.
                int a = glPixels->bytes[static_cast<size_t>(offscreen ? kSize - 1 - y : y) * kSize * 4 + x];
                int b = dxPixels->bytes[static_cast<size_t>(kSize - 1 - y) * kSize * 4 + x];
                worst = std::max(worst, std::abs(a - b));
                if (std::abs(a - b) > 2) ++differing;
            }
        EXPECT_LE(worst, 2) << differing << " channel values differ by more than 2";
        // The scene is not trivially uniform: the clear, the quad and the triangle all show.
        auto at = [&](int x, int y) {  // top-left origin, from the Direct3D read-back
            const uint8_t* p = &dxPixels->bytes[(static_cast<size_t>(y) * kSize + x) * 4];
            return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        };
        EXPECT_EQ(at(63, 0) & 0xFFFF00u, 0x1A3300u);  // clear colour 0.1, 0.2, 0.3
        EXPECT_EQ(at(20, 40), 0xFAC800u);             // triangle inside the scissor box (GL box x 4-24, y 8-38)
        EXPECT_NE(at(40, 20), at(63, 0));             // the quad
        glPixels->Release();
        dxPixels->Release();
    }

    JBContextMgr::Delete(jb);
    JBContextMgr::SetCurrent(nullptr);
    layer.Release();
}

}  // namespace
