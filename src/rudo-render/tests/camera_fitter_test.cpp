// Camera anchors and the camera fitter from scripts: the worked cases of the
// fit (an anchor on a moved parent, a minimum size, bounds that keep the
// view inside or push it back), the damper's clamping, mode bits, snapping,
// tracking, and the step path in which an anchor whose parent moved is
// brought up to date before the fitter in the same node pass.
#include <gtest/gtest.h>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCameraAnchor2D.h"
#include "rudo-render/RUDOCameraFitter2D.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTransform.h"

namespace {

class CameraFitterTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDOCameraAnchor2D, RUDOCameraFitter2D, RUDOLogMgr, RUDONode, RUDOTransform,
                               RUDOViewport>();
        lua_register(L, "step", &Step);
        // The worked set-up: a 200 x 100 viewport showing 200 x 100 world
        // units, one anchor of (-10, -10)-(10, 10) on a parent at (100, 50).
        ASSERT_EQ(Run(R"(
            vp = RUDOViewport.new() vp:setSize(200, 100) vp:setScale(200, 100)
            parent = RUDOTransform.new() parent:setLoc(100, 50) parent:forceUpdate()
            anchor = RUDOCameraAnchor2D.new() anchor:setParent(parent) anchor:setRect(-10, -10, 10, 10)
            anchor:forceUpdate()
            camera = RUDOTransform.new()
            fitter = RUDOCameraFitter2D.new() fitter:insertAnchor(anchor)
            function fitNow() fitter:forceUpdate() end
            function target() local x, y = fitter:getTargetLoc() return x, y, fitter:getTargetScale() end)"),
                  0);
    }
    // step([f]): one simulation step: the fitter's action step, then f (the
    // rest of the step's actions), then the node pass.
    static int Step(lua_State* L) {
        lua_getglobal(L, "fitter");
        RUDOCameraFitter2D* fitter = RUDOLuaState(L).GetLuaObject<RUDOCameraFitter2D>(-1, false);
        lua_pop(L, 1);
        if (fitter) fitter->OnUpdate(1.0 / 60.0);
        if (lua_isfunction(L, 1)) lua_call(L, 0, 0);
        RUDONodeMgr::Get()->Update();
        return 0;
    }
    void ExpectTarget(double x, double y, double scale, const char* what) {
        EXPECT_NEAR(Number("return (select(1, target()))"), x, 1e-4) << what;
        EXPECT_NEAR(Number("return (select(2, target()))"), y, 1e-4) << what;
        EXPECT_NEAR(Number("return (select(3, target()))"), scale, 1e-5) << what;
    }
};

TEST_F(CameraFitterTest, AnchorsGrowToTheViewportsAspect) {
    // No viewport: fit and target stay as they were.
    ASSERT_EQ(Run("fitNow()"), 0);
    ExpectTarget(0, 0, 1, "no viewport");
    EXPECT_NEAR(Number("return fitter:getFitScale()"), 1, 0);
    // A viewport and no camera: the target is computed, nothing moves.
    ASSERT_EQ(Run("fitter:setViewport(vp) fitNow()"), 0);
    ExpectTarget(100, 50, 0.2, "anchor 20 x 20 grown to 40 x 20");
    EXPECT_NEAR(Number("return (fitter:getFitLoc())"), 100, 1e-4);
    // A minimum of 100 widens the anchor to 100 x 100; aspect 2 makes 200 x 100.
    ASSERT_EQ(Run("fitter:setMin(100) fitNow()"), 0);
    ExpectTarget(100, 50, 1, "minimum size");
    // An anchor without a parent sits at the origin.
    ASSERT_EQ(Run("lone = RUDOCameraAnchor2D.new() lone:setRect(-5, -5, 5, 5) lone:forceUpdate()\n"
                  "fitter:removeAnchor(anchor) fitter:insertAnchor(lone) fitter:setMin(0) fitNow()"),
              0);
    ExpectTarget(0, 0, 0.1, "lone anchor");
}

TEST_F(CameraFitterTest, BoundsKeepTheViewInside) {
    ASSERT_EQ(Run("fitter:setViewport(vp) fitter:setBounds(0, 0, 150, 80) fitNow()"), 0);
    // The view of 40 x 20 around (100, 50) already lies inside.
    ExpectTarget(100, 50, 0.2, "inside");
    EXPECT_EQ(Number("return fitter:getFitMode()"), 15);
    // A fit at (140, 50) sticks out on the right: moved back to end at 150.
    ASSERT_EQ(Run("fitter:setFitScale(0.2) fitter:setFitLoc(140, 50)"), 0);
    ExpectTarget(130, 50, 0.2, "pushed back");
    EXPECT_EQ(Number("return fitter:getFitMode()"), 11);  // anchors off
    // No numbers: the mismatch is reported and the bounds go off.
    BeginCapture();
    ASSERT_EQ(Run("fitter:setBounds()"), 0);
    EXPECT_NE(EndCapture(), "");
    EXPECT_EQ(Number("return fitter:getFitMode()"), 3);
    ASSERT_EQ(Run("fitter:setFitLoc(140, 50)"), 0);
    ExpectTarget(140, 50, 0.2, "no bounds");
}

