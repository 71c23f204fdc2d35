// The drawing singleton's script face against a recording device and a
// primitive recorder in place of the vertex cache: point lists from
// arguments and tables, clipped rays, the view and scissor rectangles,
// matrices, clear settings, blend modes, shaders, and arguments that must
// not hang or allocate without bound (negative, NaN and huge step counts).
#include <gtest/gtest.h>

#include <cmath>

#include "../../rudo-gfx/tests/DrawRecorders.h"
#include "../../rudo-gfx/tests/GfxStateTestSupport.h"
#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTransform.h"

using drawtest::Prim;

namespace {

// Tests run a Lua chunk and then look in one of two places: shapes end up as primitives in out,
// while settings such as rectangles, matrices and blend modes are read back from state. Nothing
// has to be rendered for either check.
class DrawFaceTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOShaderMgr::Affirm();
        RUDOVertexFormatMgr::Affirm();
        RUDORegisterLuaClass<RUDODraw>();
        RUDORegisterLuaClass<RUDOViewport>();
        RUDORegisterLuaClass<RUDOCamera>();
        RUDORegisterLuaClass<RUDOColor>();
        RUDORegisterLuaClass<RUDOTransform>();
        // Whatever the manager prints while it detects the context is swallowed here. The capture
        // has to be ended again even though its text is dropped, because gtest allows only one
        // stdout capture at a time.
        testing::internal::CaptureStdout();
        mgr->OnContextDetected();
        testing::internal::GetCapturedStdout();
        state->ResetState();
        mgr->SetVertexCache(&out);
    }
    // The recorder is a member of the fixture and is destroyed with it, so the manager must let go
    // of its pointer first, before the base class tears down what the managers rest on.
    void TearDown() override {
        mgr->SetVertexCache(nullptr);
        GfxStateTest::TearDown();
    }
    // Clears the recorder before running the chunk, so the assertions that follow see only this
    // chunk's primitives. A failed ASSERT returns from this helper alone; the calling test carries
    // on.
    void Draw(const char* code) {
        out.prims.clear();
        ASSERT_EQ(Run(code), 0) << code;
    }
    drawtest::PrimRecorder out;
};

}  // namespace

