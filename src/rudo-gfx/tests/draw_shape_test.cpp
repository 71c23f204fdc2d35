// The shape drawer's primitive lists, recorded: the ellipse walk from the
// angle pi, rounded rectangles (radius clamping, steps per corner, the
// stroke band's offset), rectangle winding, boxes, polygons, step counts of
// 0 and beyond the bound; and the immediate writer's vertices (XYZWC, points
// at depth 0, the pen's final colour). Expected points come from the
// shapes' geometry (double-precision trigonometry), not from the drawer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "DrawRecorders.h"
#include "jb-geometry/JBPolygon2D.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBColor.h"
#include "rudo-gfx/shapes/RUDODrawShapeImmediate.h"

using drawtest::ShapeCall;
using drawtest::ShapeRecorder;

namespace {

// Bounds of every vertex of every line and triangle: xMin, yMin, xMax, yMax.
std::vector<float> DsBounds(const ShapeRecorder& r) {
    float b[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const ShapeCall& c : r.calls) {
        const int points = c.kind == ShapeCall::LINE ? 2 : c.kind == ShapeCall::TRIANGLE ? 3 : 0;
        for (int i = 0; i < points; ++i) {
            b[0] = std::min(b[0], c.v[3 * i]), b[1] = std::min(b[1], c.v[3 * i + 1]);
            b[2] = std::max(b[2], c.v[3 * i]), b[3] = std::max(b[3], c.v[3 * i + 1]);
        }
    }
    return {b[0], b[1], b[2], b[3]};
}

void DsExpectBounds(const ShapeRecorder& r, float x0, float y0, float x1, float y1) {
    const std::vector<float> b = DsBounds(r);
    EXPECT_NEAR(b[0], x0, 1e-4f);
    EXPECT_NEAR(b[1], y0, 1e-4f);
    EXPECT_NEAR(b[2], x1, 1e-4f);
    EXPECT_NEAR(b[3], y1, 1e-4f);
}

float DsSignedArea(const ShapeCall& t) {
    return 0.5f * ((t.v[3] - t.v[0]) * (t.v[7] - t.v[1]) - (t.v[6] - t.v[0]) * (t.v[4] - t.v[1]));
}

}  // namespace

TEST(DrawShape, FourStepEllipseIsADiamondStartingLeftOfTheCentre) {
    ShapeRecorder r;
    r.DrawEllipseOutline(10, 20, 3, 2, 4);
    ASSERT_EQ(r.calls.size(), 4u);
    // (x - xRad, y), then clockwise from pi in steps of a quarter turn.
    const float want[5][2] = {{7, 20}, {10, 18}, {13, 20}, {10, 22}, {7, 20}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(r.calls[i].kind, ShapeCall::LINE);
        EXPECT_NEAR(r.calls[i].v[0], want[i][0], 1e-5f) << i;
        EXPECT_NEAR(r.calls[i].v[1], want[i][1], 1e-5f) << i;
        EXPECT_NEAR(r.calls[i].v[3], want[i + 1][0], 1e-5f) << i;
        EXPECT_NEAR(r.calls[i].v[4], want[i + 1][1], 1e-5f) << i;
        EXPECT_EQ(r.calls[i].v[2], 0.0f);
        EXPECT_EQ(r.calls[i].v[5], 0.0f);
    }
    // Each segment starts where the one before ended.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(r.calls[i].v[0], r.calls[i - 1].v[3]);
        EXPECT_EQ(r.calls[i].v[1], r.calls[i - 1].v[4]);
    }
}

