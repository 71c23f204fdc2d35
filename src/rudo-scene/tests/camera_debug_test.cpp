// The camera's field of view as an attribute and its eased changes, and its
// debug lines drawn by a view layer after the content under Xvfb: the
// view's frame at the viewport's edges and a reticle round its centre, in
// the styles' colours, and nothing without a style or with the layer's
// debug lines off.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

#include "../../rudo-render/tests/RenderGLTest.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-scene/RUDOTableViewLayer.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOEaseDriver.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

class CameraFovTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDOAction, RUDOCamera, RUDODebugLinesMgr, RUDOEaseDriver, RUDONode>();
    }
};

TEST_F(CameraFovTest, AttributeAndChanges) {
    ASSERT_EQ(Run("c = RUDOCamera.new() c:setAttr(RUDOCamera.ATTR_FOV, 45)"), 0);
    EXPECT_EQ(Number("return c:getFieldOfView()"), 45);
    EXPECT_EQ(Number("return c:getAttr(RUDOCamera.ATTR_FOV)"), 45);
    // Other ids are still the transform's.
    ASSERT_EQ(Run("c:setAttr(RUDOCamera.ATTR_X_LOC, 3)"), 0);
    EXPECT_EQ(Number("return (c:getLoc())"), 3);
    // Length 0: at once; a length: a driver that is returned.
    ASSERT_EQ(Run("c:moveFieldOfView(10)"), 0);
    EXPECT_EQ(Number("return c:getFieldOfView()"), 55);
    ASSERT_EQ(Run("c:seekFieldOfView(30)"), 0);
    EXPECT_EQ(Number("return c:getFieldOfView()"), 30);
    ASSERT_EQ(Run("d = c:seekFieldOfView(90, 2) e = c:moveFieldOfView(5, 1)"), 0);
    EXPECT_EQ(Number("return (d and d.getClassName and 1 or 0) + (e and 1 or 0)"), 2);
    EXPECT_EQ(Number("return c:getFieldOfView()"), 30);  // not until the drivers step
    // The style constants: the class key in the high half.
    EXPECT_EQ(Number("return RUDOCamera.DEBUG_DRAW_RETICLE - RUDOCamera.DEBUG_DRAW_FRAME"), 1);
    EXPECT_EQ(Number("return RUDOCamera.DEBUG_DRAW_CAMERA_MASTER % 65536"), 65535);
}

constexpr int kCdSize = 64;

class CameraDebugTest : public RenderGLTest {
protected:
    void SetUp() override {
        OpenRenderGL("camera debug", kCdSize, kCdSize);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDOCamera, RUDODebugLinesMgr, RUDODraw, RUDORenderMgr, RUDOTableViewLayer,
                               RUDOViewport>();
        ASSERT_EQ(Run(R"(
            vp = RUDOViewport.new() vp:setSize(64, 64) vp:setScale(64, 64)
            cam = RUDOCamera.new()
            layer = RUDOTableViewLayer.new() layer:setViewport(vp) layer:setCamera(cam)
            layer:setClearColor(0, 0, 0, 1)
            RUDORenderMgr.setRender({layer}))"),
                  0);
    }
    // One frame; the window's pixels as RGB, bottom row first.
    std::vector<uint32_t> Frame() {
        render->Render();
        glFinish();
        std::vector<uint8_t> rgba(size_t(kCdSize) * kCdSize * 4);
        glReadPixels(0, 0, kCdSize, kCdSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> rgb(size_t(kCdSize) * kCdSize);
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
        return rgb;
    }
    static bool Any(const std::vector<uint32_t>& px, uint32_t rgb, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (px[size_t(y) * kCdSize + x] == rgb) return true;
        return false;
    }
    static int Count(const std::vector<uint32_t>& px, uint32_t rgb) {
        int n = 0;
        for (uint32_t p : px) n += p == rgb;
        return n;
    }
};

TEST_F(CameraDebugTest, FrameAndReticleInTheirStyles) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;
    // No style set yet: nothing but the clear.
    EXPECT_EQ(Count(Frame(), 0), kCdSize * kCdSize);
    ASSERT_EQ(Run("RUDODebugLinesMgr.setStyle(RUDOCamera.DEBUG_DRAW_FRAME, 1, 1, 0, 0, 1)\n"
                  "RUDODebugLinesMgr.setStyle(RUDOCamera.DEBUG_DRAW_RETICLE, 1, 0, 1, 0, 1)"),
              0);
    const std::vector<uint32_t> px = Frame();
    const int last = kCdSize - 1, mid = kCdSize / 2;
    // The frame: along the viewport's edges, nowhere inside. Its left and
    // bottom sides lie on the view's own border, whose pixels are those
    // just outside, which the view's scissor cuts away.
    EXPECT_TRUE(Any(px, kRed, last - 1, 8, last, last - 8)) << "right";
    EXPECT_TRUE(Any(px, kRed, 8, last - 1, last - 8, last)) << "top";
    EXPECT_FALSE(Any(px, kRed, 2, 2, last - 2, last - 2)) << "inside";
    // The reticle: radius 0.125 of the half-size, 4 pixels, with a cross.
    EXPECT_TRUE(Any(px, kGreen, mid - 1, mid - 1, mid, mid)) << "cross";
    EXPECT_TRUE(Any(px, kGreen, mid + 3, mid - 1, mid + 4, mid)) << "circle right";
    EXPECT_TRUE(Any(px, kGreen, mid - 1, mid + 3, mid, mid + 4)) << "circle top";
    EXPECT_FALSE(Any(px, kGreen, mid + 7, 0, last, last)) << "beyond the reticle";
    // The layer's switch turns them off.
    ASSERT_EQ(Run("layer:showDebugLines(false)"), 0);
    EXPECT_EQ(Count(Frame(), 0), kCdSize * kCdSize);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

}  // namespace
