// Rect fitting, transforming and line clipping; box ray tests.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "jb-math/JBBox.h"
#include "jb-math/JBMetaRect.h"

namespace {

JBMetaRect<float> R(float x0, float y0, float x1, float y1) {
    JBMetaRect<float> r;
    r.Init(x0, y0, x1, y1);
    return r;
}

void ExpectRect(const JBMetaRect<float>& r, float x0, float y0, float x1, float y1, float tol = 1e-6f) {
    EXPECT_NEAR(r.xMin, x0, tol);
    EXPECT_NEAR(r.yMin, y0, tol);
    EXPECT_NEAR(r.xMax, x1, tol);
    EXPECT_NEAR(r.yMax, y1, tol);
}

}  // namespace

TEST(JBMetaRect, ConstrainWithin) {
    JBMetaRect<float> outer = R(0, 0, 10, 10);
    struct Case {
        JBMetaRect<float> in;
        float x0, y0, x1, y1;
    } cases[] = {
        {R(-2, 3, 1, 5), 0, 3, 3, 5},     // sticks out at x min: moved to start there
        {R(8, 9, 12, 12), 6, 7, 10, 10},  // sticks out at both max sides
        {R(2, 2, 4, 4), 2, 2, 4, 4},      // already inside
        {R(-5, 1, 15, 2), -5, 1, 15, 2},  // wider than outer: centred on x
        {R(0, -1, 2, 19), 0, -5, 2, 15},  // taller: centred on y
    };
    for (auto& c : cases) {
        JBMetaRect<float> r = c.in;
        r.ConstrainWithin(outer);
        ExpectRect(r, c.x0, c.y0, c.x1, c.y1);
    }
}

TEST(JBMetaRect, FitWithin) {
    JBMetaRect<float> r = R(1, 1, 3, 2);
    r.FitWithin(R(0, 0, 0, 5));  // zero-width outer
    ExpectRect(r, 0, 0, 0, 0);

    r = R(-1, 1, 1, 2);  // fits: only moved
    r.FitWithin(R(0, 0, 10, 10));
    ExpectRect(r, 0, 1, 2, 2);

    r = R(0, 4, 40, 6);  // aspect 20 >= 1: takes the x range, height 10 / 20
    r.FitWithin(R(0, 0, 10, 10));
    ExpectRect(r, 0, 4.75f, 10, 5.25f);

    r = R(-3, -30, 1, 10);  // aspect 0.1 < 2: takes the y range, width 0.1 * 5, centred on x -1 then moved in
    r.FitWithin(R(0, 0, 10, 5));
    ExpectRect(r, 0, 0, 0.5f, 5);
}

TEST(JBMetaRect, GrowToAspect) {
    JBMetaRect<float> a = R(0, 0, 4, 2), out = R(0, 0, 4, 1);  // r = 4 >= 2: widen
    a.GrowToAspect(out);
    ExpectRect(out, -2, 0, 6, 2);
    out = R(5, 5, 6, 6);  // r = 1 < 2: heighten
    a.GrowToAspect(out);
    ExpectRect(out, 0, -1, 4, 3);
    JBMetaRect<float> flat = R(0, 3, 4, 3);
    out = R(0, 0, 2, 1);
    flat.GrowToAspect(out);  // only a width: height w / r
    ExpectRect(out, 0, 2, 4, 4);
    JBMetaRect<float> none = R(1, 1, 1, 1);
    out = R(0, 0, 2, 1);
    none.GrowToAspect(out);
    ExpectRect(out, 0, 0, 0, 0);
}