TEST_F(DrawFaceTest, PointListsTakeWholeVerticesFromArgumentsOrATable) {
    // Surplus numbers that do not fill a vertex are dropped: five numbers in 2D give two vertices.
    // A non-number among the arguments keeps its place and reads 0, so (5, 6, 'x', 8) ends in (0,
    // 8). A hole in a table is skipped instead: 1, 3, 4 move together, and the fourth coordinate
    // reads 0.
    struct Case {
        const char* code;
        uint32_t type;
        // Four floats a vertex, whatever the script passed: 2D points get z 0, and both kinds get
        // w 1.
        std::vector<float> xyzw;
    } cases[] = {
        {"RUDODraw.drawLine(0, 0, 1, 1, 2)", JGL_PRIM_LINE_STRIP, {0, 0, 0, 1, 1, 1, 0, 1}},
        {"RUDODraw.drawLine({0, 0, 1, 1, 2})", JGL_PRIM_LINE_STRIP, {0, 0, 0, 1, 1, 1, 0, 1}},
        {"RUDODraw.drawLine3D(1, 2, 3, 4, 5, 6, 7)", JGL_PRIM_LINE_STRIP, {1, 2, 3, 1, 4, 5, 6, 1}},
        {"RUDODraw.drawPoints3D({1, 2, 3})", JGL_PRIM_POINTS, {1, 2, 3, 1}},
        {"RUDODraw.drawPoints(5, 6, 'x', 8)", JGL_PRIM_POINTS, {5, 6, 0, 1, 0, 8, 0, 1}},
        {"RUDODraw.fillFan(0, 0, 1, 0, 1)", JGL_PRIM_TRIANGLE_FAN, {0, 0, 0, 1, 1, 0, 0, 1}},
        // A table with a hole: the vertices it cannot fill read 0.
        {"local t = {1, 2, 3, 4}; t[2] = nil; RUDODraw.drawLine(t)", JGL_PRIM_LINE_STRIP, {1, 3, 0, 1, 4, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        Draw(c.code);
        ASSERT_EQ(out.prims.size(), 1u) << c.code;
        const Prim& p = out.prims[0];
        EXPECT_EQ(p.type, c.type) << c.code;
        // The vertex count announced for the primitive has to match the vertices that were really
        // written, also when numbers were dropped or missing.
        EXPECT_EQ(p.declared, p.Vertices()) << c.code;
        EXPECT_EQ(p.xyzw, c.xyzw) << c.code;
    }
    // None of these has enough numbers for a single vertex (two in 2D, three in 3D), so not even
    // an empty primitive may be recorded.
    Draw("RUDODraw.drawLine(1) RUDODraw.fillFan({}) RUDODraw.drawPoints3D(1, 2)");
    EXPECT_TRUE(out.prims.empty());
}

TEST_F(DrawFaceTest, RaysCrossTheWholeViewAndAZeroDirectionDrawsNothing) {
    // World to clip: x / 100, y / 50 (the view spans -100..100 by -50..50).
    ASSERT_EQ(Run("RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)"
                  "RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 0.01, 0, 0, 0, 0.02, 0)"), 0);
    // The ray extends both ways from its starting point: clip x reaches -1 and 1 at x = -100 and
    // 100, while y stays 10. The start at x = 3 leaves no trace in the result.
    Draw("RUDODraw.drawRay(3, 10, 1, 0)");
    ASSERT_EQ(out.prims.size(), 1u);
    EXPECT_EQ(out.prims[0].type, uint32_t(JGL_PRIM_LINES));
    ASSERT_EQ(out.prims[0].xyzw.size(), 8u);
    EXPECT_NEAR(out.prims[0].xyzw[0], -100, 1e-3);
    EXPECT_NEAR(out.prims[0].xyzw[1], 10, 1e-3);
    EXPECT_NEAR(out.prims[0].xyzw[4], 100, 1e-3);
    EXPECT_NEAR(out.prims[0].xyzw[5], 10, 1e-3);
    // A diagonal through the origin leaves through the top and bottom edges.
    Draw("RUDODraw.drawRay(0, 0, 1, 1)");
    ASSERT_EQ(out.prims.size(), 1u);
    // Clip y = 0.02 * y reaches 1 at y = 50, where clip x is only 0.5, so the horizontal edges cut
    // the line first. The absolute values leave open which end comes first.
    EXPECT_NEAR(std::fabs(out.prims[0].xyzw[1]), 50, 1e-3);
    EXPECT_NEAR(std::fabs(out.prims[0].xyzw[0]), 50, 1e-3);
    // In the second call y = 80 maps to clip y 1.6, and a horizontal ray stays at that height, so
    // no part of it enters the view.
    Draw("RUDODraw.drawRay(0, 0, 0, 0) RUDODraw.drawRay(0, 80, 1, 0)");
    EXPECT_TRUE(out.prims.empty());  // no direction; a line above the view
}

TEST_F(DrawFaceTest, ViewAndScissorRectanglesDefaultToTheBoundFrameBuffer) {
    // Fetches the rectangle anew at each use, so every check sees the effect of the script just
    // run.
    auto view = [&] { return state->GetPending().mViewRect; };
    ASSERT_EQ(Run("RUDODraw.setViewRect(10, 20, 30, 40)"), 0);
    EXPECT_EQ(view().xMax, 30.0f);
    ASSERT_EQ(Run("RUDODraw.setViewRect()"), 0);
    EXPECT_EQ(view().xMin, 0.0f);
    EXPECT_EQ(view().yMin, 0.0f);
    EXPECT_EQ(view().xMax, 200.0f);
    EXPECT_EQ(view().yMax, 100.0f);
    // Two numbers are a width and a height from the origin, unlike the four-number form, which
    // gives the edges.
    ASSERT_EQ(Run("RUDODraw.setViewRect(50, 60)"), 0);
    EXPECT_EQ(view().xMax, 50.0f);
    EXPECT_EQ(view().yMax, 60.0f);
    ASSERT_EQ(Run("vp = RUDOViewport.new() vp:setSize(64, 32) RUDODraw.setViewRect(vp)"), 0);
    EXPECT_EQ(view().xMax, 64.0f);
    EXPECT_EQ(view().yMax, 32.0f);

    ASSERT_EQ(Run("RUDODraw.setScissorRect(1, 2, 3, 4)"), 0);
    // A copy, not a reference, since the comparison below needs the values from before the
    // rejected call. The wrong type must be logged and leave the rectangle as it was.
    const JBMetaRect<float> before = state->GetPending().mScissorRect;
    BeginCapture();
    ASSERT_EQ(Run("RUDODraw.setScissorRect(RUDOColor.new())"), 0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("Bad cast at position 1: unexpected 'RUDOColor'"), std::string::npos) << log;
    EXPECT_TRUE(RUDOSameRect(state->GetPending().mScissorRect, before));
}

TEST_F(DrawFaceTest, SetMatrixTakesTransformsAndNumberCounts) {
    const uint32_t world = RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX;
    // The matrix is stored by columns, so the translation, third in each row of six numbers, lands
    // in m[12] and m[13]: here 7 and 8.
    ASSERT_EQ(Run("RUDODraw.setMatrix(2, 1, 0, 7, 0, 1, 8)"), 0);  // 2D affine, by rows
    EXPECT_EQ(state->GetMtx(world).m[12], 7.0f);
    EXPECT_EQ(state->GetMtx(world).m[13], 8.0f);
    ASSERT_EQ(Run("RUDODraw.setMatrix(2, 1,0,0,3, 0,1,0,4, 0,0,1,5, 0,0,0,1)"), 0);  // full 4x4, by rows
    EXPECT_EQ(state->GetMtx(world).m[14], 5.0f);
    ASSERT_EQ(Run("t = RUDOTransform.new() t:setLoc(9, 10) t:forceUpdate() RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, t)"), 0);
    EXPECT_EQ(state->GetMtx(world).m[12], 9.0f);
    EXPECT_EQ(state->GetMtx(world).m[13], 10.0f);
    const JBMatrix4x4 kept = state->GetMtx(world);
    // Index 9 names no matrix, and UV_MATRIX is a different one. Had either call written to the
    // world matrix, m[12] would have gone from 9 to 0, the third number passed.
    ASSERT_EQ(Run("RUDODraw.setMatrix(9, 1, 0, 0, 1, 70, 80) RUDODraw.setMatrix(RUDODraw.UV_MATRIX, 1, 0, 0, 1, 70, 80)"), 0);
    EXPECT_EQ(state->GetMtx(world).m[12], kept.m[12]);
}

TEST_F(DrawFaceTest, ClearColourBlendModeAndShaderDefaults) {
    // Alpha may be left out and becomes 1. Calling without any arguments switches colour clearing
    // off through the flag.
    ASSERT_EQ(Run("RUDODraw.setClearColor(1, 0, 0)"), 0);
    EXPECT_EQ(state->mState.mClearFlags & JBGFX_CLEAR_COLOR, uint32_t(JBGFX_CLEAR_COLOR));
    EXPECT_EQ(state->mState.mClearColor.mR, 1.0f);
    EXPECT_EQ(state->mState.mClearColor.mA, 1.0f);
    ASSERT_EQ(Run("RUDODraw.setClearColor()"), 0);
    EXPECT_EQ(state->mState.mClearFlags & JBGFX_CLEAR_COLOR, 0u);
    ASSERT_EQ(Run("RUDODraw.setClearDepth(0.5)"), 0);
    EXPECT_EQ(state->mState.mClearFlags & JBGFX_CLEAR_DEPTH, uint32_t(JBGFX_CLEAR_DEPTH));
    EXPECT_EQ(state->mState.mClearDepth, 0.5);

    // The blend factors are spliced in as plain numbers. With two of them the equation falls back
    // to add.
    const std::string blend = "RUDODraw.setBlendMode(" + std::to_string(JGL_BLEND_FACTOR_SRC_ALPHA) + ", " +
                              std::to_string(JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA) + ")";
    ASSERT_EQ(Run(blend.c_str()), 0);
    EXPECT_TRUE(state->GetPending().mBlendEnabled);
    EXPECT_EQ(state->GetPending().mBlendMode.mEquation, uint32_t(JGL_BLEND_MODE_ADD));
    ASSERT_EQ(Run("RUDODraw.setBlendMode(5)"), 0);  // one number: no change
    EXPECT_TRUE(state->GetPending().mBlendEnabled);
    ASSERT_EQ(Run("RUDODraw.setBlendMode()"), 0);
    EXPECT_FALSE(state->GetPending().mBlendEnabled);

    RUDOShaderMgr* shaders = RUDOShaderMgr::Get();
    ASSERT_EQ(Run("RUDODraw.bindShader(0)"), 0);
    EXPECT_EQ(state->GetPending().mShader.Get(), shaders->GetShader(RUDOShaderMgr::DECK2D_SHADER));
    // Unbinding first makes the next check meaningful: the line shader found after bind() can only
    // have come from that call.
    ASSERT_EQ(Run("RUDODraw.bindShader()"), 0);
    EXPECT_EQ(state->GetPending().mShader.Get(), nullptr);
    ASSERT_EQ(Run("RUDODraw.bind()"), 0);
    EXPECT_EQ(state->GetPending().mShader.Get(), shaders->GetShader(RUDOShaderMgr::LINE_SHADER));
    EXPECT_EQ(state->GetPending().mVertexFormat.Get(), RUDOVertexFormatMgr::Get()->GetFormat(RUDOVertexFormatMgr::XYZWC));
}

TEST_F(DrawFaceTest, PenColourRoundTripsAndDrawTextureWithoutATextureKeepsIt) {
    ASSERT_EQ(Run("RUDODraw.setPenColor(0.25, 0.5, 0.75, 1) RUDODraw.drawTexture(0, 0, 1, 1)"), 0);
    // The weights give each channel its own share of the sum, 1080.25, so swapped channels would
    // show: exchanging red and green gives 3 instead of 5.25 for the two. Exact equality also
    // requires that the colour is not rounded to bytes, as 0.25 is no multiple of 1/255.
    EXPECT_EQ(Number("local r, g, b, a = RUDODraw.getPenColor() return r + 10 * g + 100 * b + 1000 * a"),
              0.25 + 5 + 75 + 1000);
    EXPECT_TRUE(out.prims.empty());
}

TEST_F(DrawFaceTest, WildStepCountsAndRadiiNeitherHangNorAllocateWithoutBound) {
    // Huge counts are cut to MAX_STEPS. 2^32 + 3 is chosen because wrapping it to 32 bits would
    // give a harmless-looking 3. Negative and NaN counts draw no circle, yet the rounded rectangle
    // with -1 steps still yields 6 primitives.
    struct Case {
        const char* code;
        size_t prims;
    } cases[] = {
        {"RUDODraw.drawCircle(0, 0, 1, -5)", 0},
        {"RUDODraw.fillCircle(0, 0, 1, 0/0)", 0},
        {"RUDODraw.drawEllipse(0, 0, 1, 1, 1e300)", RUDOAbstractDrawShape::MAX_STEPS},
        {"RUDODraw.drawCircleSpokes(0, 0, 1, 2^32 + 3)", RUDOAbstractDrawShape::MAX_STEPS},
        {"RUDODraw.fillRoundedRect(0, 0, 10, 10, 2, 2, -1)", 6},
        {"RUDODraw.fillRoundedRect(0, 0, 0/0, 10, 2, 2, 64)", 0},
        {"RUDODraw.strokeRoundedRect(0, 0, 10, 10)", 0},
        {"RUDODraw.strokeRoundedRect(0, 0, 10, 10, 1, 0, 0/0, 0/0, 8)", 8 + 4 * 2 * 2},
        {"RUDODraw.drawCircle(0, 0, 0/0, 4)", 4},
        {"RUDODraw.drawAnimCurve(nil, -1)", 0},
    };
    for (const Case& c : cases) {
        Draw(c.code);
        // Only the number of primitives is compared; NaN coordinates would not compare equal even
        // to themselves.
        EXPECT_EQ(out.prims.size(), c.prims) << c.code;
    }
}

TEST_F(DrawFaceTest, SetViewProjWithoutArgumentsDerivesTheMatricesWithoutAViewportOrCamera) {
    const uint32_t view = RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX, proj = RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX;
    state->SetViewProj(nullptr, nullptr, nullptr, JBMetaVec3D<float>{1, 1, 1});
    // Both matrices are copied as the reference, then overwritten with others, so a setViewProj()
    // that did nothing would fail the loop below.
    const JBMatrix4x4 wantView = state->GetMtx(view), wantProj = state->GetMtx(proj);
    ASSERT_EQ(Run("RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 2, 0, 5, 0, 2, 6)"
                  "RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 3, 0, 7, 0, 3, 8)"), 0);
    ASSERT_EQ(Run("RUDODraw.setViewProj()"), 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(state->GetMtx(view).m[i], wantView.m[i]) << i;
        EXPECT_EQ(state->GetMtx(proj).m[i], wantProj.m[i]) << i;
    }
    // A viewport and a camera: the camera's view (its inverse transform).
    ASSERT_EQ(Run("vp = RUDOViewport.new() vp:setSize(200, 100) cam = RUDOCamera.new() cam:setLoc(10, 20)"
                  " cam:forceUpdate() RUDODraw.setViewProj(vp, cam)"), 0);
    // The camera is neither turned nor scaled, so the inverse of its transform just negates its
    // location (10, 20).
    EXPECT_EQ(state->GetMtx(view).m[12], -10.0f);
    EXPECT_EQ(state->GetMtx(view).m[13], -20.0f);
}