TEST(DrawShape, EllipseFillSpokesAndArcsFollowTheRim) {
    const uint32_t steps = 12;
    ShapeRecorder fill, spokes, arc;
    fill.DrawEllipseFill(1, 2, 5, 4, steps);
    spokes.DrawEllipseSpokes(1, 2, 5, 4, steps);
    arc.DrawEllipseArcFill(1, 2, 5, 4, 0, 90, 3);
    ASSERT_EQ(fill.Count(ShapeCall::TRIANGLE), steps);
    ASSERT_EQ(spokes.Count(ShapeCall::LINE), steps);
    for (uint32_t i = 0; i < steps; ++i) {
        const double a = M_PI + 2 * M_PI * i / steps;
        const ShapeCall& t = fill.calls[i];
        EXPECT_EQ(t.v[0], 1.0f);
        EXPECT_EQ(t.v[1], 2.0f);
        EXPECT_NEAR(t.v[3], 1 + 5 * std::cos(a), 1e-4) << i;
        EXPECT_NEAR(t.v[4], 2 + 4 * std::sin(a), 1e-4) << i;
        const ShapeCall& s = spokes.calls[i];
        EXPECT_NEAR(s.v[3], 1 + 5 * std::cos(a), 1e-4) << i;
        EXPECT_NEAR(s.v[4], 2 + 4 * std::sin(a), 1e-4) << i;
    }
    // The quarter arc from 0 to 90 degrees: rim points at 0, 30, 60, 90.
    ASSERT_EQ(arc.calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const double a0 = M_PI / 6 * i, a1 = M_PI / 6 * (i + 1);
        EXPECT_NEAR(arc.calls[i].v[3], 1 + 5 * std::cos(a0), 1e-4);
        EXPECT_NEAR(arc.calls[i].v[4], 2 + 4 * std::sin(a0), 1e-4);
        EXPECT_NEAR(arc.calls[i].v[6], 1 + 5 * std::cos(a1), 1e-4);
        EXPECT_NEAR(arc.calls[i].v[7], 2 + 4 * std::sin(a1), 1e-4);
    }
}

TEST(DrawShape, RoundedRectCornersGetAQuarterOfTheSteps) {
    struct Case {
        uint32_t steps;
        size_t triangles;  // three rectangles (6) + four corners of steps / 4
    } cases[] = {{64, 6 + 4 * 16}, {7, 6 + 4 * 1}, {4, 6 + 4}, {3, 6}, {0, 6}};
    for (const Case& c : cases) {
        ShapeRecorder r;
        r.DrawRoundedRectFill(0, 0, 20, 10, 3, 2, c.steps);
        EXPECT_EQ(r.Count(ShapeCall::TRIANGLE), c.triangles) << c.steps;
        EXPECT_EQ(r.calls.size(), c.triangles) << c.steps;
        DsExpectBounds(r, 0, 0, 20, 10);
    }
}

TEST(DrawShape, RoundedRectRadiusIsClampedToHalfTheExtentsAndCornersAreSorted) {
    ShapeRecorder r;
    // Corners given backwards; radii far beyond half the width and height.
    r.DrawRoundedRectFill(10, 6, 0, 0, 100, 50, 8);
    DsExpectBounds(r, 0, 0, 10, 6);
    // The corner arcs touch the middle of each side: rx = 5, ry = 3.
    bool left = false, top = false;
    for (const ShapeCall& c : r.calls)
        for (int i = 0; i < 3; ++i) {
            left |= std::fabs(c.v[3 * i]) < 1e-4f && std::fabs(c.v[3 * i + 1] - 3) < 1e-4f;
            top |= std::fabs(c.v[3 * i] - 5) < 1e-4f && std::fabs(c.v[3 * i + 1] - 6) < 1e-4f;
        }
    EXPECT_TRUE(left);
    EXPECT_TRUE(top);
}

TEST(DrawShape, RoundedRectsWithoutAreaOrStrokeDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ShapeRecorder r;
    r.DrawRoundedRectFill(0, 0, 0, 10, 1, 1, 64);    // zero width
    r.DrawRoundedRectFill(0, 5, 10, 5, 1, 1, 64);    // zero height
    r.DrawRoundedRectFill(0, 0, nan, 10, 1, 1, 64);  // no extent at all
    r.DrawRoundedRectStroke(0, 0, 10, 10, 1, 1, 64, 0, 0);
    r.DrawRoundedRectStroke(0, 0, 10, 10, 1, 1, 64, -2, 0);
    r.DrawRoundedRectStroke(0, 0, 10, 10, 1, 1, 64, nan, 0);
    EXPECT_TRUE(r.calls.empty());
}