TEST(JBMetaRect, TransformBoundsCorners) {
    JBMetaAffine3D<float> a;
    a.RotateZ(0.78539819f);
    a.SetTranslation(1, 0, 0);
    JBMetaRect<float> r = R(0, 0, 1, 1);
    r.Transform(a);
    ExpectRect(r, 1 - 0.70710678f, 0, 1 + 0.70710678f, 1.41421356f);
    JBMatrix4x4 m;
    m.Init(a);
    JBMetaRect<float> r2 = R(0, 0, 1, 1);
    r2.Transform(m);
    EXPECT_TRUE(r2.IsEqual(r));
    // A mirror leaves min and max ordered.
    JBMetaAffine3D<float> mirror;
    mirror.Scale(-2, 1, 1);
    r = R(1, 0, 3, 1);
    r.Transform(mirror);
    ExpectRect(r, -6, 0, -2, 1);
}

TEST(JBMetaRect, IntersectLine) {
    JBMetaRect<float> r = R(-1, -1, 1, 1);
    JBMetaVec2D<float> p0, p1;
    EXPECT_FALSE(r.IntersectLine({0, 0}, {0, 0}, p0, p1));
    ASSERT_TRUE(r.IntersectLine({5, 0.5f}, {2, 0}, p0, p1));
    EXPECT_EQ(p0, (JBMetaVec2D<float>{-1, 0.5f}));
    EXPECT_EQ(p1, (JBMetaVec2D<float>{1, 0.5f}));
    EXPECT_FALSE(r.IntersectLine({5, 1.5f}, {2, 0}, p0, p1));
    ASSERT_TRUE(r.IntersectLine({0.25f, 7}, {0, -1}, p0, p1));
    EXPECT_EQ(p0, (JBMetaVec2D<float>{0.25f, -1}));
    EXPECT_EQ(p1, (JBMetaVec2D<float>{0.25f, 1}));
    ASSERT_TRUE(r.IntersectLine({0, 0}, {1, 0.5f}, p0, p1));  // through the sides
    EXPECT_EQ(p0, (JBMetaVec2D<float>{-1, -0.5f}));
    EXPECT_EQ(p1, (JBMetaVec2D<float>{1, 0.5f}));
    ASSERT_TRUE(r.IntersectLine({0, 0}, {0.5f, 1}, p0, p1));  // through top and bottom
    EXPECT_EQ(p0, (JBMetaVec2D<float>{-0.5f, -1}));
    EXPECT_EQ(p1, (JBMetaVec2D<float>{0.5f, 1}));
    ASSERT_TRUE(r.IntersectLine({0, 0}, {1, 0.2f}, p0, p1));
    EXPECT_FALSE(r.IntersectLine({0, 3}, {1, 0.2f}, p0, p1));
}

TEST(JBBox, IntersectRay) {
    JBBox b;
    b.Init(0, 1, 1, 0, 0, 1);
    float t = -1;
    struct Case {
        JBMetaVec3D<float> o, d;
        bool hit;
        float t;
    } cases[] = {
        {{-2, 0.5f, 0.5f}, {1, 0, 0}, true, 2},      // straight in along x
        {{-2, 0.5f, 0.5f}, {2, 0, 0}, true, 1},      // t in units of the direction
        {{0.5f, 0.5f, 0.5f}, {0, 0, 1}, true, 0},    // from inside
        {{2, 0.5f, 0.5f}, {1, 0, 0}, false, 0},      // pointing away
        {{-2, 1.5f, 0.5f}, {1, 0, 0}, false, 0},     // parallel, outside on y
        {{-2, -2, 0.5f}, {1, 1, 0}, true, 2},        // through the corner edge
        {{-2, -3.5f, 0.5f}, {1, 1, 0}, false, 0},    // passes beside
        {{0.5f, 2, 0.5f}, {0, 1e-6f, 0}, false, 0},  // tiny component drifting away
        {{0.5f, 0.5f, 3}, {1e-6f, 0, -1}, true, 2},
    };
    for (auto& c : cases) {
        bool hit = b.IntersectRay(c.o, c.d, t);
        EXPECT_EQ(hit, c.hit) << c.o.x << "," << c.o.y << "," << c.o.z;
        if (hit && c.hit) {
            EXPECT_NEAR(t, c.t, 1e-6) << c.o.x << "," << c.o.y;
        }
    }
}