TEST_F(CameraFitterTest, TheDamperIsClampedAndTheCameraMovesTowardTheTarget) {
    struct Case {
        double damper, x;
    } cases[] = {{0, 100}, {-3, 100}, {1, 0}, {2, 0}, {0.5, 50}, {0.9, 10}};
    for (const Case& c : cases) {
        ASSERT_EQ(Run("camera:setLoc(0, 0, 7) camera:setScl(1, 1, 1) fitter:setCamera(camera) fitter:setViewport(vp)"),
                  0);
        lua_pushnumber(L, c.damper);
        lua_setglobal(L, "damper");
        ASSERT_EQ(Run("fitter:setDamper(damper) fitNow()"), 0);
        EXPECT_NEAR(Number("return (camera:getLoc())"), c.x, 1e-3) << c.damper;
        EXPECT_NEAR(Number("return (select(3, camera:getLoc()))"), 7, 0) << c.damper;  // z kept
        const double scale = 1 + (0.2 - 1) * (c.x / 100.0);
        EXPECT_NEAR(Number("return (camera:getScl())"), scale, 1e-5) << c.damper;
        EXPECT_NEAR(Number("return (select(3, camera:getScl()))"), 1, 0) << c.damper;
    }
    // With the camera on the target the distance is 0.
    ASSERT_EQ(Run("fitter:setDamper(0) fitNow()"), 0);
    EXPECT_NEAR(Number("return fitter:getFitDistance()"), 0, 1e-5);
}

TEST_F(CameraFitterTest, ModeBitsSnapsAndClears) {
    ASSERT_EQ(Run("fitter:setFitMode(16)"), 0);
    EXPECT_EQ(Number("return fitter:getFitMode()"), 23);
    ASSERT_EQ(Run("fitter:clearFitMode(4)"), 0);
    EXPECT_EQ(Number("return fitter:getFitMode()"), 19);
    ASSERT_EQ(Run("fitter:clearFitMode()"), 0);
    EXPECT_EQ(Number("return fitter:getFitMode()"), 0);
    // Without a viewport the target is not recomputed: the camera snaps to
    // the previous target (the origin).
    ASSERT_EQ(Run("camera:setLoc(9, 9) fitter:setCamera(camera) fitter:setFitLoc(5, 6, true)"), 0);
    EXPECT_NEAR(Number("return (camera:getLoc())"), 0, 0);
    ASSERT_EQ(Run("fitter:setViewport(vp) fitter:setFitLoc(5, 6, true)"), 0);
    EXPECT_NEAR(Number("return (camera:getLoc())"), 5, 1e-5);
    EXPECT_NEAR(Number("return (select(2, camera:getLoc()))"), 6, 1e-5);
    ASSERT_EQ(Run("fitter:setFitScale(0.5, true)"), 0);
    EXPECT_NEAR(Number("return (camera:getScl())"), 0.5, 1e-6);
    ASSERT_EQ(Run("other = RUDOTransform.new() fitter:snapToTarget(other)"), 0);
    EXPECT_NEAR(Number("return (other:getLoc())"), 5, 1e-5);
    EXPECT_NEAR(Number("return (select(2, other:getScl()))"), 0.5, 1e-6);
    // clearAnchors forgets the camera and the viewport too.
    ASSERT_EQ(Run("fitter:clearAnchors() camera:setLoc(1, 1) fitter:setFitLoc(70, 70, true)"), 0);
    EXPECT_NEAR(Number("return (camera:getLoc())"), 1, 0);
    ExpectTarget(5, 6, 0.5, "no viewport after clearAnchors");
}

TEST_F(CameraFitterTest, StepsFollowAMovedAnchorAndATrackedNode) {
    ASSERT_EQ(Run("fitter:setViewport(vp) fitter:setCamera(camera) step()"), 0);
    ExpectTarget(100, 50, 0.2, "first step");
    // The parent moves after the fitter's step in the same step: the anchor,
    // idle at the fitter's step, still updates before the fitter.
    ASSERT_EQ(Run("step(function() parent:setLoc(200, 50) parent:scheduleUpdate() end)"), 0);
    ExpectTarget(200, 50, 0.2, "anchor followed its parent");
    EXPECT_NEAR(Number("return (camera:getLoc())"), 200, 1e-4);
    // Tracking a node without anchors: its location is the fit location.
    ASSERT_EQ(Run("fitter:clearFitMode(4) node = RUDOTransform.new() node:setLoc(-30, 40)\n"
                  "fitter:startTrackingNode(node) step()"),
              0);
    EXPECT_EQ(Number("return fitter:getFitMode()"), 19);
    ExpectTarget(-30, 40, 0.2, "tracked");
    ASSERT_EQ(Run("fitter:stopTrackingNode() node:setLoc(0, 0) step()"), 0);
    EXPECT_EQ(Number("return fitter:getFitMode()"), 3);
    ExpectTarget(-30, 40, 0.2, "no longer tracked");
}

}  // namespace
