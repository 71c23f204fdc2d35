// "wndToWorldRay" and "getFitting3D" of view layers: rays from a window or
// orthographic view straight into the screen, rays from a 3D camera
// through the window point (at the right edge the ray's slope is the
// tangent of half the field of view), and the camera position that shows a
// sphere, against the closed forms.
#include <gtest/gtest.h>

#include <cmath>

#include "../../rudo-gfx/tests/GfxStateTestSupport.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOTableViewLayer.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

class ViewRayTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDOCamera, RUDOLogMgr, RUDOTableViewLayer, RUDOViewport>();
        ASSERT_EQ(Run("vp = RUDOViewport.new() vp:setSize(100, 100) vp:setScale(100, 100)\n"
                      "layer = RUDOTableViewLayer.new() layer:setViewport(vp)\n"
                      "function ray(...) return {layer:wndToWorldRay(...)} end"),
                  0);
    }
    void ExpectRay(const char* call, const double (&want)[6], double tol) {
        for (int i = 0; i < 6; ++i) {
            const std::string code = std::string("return ") + call + "[" + std::to_string(i + 1) + "]";
            EXPECT_NEAR(Number(code.c_str()), want[i], tol) << call << " result " << i + 1;
        }
    }
};

TEST_F(ViewRayTest, RaysFromFlatViewsGoIntoTheScreen) {
    ExpectRay("ray(50, 50)", {0, 0, 0, 0, 0, -1}, 1e-4);
    ExpectRay("ray(50, 50, 5)", {0, 0, 0, 0, 0, -5}, 1e-4);
    ASSERT_EQ(Run("cam = RUDOCamera.new() cam:setType(RUDOCamera.CAMERA_TYPE_WINDOW) layer:setCamera(cam)"), 0);
    // The window x of 100 is the view's right edge, 50 world units right.
    EXPECT_NEAR(Number("return ray(100, 50)[1]"), 50, 1e-3);
}

TEST_F(ViewRayTest, RaysFromA3DCameraAndTheFitOfASphere) {
    ASSERT_EQ(Run("cam = RUDOCamera.new() cam:setType(RUDOCamera.CAMERA_TYPE_3D) cam:setFieldOfView(90)\n"
                  "cam:setLoc(0, 0, 100) layer:setCamera(cam)"),
              0);
    // Through the centre: from the camera, straight ahead; a length scales
    // by the distance along the camera's z axis.
    ExpectRay("ray(50, 50)", {0, 0, 100, 0, 0, -1}, 1e-4);
    ExpectRay("ray(50, 50, 10)", {0, 0, 100, 0, 0, -10}, 1e-3);
    // Through the right edge: x / -z = tan(45 degrees) = 1.
    const double dx = Number("return ray(100, 50)[4]"), dz = Number("return ray(100, 50)[6]");
    EXPECT_NEAR(dx / -dz, 1.0, 1e-3);
    EXPECT_NEAR(dx * dx + dz * dz, 1.0, 1e-4);  // a unit vector
    // A sphere of radius 10 at the origin seen with a 90 degree field of
    // view across a square view: the camera stands r / sin(45 degrees) away.
    ASSERT_EQ(Run("fx, fy, fz = layer:getFitting3D({{x = 0, y = 0, z = 0, r = 10}})"), 0);
    EXPECT_NEAR(Number("return fx"), 0, 1e-3);
    EXPECT_NEAR(Number("return fy"), 0, 1e-3);
    EXPECT_NEAR(Number("return fz"), 10 * std::sqrt(2.0), 1e-2);
    // Not a 3D camera: nothing.
    ASSERT_EQ(Run("cam:setType(RUDOCamera.CAMERA_TYPE_ORTHO)"), 0);
    EXPECT_EQ(Number("return select('#', layer:getFitting3D({}))"), 0);
}

}  // namespace