TEST(DrawShape, StrokeOffsetPushesTheBandOutwardOnEverySide) {
    struct Case {
        float width, offset;
    } cases[] = {{2, 0}, {2, 3}, {1, -0.5f}};
    for (const Case& c : cases) {
        ShapeRecorder r;
        r.DrawRoundedRectStroke(0, 0, 20, 10, 2, 2, 16, c.width, c.offset);
        // Four bands and four corners of four steps, two triangles each.
        EXPECT_EQ(r.Count(ShapeCall::TRIANGLE), 8u + 4 * 4 * 2);
        const float out = c.offset + c.width / 2;
        DsExpectBounds(r, -out, -out, 20 + out, 10 + out);
    }
}

TEST(DrawShape, RectFillWithSwappedCornersCoversTheSameAreaWoundTheOtherWay) {
    ShapeRecorder a, b;
    a.DrawRectFill(0, 0, 4, 2);
    b.DrawRectFill(4, 0, 0, 2);
    ASSERT_EQ(a.calls.size(), 2u);
    ASSERT_EQ(b.calls.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(std::fabs(DsSignedArea(a.calls[i])), 4.0f);
        EXPECT_FLOAT_EQ(DsSignedArea(a.calls[i]), -DsSignedArea(b.calls[i]));
    }
    DsExpectBounds(b, 0, 0, 4, 2);
    ShapeRecorder outline;
    outline.DrawRectOutline(0, 0, 4, 2);
    ASSERT_EQ(outline.calls.size(), 4u);
    EXPECT_EQ(outline.calls[0].v[3], 4.0f);  // (x0, y0) -> (x1, y0) first
    EXPECT_EQ(outline.calls[3].v[4], 0.0f);  // back to (x0, y0) last
}

TEST(DrawShape, StepCountsOfZeroDrawNothingAndHugeOnesAreBounded) {
    ShapeRecorder zero;
    zero.DrawEllipseOutline(0, 0, 1, 1, 0);
    zero.DrawEllipseFill(0, 0, 1, 1, 0);
    zero.DrawEllipseSpokes(0, 0, 1, 1, 0);
    zero.DrawEllipseArcFill(0, 0, 1, 1, 0, 90, 0);
    zero.DrawEllipseArcStroke(0, 0, 1, 1, 0, 90, 0, 1, 0);
    EXPECT_TRUE(zero.calls.empty());
    ShapeRecorder huge;
    huge.DrawCircleOutline(0, 0, 1, UINT32_MAX);
    EXPECT_EQ(huge.calls.size(), size_t(RUDOAbstractDrawShape::MAX_STEPS));
    ShapeRecorder nan;
    nan.DrawEllipseFill(0, 0, std::numeric_limits<float>::quiet_NaN(), 1, 8);
    EXPECT_EQ(nan.calls.size(), 8u);  // drawn as it stands: no loop depends on the radius
}

