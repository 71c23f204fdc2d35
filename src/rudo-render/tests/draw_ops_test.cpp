// What the immediate-drawing singleton, the layer and the camera fitter do
// for their script faces without Lua: a curve's plot taken when asked and
// drawn later in the pen colour of that moment, the clear colour and depth
// with their switches, and a fit to a point.
#include <gtest/gtest.h>

#include "../../rudo-gfx/tests/DrawRecorders.h"
#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBColor.h"
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurve.h"
#include "rudo-gfx/state/RUDOGfxState.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCameraFitter2D.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTransform.h"

namespace {

class DrawOpsTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        gfx = RUDOGfxMgr::Affirm();
        RUDODraw::Affirm();
        gfx->SetVertexCache(&out);
    }
    void TearDown() override {
        gfx->SetVertexCache(nullptr);
        RudoLuaTest::TearDown();
    }
    RUDOGfxMgr* gfx = nullptr;
    drawtest::PrimRecorder out;
};

// A line from (0, 0) to (2, 4).
JBStrongPtr<RUDOAnimCurve> Ramp() {
    JBStrongPtr<RUDOAnimCurve> c(new RUDOAnimCurve());
    c->ReserveKeys(2);
    c->SetKey(0, 0.0f, JBInterpolate::LINEAR, 1.0f);
    c->SetSample(0, 0.0f);
    c->SetKey(1, 2.0f, JBInterpolate::LINEAR, 1.0f);
    c->SetSample(1, 4.0f);
    return c;
}

}  // namespace

// The plot drawn later is the curve as it was when taken, in the pen colour
// as it is when drawn; a primitive the cache refuses is left out.
TEST_F(DrawOpsTest, APlotIsTakenNowAndDrawnInTheLaterPen) {
    JBStrongPtr<RUDOAnimCurve> curve = Ramp();
    curve->Draw(4);  // the plot as the curve writes it directly
    ASSERT_FALSE(out.prims.empty());
    const std::vector<drawtest::Prim> direct = out.prims;
    out.prims.clear();
    out.ended = 0;

    std::vector<RUDODraw::PlotPrim> plot;
    ASSERT_TRUE(RUDODraw::CapturePlot(*curve, 4, plot));
    EXPECT_TRUE(out.prims.empty());  // taking it draws nothing
    EXPECT_EQ(gfx->GetVertexCache(), &out);
    curve->SetSample(1, -10.0f);  // a later change is not in the plot

    gfx->GetGfxState().SetPenColor(1.0f, 0.0f, 0.0f, 1.0f);
    RUDODraw::DrawPlot(plot);
    ASSERT_EQ(out.prims.size(), direct.size());
    const uint32_t pen = gfx->GetGfxState().GetFinalColor32();
    for (size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(out.prims[i].type, direct[i].type);
        EXPECT_EQ(out.prims[i].xyzw, direct[i].xyzw);
        for (uint32_t c : out.prims[i].colors) EXPECT_EQ(c, pen);
    }
    EXPECT_EQ(out.ended, direct.size());

    out.prims.clear();
    out.refuse = true;
    RUDODraw::DrawPlot(plot);
    EXPECT_TRUE(out.prims.empty());
}

TEST_F(DrawOpsTest, ClearSwitches) {
    RUDOGfxState& s = gfx->GetGfxState();
    JBColorVec red;
    red.Set(1.0f, 0.0f, 0.0f, 0.5f);
    const struct {
        uint32_t before;
        bool color;  // SetClearColor (else SetClearDepth)
        bool enabled;
        uint32_t after;
    } cases[] = {
        {0, true, true, JBGFX_CLEAR_COLOR},
        {JBGFX_CLEAR_DEPTH | JBGFX_CLEAR_STENCIL, true, true,
         JBGFX_CLEAR_COLOR | JBGFX_CLEAR_DEPTH | JBGFX_CLEAR_STENCIL},
        {JBGFX_CLEAR_COLOR | JBGFX_CLEAR_DEPTH, true, false, JBGFX_CLEAR_DEPTH},
        {0, false, true, JBGFX_CLEAR_DEPTH},
        {JBGFX_CLEAR_COLOR | JBGFX_CLEAR_DEPTH, false, false, JBGFX_CLEAR_COLOR},
        {JBGFX_CLEAR_STENCIL, false, false, JBGFX_CLEAR_STENCIL},
    };
    for (const auto& c : cases) {
        s.mState.mClearFlags = c.before;
        if (c.color) RUDODraw::SetClearColor(s, red, c.enabled);
        else RUDODraw::SetClearDepth(s, 0.25, c.enabled);
        EXPECT_EQ(s.mState.mClearFlags, c.after) << c.before << c.color << c.enabled;
    }
    // The value is kept even when clearing is off, for a later switch on.
    EXPECT_EQ(s.mState.mClearColor.mA, 0.5f);
    EXPECT_EQ(s.mState.mClearDepth, 0.25);
}

