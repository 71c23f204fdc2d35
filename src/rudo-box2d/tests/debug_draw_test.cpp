// The physics debug picture. Recorded (a test device and a primitive
// recorder in place of the vertex cache): which items each flag draws, the
// metres-to-units scale, the half-bright blended fill under a full-colour
// outline, nothing from a world outside the render table, and in the
// two-thread loop the picture taken at the hand-over. Under
// Xvfb, on both backends: a small scene against the golden image that
// tests/make_debug_draw_golden.py computes from the scene's geometry.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "../../rudo-gfx/tests/DrawRecorders.h"
#include "../../rudo-gfx/tests/GfxStateTestSupport.h"
#include "../../rudo-render/tests/DrawGolden.h"
#include "../../rudo-render/tests/RenderGLTest.h"
#include "Box2DTestSupport.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "rudo-box2d/RUDOBox2DDebugDraw.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-render/RUDODraw.h"
#include "testing/JBTestDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using drawtest::Prim;

namespace {

class Box2DDebugDrawTest : public Box2DLuaTest {
protected:
    void SetUp() override {
        Box2DLuaTest::SetUp();
        device = gfxtest::TestDevice::Affirm();
        JBGfxDeviceMgr::Affirm()->SelectDevice("TEST");
        render = RUDORenderMgr::Affirm();
        gfx = RUDOGfxMgr::Affirm();
        recorder = new gfxtest::Recorder();
        gfx->SetActiveGfx(recorder);
        RUDOShaderMgr::Affirm();
        RUDOVertexFormatMgr::Affirm();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw>();
        testing::internal::CaptureStdout();
        gfx->OnContextDetected();
        testing::internal::GetCapturedStdout();
        gfx->GetGfxState().ResetState();
        gfx->SetVertexCache(&out);
        Expect(R"(
            world = RUDOBox2DWorld.new()
            ball = world:addBody(RUDOBox2DBody.DYNAMIC, 1, 2)
            ball:addCircle(0, 0, 0.5)
            ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
            ground:addRect(-2, -0.5, 2, 0.5)
            RUDORenderMgr.setRender({world}))");
    }
    void TearDown() override {
        gfx->SetVertexCache(nullptr);
        Box2DLuaTest::TearDown();
        delete recorder;
    }
    std::vector<Prim> Picture() {
        out.prims.clear();
        render->Render();
        return out.prims;
    }
    static size_t CountType(const std::vector<Prim>& prims, uint32_t type) {
        size_t n = 0;
        for (const Prim& p : prims) n += p.type == type;
        return n;
    }
    gfxtest::TestDevice* device = nullptr;
    gfxtest::Recorder* recorder = nullptr;
    RUDORenderMgr* render = nullptr;
    RUDOGfxMgr* gfx = nullptr;
    drawtest::PrimRecorder out;
};

}  // namespace

TEST_F(Box2DDebugDrawTest, DefaultFlagsDrawShapesAndCentresAndFlagsChooseTheItems) {
    // Two solid shapes (fan + loop each, the circle's radius line) and two
    // centres of mass (two lines each).
    std::vector<Prim> all = Picture();
    EXPECT_EQ(CountType(all, JGL_PRIM_TRIANGLE_FAN), 2u);
    EXPECT_EQ(CountType(all, JGL_PRIM_LINE_LOOP), 2u);
    EXPECT_EQ(CountType(all, JGL_PRIM_LINES), 1u + 4u);
    for (const Prim& p : all) EXPECT_EQ(p.declared, p.Vertices());

    Expect("world:setDebugDrawEnabled(false)");
    EXPECT_TRUE(Picture().empty());
    Expect("world:setDebugDrawFlags(RUDOBox2DWorld.DEBUG_DRAW_BOUNDS)");
    std::vector<Prim> boxes = Picture();
    ASSERT_EQ(boxes.size(), 2u);  // one bounding box per fixture
    for (const Prim& p : boxes) {
        EXPECT_EQ(p.type, uint32_t(JGL_PRIM_LINE_LOOP));
        EXPECT_EQ(p.Vertices(), 4u);
    }
    // Outside the render table, nothing, whatever the flags.
    Expect("world:setDebugDrawEnabled(true) RUDORenderMgr.setRender({})");
    EXPECT_TRUE(Picture().empty());
}

TEST_F(Box2DDebugDrawTest, MetresAreDividedByTheUnitsToMetresFactor) {
    Expect(R"(
        world2 = RUDOBox2DWorld.new()
        world2:setUnitsToMeters(2)
        world2:setDebugDrawFlags(RUDOBox2DWorld.DEBUG_DRAW_SHAPES)
        world2:addBody(RUDOBox2DBody.STATIC, 3, 4):addCircle(0, 0, 1)
        RUDORenderMgr.setRender({world2}))");
    std::vector<Prim> prims = Picture();
    ASSERT_EQ(CountType(prims, JGL_PRIM_LINE_LOOP), 1u);
    for (const Prim& p : prims) {
        if (p.type != JGL_PRIM_LINE_LOOP) continue;
        ASSERT_EQ(p.Vertices(), size_t(RUDOBox2DDebugDraw::CIRCLE_VERTICES));
        for (size_t i = 0; i < p.Vertices(); ++i)
            EXPECT_NEAR(std::hypot(p.xyzw[4 * i] - 3, p.xyzw[4 * i + 1] - 4), 1.0, 1e-5) << i;
        EXPECT_NEAR(p.xyzw[0], 4, 1e-5);  // the first point at angle 0
    }
}