TEST(DrawShape, BoxesQuadsAndPolygons) {
    JBBox box;
    box.mMin = {0, 0, 0};
    box.mMax = {1, 2, 3};
    ShapeRecorder edges, diagonals, axis;
    edges.DrawBoxOutline(box);
    diagonals.DrawBoxDiagonals(box);
    axis.DrawBoxAxis(box);
    ASSERT_EQ(edges.calls.size(), 12u);
    ASSERT_EQ(diagonals.calls.size(), 4u);
    ASSERT_EQ(axis.calls.size(), 3u);
    // Every edge runs along one axis, with the full extent of that axis.
    for (const ShapeCall& c : edges.calls) {
        int moved = 0;
        for (int k = 0; k < 3; ++k)
            if (c.v[k] != c.v[3 + k]) {
                ++moved;
                EXPECT_EQ(std::fabs(c.v[3 + k] - c.v[k]), k + 1.0f);
            }
        EXPECT_EQ(moved, 1);
    }
    // Diagonals join opposite corners; the axes cross at the centre (0.5, 1, 1.5).
    for (const ShapeCall& c : diagonals.calls)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(std::fabs(c.v[3 + k] - c.v[k]), k + 1.0f);
    EXPECT_EQ(axis.calls[0].v[1], 1.0f);
    EXPECT_EQ(axis.calls[0].v[2], 1.5f);
    EXPECT_EQ(axis.calls[2].v[0], 0.5f);

    JBPolygon2D none, one, three;
    const JBMetaVec2D<float> p[3] = {{0, 0}, {4, 0}, {0, 3}};
    one.SetVertices(p, 1);
    three.SetVertices(p, 3);
    ShapeRecorder r0, r1, r3;
    r0.DrawPolyOutline(none);
    r1.DrawPolyOutline(one);
    r3.DrawPolyOutline(three);
    EXPECT_TRUE(r0.calls.empty());
    ASSERT_EQ(r1.calls.size(), 1u);  // a zero-length line
    EXPECT_EQ(r1.calls[0].v[3], r1.calls[0].v[0]);
    ASSERT_EQ(r3.calls.size(), 3u);
    EXPECT_EQ(r3.calls[2].v[3], 0.0f);  // the last edge closes the ring
    EXPECT_EQ(r3.calls[2].v[4], 0.0f);
}

class DrawImmediateTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        gfx = RUDOGfxMgr::Affirm();
        gfx->SetVertexCache(&out);
    }
    void TearDown() override {
        gfx->SetVertexCache(nullptr);
        RudoLuaTest::TearDown();
    }
    RUDOGfxMgr* gfx = nullptr;
    drawtest::PrimRecorder out;
    RUDODrawShapeImmediate shape;
};

TEST_F(DrawImmediateTest, PrimitivesAreXYZWThenTheFinalColour) {
    shape.SetPenColor(JBColor::PackRGBA(1.0f, 0.0f, 0.0f, 1.0f));
    shape.DrawLine(1, 2, 3, 4, 5, 6);
    shape.DrawPoint(7, 8, 5);
    shape.DrawTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    ASSERT_EQ(out.prims.size(), 3u);
    EXPECT_EQ(out.prims[0].type, uint32_t(JGL_PRIM_LINES));
    EXPECT_EQ(out.prims[1].type, uint32_t(JGL_PRIM_POINTS));
    EXPECT_EQ(out.prims[2].type, uint32_t(JGL_PRIM_TRIANGLES));
    EXPECT_EQ(out.prims[0].xyzw, (std::vector<float>{1, 2, 3, 1, 4, 5, 6, 1}));
    // A point lies at depth 0 whatever its z.
    EXPECT_EQ(out.prims[1].xyzw, (std::vector<float>{7, 8, 0, 1}));
    for (const drawtest::Prim& p : out.prims) {
        EXPECT_EQ(p.declared, p.Vertices());
        for (uint32_t c : p.colors) EXPECT_EQ(c, 0xFF0000FFu);
    }
    EXPECT_EQ(out.ended, 3u);
    shape.SetPenWidth(3);
    EXPECT_EQ(gfx->GetGfxState().GetPending().mPenWidth, 3.0f);
}

TEST_F(DrawImmediateTest, ARefusedPrimitiveWritesNothing) {
    out.refuse = true;
    shape.DrawCircleOutline(0, 0, 1, 16);
    shape.DrawRectFill(0, 0, 1, 1);
    EXPECT_TRUE(out.prims.empty());
    EXPECT_EQ(out.ended, 0u);
}