TEST_F(DrawOpsTest, ScriptPenColourOutsideTheTwoThreadLoopIsTheLiveOne) {
    RUDOGfxState& s = gfx->GetGfxState();
    s.SetPenColor(0.25f, 0.5f, 0.75f, 1.0f);
    const JBColorVec c = RUDODraw::GetScriptPenColor(s);
    EXPECT_EQ(c.mR, 0.25f);
    EXPECT_EQ(c.mG, 0.5f);
    EXPECT_EQ(c.mB, 0.75f);
    EXPECT_EQ(c.mA, 1.0f);
}

// A layer's clear colour: a colour node, a fixed colour (packed as the pass
// clears with it) or neither; the depth flag stays as it was.
TEST_F(DrawOpsTest, LayerClearColourNodeOrColourOrNone) {
    JBStrongPtr<RUDOLayer> layer(new RUDOLayer());
    JBStrongPtr<RUDOColor> node(new RUDOColor());
    JBColorVec half;
    half.Set(1.0f, 0.0f, 0.0f, 0.5f);
    for (const uint32_t depth : {0u, uint32_t(JBGFX_CLEAR_DEPTH)}) {
        layer->mClearFlags = depth;
        layer->SetClearColorNode(node.Get());
        EXPECT_EQ(layer->mClearFlags, depth | JBGFX_CLEAR_COLOR);
        EXPECT_EQ(layer->mClearColorNode.Get(), node.Get());

        layer->SetClearColor(&half);
        EXPECT_EQ(layer->mClearFlags, depth | JBGFX_CLEAR_COLOR);
        EXPECT_EQ(layer->mClearColorNode.Get(), nullptr);  // a fixed colour lets the node go
        EXPECT_EQ(layer->mClearColor, JBColor::PackRGBA(1.0f, 0.0f, 0.0f, 0.5f));

        layer->SetClearColorNode(node.Get());
        layer->SetClearColorNode(nullptr);  // as no colour at all
        EXPECT_EQ(layer->mClearFlags, depth);
        EXPECT_EQ(layer->mClearColorNode.Get(), nullptr);
        EXPECT_EQ(layer->mClearColor, JBColor::PackRGBA(1.0f, 0.0f, 0.0f, 0.5f));  // kept for later
    }
}

// A fit to a point: the anchors stop applying, the target follows (with a
// viewport) and only a snap moves the camera there at once.
TEST_F(DrawOpsTest, CameraFitterSetFitLocSnapsOnlyWhenAsked) {
    RUDONodeMgr::Affirm();
    JBStrongPtr<RUDOCameraFitter2D> fitter(new RUDOCameraFitter2D());
    JBStrongPtr<RUDOTransform> camera(new RUDOTransform());
    JBStrongPtr<RUDOViewport> vp(new RUDOViewport());
    vp->Init(0, 0, 200, 100);
    vp->SetScale(200, 100);
    fitter->mCamera.Set(fitter.Get(), camera.Get());
    fitter->mViewport.Set(fitter.Get(), vp.Get());
    camera->SetLoc(9, 9, 0);
    ASSERT_TRUE(fitter->mFitMode & RUDOCameraFitter2D::FITTING_MODE_APPLY_ANCHORS);

    fitter->SetFitLoc(5, 6, false);
    EXPECT_FALSE(fitter->mFitMode & RUDOCameraFitter2D::FITTING_MODE_APPLY_ANCHORS);
    EXPECT_NEAR(fitter->mTargetLoc.x, 5, 1e-5);
    EXPECT_NEAR(fitter->mTargetLoc.y, 6, 1e-5);
    EXPECT_EQ(camera->GetLoc().x, 9.0f);  // not snapped

    fitter->SetFitLoc(-3, 4, true);
    EXPECT_NEAR(camera->GetLoc().x, -3, 1e-5);
    EXPECT_NEAR(camera->GetLoc().y, 4, 1e-5);
}