TEST_F(Box2DDebugDrawTest, SolidShapesAreAHalfBrightBlendedFillUnderAFullColourOutline) {
    Expect("world:setDebugDrawFlags(RUDOBox2DWorld.DEBUG_DRAW_SHAPES)");
    std::vector<Prim> prims = Picture();
    ASSERT_GE(prims.size(), 2u);
    const Prim& fill = prims[0];
    const Prim& outline = prims[1];
    EXPECT_EQ(fill.type, uint32_t(JGL_PRIM_TRIANGLE_FAN));
    EXPECT_TRUE(fill.blend);
    EXPECT_EQ(outline.type, uint32_t(JGL_PRIM_LINE_LOOP));
    EXPECT_FALSE(outline.blend);
    const uint32_t f = fill.colors[0], o = outline.colors[0];
    EXPECT_NEAR(double(f >> 24), 127.5, 1.0);  // half alpha
    EXPECT_EQ(o >> 24, 255u);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(double(f >> shift & 255), (o >> shift & 255) / 2.0, 1.0);
    EXPECT_FALSE(gfx->GetGfxState().GetPending().mBlendEnabled);  // the last solid shape turned it off
}

TEST_F(Box2DDebugDrawTest, TheTwoThreadLoopDrawsThePictureTakenAtTheHandOver) {
    Expect("world:setDebugDrawFlags(RUDOBox2DWorld.DEBUG_DRAW_SHAPES)");
    RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
    ASSERT_NE(world, nullptr);
    world->CaptureRenderTable();
    // The update thread moves the ball after the hand-over.
    Expect("ball:setTransform(10, 10)");
    render->SetAsync(true);
    render->mRenderState = RUDORenderMgr::STATE_RENDERING;
    out.prims.clear();
    world->Draw(-1);
    render->mRenderState = RUDORenderMgr::STATE_IDLE;
    render->SetAsync(false);
    ASSERT_EQ(CountType(out.prims, JGL_PRIM_TRIANGLE_FAN), 2u);
    bool oldBall = false;
    for (const Prim& p : out.prims)
        if (p.Vertices() == RUDOBox2DDebugDraw::CIRCLE_VERTICES) oldBall |= std::fabs(p.xyzw[0] - 1.5f) < 1e-4f;
    EXPECT_TRUE(oldBall);  // where it was at the hand-over: (1, 2) + the radius
    // Single-thread again: drawn live, at the new place.
    bool newBall = false;
    for (const Prim& p : Picture())
        if (p.Vertices() == RUDOBox2DDebugDraw::CIRCLE_VERTICES) newBall |= std::fabs(p.xyzw[0] - 10.5f) < 1e-4f;
    EXPECT_TRUE(newBall);
}

namespace {

constexpr int kDdSize = drawgolden::kSize;

// The window and managers of the areas' pixel tests, on the OpenGL 3
// backend or (parameter true) on the Direct3D 10 layer.
class Box2DDebugPixelsTest : public RenderGLTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        OpenRenderGL("physics", kDdSize, kDdSize, GetParam());
        if (IsSkipped() || HasFatalFailure()) return;
        Box2DLuaTest::RegisterPhysics(L);
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw>();
    }
    void Expect(const char* code) { EXPECT_EQ(Run(code), 0) << code; }
};

}  // namespace

TEST_P(Box2DDebugPixelsTest, ASmallSceneMatchesItsGolden) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    // The scene of make_debug_draw_golden.py: 4 pixels per unit, 4 units per metre.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(0.25)
        ground = world:addBody(RUDOBox2DBody.STATIC, 8.05, 3.05)
        ground:addRect(-6.1, -1.1, 6.1, 1.1)
        ball = world:addBody(RUDOBox2DBody.DYNAMIC, 5.1, 10.1)
        ball:addCircle(0, 0, 2.5):setDensity(1)
        ball:resetMassData()
        RUDORenderMgr.setRender({
            function()
                RUDODraw.setViewRect()
                RUDODraw.setClearColor(0, 0, 0, 1)
                RUDODraw.clear()
                RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
                RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 1 / 8, 0, -1, 0, 1 / 8, -1)
            end,
            world,
        }))");
    render->Render();
    const drawgolden::Rgb frame = drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE), GetParam());
    // Fills are a quarter of the body colour: compare channels closely.
    drawgolden::ExpectGolden(frame, std::string(JB_TEST_DIR) + "/data/debug_draw/world.ppm", 24);
}

INSTANTIATE_TEST_SUITE_P(Backends, Box2DDebugPixelsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "DX10" : "GL3"; });
