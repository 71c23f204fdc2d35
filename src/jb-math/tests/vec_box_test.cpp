// Vectors, rects, boxes, bounds and prisms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "jb-math/JBBox.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"

namespace {

JBMetaVec3D<float> V3(float x, float y, float z) { return {x, y, z}; }

// With the default tolerance of 0 the comparison is exact, so callers pass a tolerance only where
// rounding is expected, as after a rotation.
void ExpectBox(const JBBox& b, float x0, float y0, float z0, float x1, float y1, float z1, float tol = 0.0f) {
    EXPECT_NEAR(b.mMin.x, x0, tol);
    EXPECT_NEAR(b.mMin.y, y0, tol);
    EXPECT_NEAR(b.mMin.z, z0, tol);
    EXPECT_NEAR(b.mMax.x, x1, tol);
    EXPECT_NEAR(b.mMax.y, y1, tol);
    EXPECT_NEAR(b.mMax.z, z1, tol);
}

}  // namespace

TEST(JBMetaVec, TwoDimensional) {
    JBMetaVec2D<float> a = {1, 2}, b = {4, -6}, o;
    o.Add(a, b);
    EXPECT_EQ(o, (JBMetaVec2D<float>{5, -4}));
    o.Sub(a, b);
    EXPECT_EQ(o, (JBMetaVec2D<float>{-3, 8}));
    o.Scale(a, 3);
    EXPECT_EQ(o, (JBMetaVec2D<float>{3, 6}));
    o.AddScaled(a, b, 0.5f);
    EXPECT_EQ(o, (JBMetaVec2D<float>{3, -1}));
    // The result is a + 1.5 * (b - a): 1 + 1.5 * 3 = 5.5 and 2 + 1.5 * -8 = -10, which lies beyond
    // b.
    o.Lerp(a, b, 1.5f);  // not clamped
    EXPECT_EQ(o, (JBMetaVec2D<float>{5.5f, -10}));
    EXPECT_EQ(a.Dot(b), -8.0f);
    // The 2D cross product is a scalar, a.x * b.y - a.y * b.x, here -6 - 8 = -14. Its sign depends
    // on the argument order.
    EXPECT_EQ(a.Cross(b), -14.0f);
}

TEST(JBMetaVec, ThreeDimensional) {
    JBMetaVec3D<float> a = V3(1, 2, 3), b = V3(-2, 0.5f, 4), c;
    c.Cross(a, b);
    EXPECT_EQ(c, V3(2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f - 2 * -2));
    EXPECT_EQ(c.Dot(a), 0.0f);
    // The output is also the first operand. If a component were overwritten before the others had
    // been computed from it, the result would no longer be perpendicular to a.
    c.Cross(c, a);  // aliasing
    EXPECT_NEAR(c.Dot(a), 0.0f, 1e-4);

    c.CrossNorm(V3(2, 0, 0), V3(0, 3, 0));
    EXPECT_EQ(c, V3(0, 0, 1));
    c.CrossNorm(V3(1, 1, 0), V3(2, 2, 0));  // parallel: stated NaN
    EXPECT_TRUE(std::isnan(c.x));

    JBMetaVec3D<float> z = V3(0, 0, 0);
    // Unlike CrossNorm on parallel input, Norm on a zero vector returns 0 and leaves the vector as
    // it was instead of producing NaN.
    EXPECT_EQ(z.Norm(), 0.0f);
    EXPECT_EQ(z, V3(0, 0, 0));
    JBMetaVec3D<float> n = V3(3, 0, 4);
    // Norm returns the length from before the scaling and normalizes in place, so (3, 0, 4)
    // returns 5 and its x becomes 0.6.
    EXPECT_EQ(n.Norm(), 5.0f);
    EXPECT_NEAR(n.x, 0.6f, 1e-7);

    // Dist reports exactly 0 for a gap of about 5e-7, while the gap of 2e-6 below still counts, so
    // the cutoff lies between the two.
    EXPECT_EQ(V3(1, 1, 1).Dist(V3(1, 1, 1.0000005f)), 0.0f);
    EXPECT_EQ(JBMetaVec3D<float>::Dist(V3(0, 0, 0), V3(0, 3, 4)), 5.0f);
    EXPECT_GT(V3(0, 0, 0).Dist(V3(0, 0, 2e-6f)), 0.0f);
}

TEST(JBMetaRect, GrowRule) {
    JBMetaRect<float> r;
    // Starts as the single point (1, 1), which gives Grow an ordered rect to extend. The last
    // point, (2, 0), is already inside and changes nothing.
    r.Init(1, 1);
    r.Grow(3, -2);
    r.Grow(-1, 5);
    r.Grow(2, 0);
    EXPECT_EQ(r.xMin, -1.0f);
    EXPECT_EQ(r.xMax, 3.0f);
    EXPECT_EQ(r.yMin, -2.0f);
    EXPECT_EQ(r.yMax, 5.0f);
    EXPECT_EQ(r.Width(), 4.0f);
    EXPECT_TRUE(r.Contains(3, 5));

    // An inverted rect: a point below the minimum replaces it, the maximum stays.
    JBMetaRect<float> inv;
    inv.Init(5, 5, 0, 0);  // xMin 5, xMax 0
    // 2 is also above xMax, but the maximum is only tested when the point is not below the
    // minimum, so the rect stays inverted.
    inv.Grow(2, 2);
    EXPECT_EQ(inv.xMin, 2.0f);
    EXPECT_EQ(inv.xMax, 0.0f);

    JBMetaRect<float> a, b;
    a.Init(0, 0, 2, 2);
    b.Init(2, 1, 4, 3);
    EXPECT_TRUE(a.Overlap(b));  // touching
    b.Init(2.1f, 1, 4, 3);
    EXPECT_FALSE(a.Overlap(b));
    b.Init(-1, 1, 1.5f, 9);
    // Clip changes b itself to the part shared with a: xMin rises from -1 to 0 and yMax drops from
    // 9 to 2, while xMax 1.5 already fits.
    b.Clip(a);
    EXPECT_EQ(b.xMin, 0.0f);
    EXPECT_EQ(b.xMax, 1.5f);
    EXPECT_EQ(b.yMax, 2.0f);
}

TEST(JBBox, InitFromCoordsAndRects) {
    JBBox b;
    b.Init(1, 7, 3, 2, -4, 9);  // left, top, right, bottom, back, front
    ExpectBox(b, 1, 2, -4, 3, 7, 9);

    JBMetaRect<float> r;
    r.Init(1, 2, 3, 4);  // xMin 1, yMin 2, xMax 3, yMax 4
    b.Init(r, JB_PLANE_XY, -1, 5);
    ExpectBox(b, 1, 2, -1, 3, 4, 5);
    // On XZ the rect's y range, 2 to 4, becomes the box's z range, and the depth pair -1 to 5 goes
    // to y.
    b.Init(r, JB_PLANE_XZ, -1, 5);
    ExpectBox(b, 1, -1, 2, 3, 5, 4);
    // On ZY the rect's x range, 1 to 3, becomes the box's z range, y stays y, and the depth pair
    // goes to x.
    b.Init(r, JB_PLANE_ZY, -1, 5);
    ExpectBox(b, -1, 2, 1, 5, 4, 3);
    b.Init(r, 17, -1, 5);  // unknown selector acts as XY
    ExpectBox(b, 1, 2, -1, 3, 4, 5);

    // GetRect gives the rect back on each plane.
    for (uint32_t plane : {0u, 1u, 2u}) {
        b.Init(r, plane, -1, 5);
        EXPECT_TRUE(b.GetRect(plane).IsEqual(r)) << plane;
    }
}

TEST(JBBox, BlessGrowAndInflate) {
    JBBox b;
    b.Init(V3(1, 0, 5));
    b.mMax = V3(0, 2, 3);  // stored as (1, 0, 5, 0, 2, 3)
    // Bless orders each axis on its own: x and z are swapped here, while y was already in order
    // and stays.
    b.Bless();
    ExpectBox(b, 0, 0, 3, 1, 2, 5);

    // Growing an inverted box by a point can leave it inverted; blessed, it grows.
    JBBox inv;
    inv.mMin = V3(5, 5, 5);
    inv.mMax = V3(0, 0, 0);
    // 6 is not below the minimum 5, so the maximum is tested and moves from 0 to 6, which happens
    // to leave this box ordered.
    inv.Grow(V3(6, 6, 6));
    EXPECT_EQ(inv.mMin.x, 5.0f);
    EXPECT_EQ(inv.mMax.x, 6.0f);
    inv.mMin = V3(5, 5, 5);
    inv.mMax = V3(0, 0, 0);
    inv.Grow(V3(2, 2, 2));  // below min: min moves, max is not looked at
    EXPECT_EQ(inv.mMin.x, 2.0f);
    EXPECT_EQ(inv.mMax.x, 0.0f);
    inv.Bless();
    inv.Grow(V3(7, -1, 1));
    ExpectBox(inv, 0, -1, 0, 7, 2, 2);

    JBBox g;
    // Passing true restarts the box at the given point, so g needs no Init first. Without the flag
    // the box extends what it already holds.
    g.Grow(V3(1, 2, 3), true);
    EXPECT_TRUE(g.IsPoint());
    JBBox other;
    other.Init(V3(-1, 5, 0));
    g.Grow(other);
    ExpectBox(g, -1, 2, 0, 1, 5, 3);
    g.Grow(other, true);
    EXPECT_TRUE(g.IsPoint());

    // g is the point (-1, 5, 0) here. The amount is added on both sides, so each axis becomes 4
    // wide.
    g.Inflate(2);
    ExpectBox(g, -3, 3, -2, 1, 7, 2);
    g.Inflate(1, 0, 0.5f);
    ExpectBox(g, -4, 3, -2.5f, 2, 7, 2.5f);
    g.Offset(V3(1, 1, 1));
    ExpectBox(g, -3, 4, -1.5f, 3, 8, 3.5f);
    // x runs from -3 to 3 and is multiplied by -1, so mMin.x becomes 3 and mMax.x becomes -3. A
    // caller that needs an ordered box after a negative scale has to call Bless.
    g.Scale(V3(-1, 1, 2));  // not re-ordered
    ExpectBox(g, 3, 4, -3, -3, 8, 7);
    // The comparison is against mMax as stored, even though its x is now the smaller one, and it
    // allows no tolerance, as the next line shows.
    EXPECT_TRUE(g.IsMaxCorner(V3(-3, 8, 7)));
    EXPECT_FALSE(g.IsMaxCorner(V3(-3, 8, 7.0001f)));
}

TEST(JBBox, Measures) {
    JBBox b;
    b.Init(-4, 3, 2, -1, 1, 5);
    EXPECT_EQ(b.GetCenter(), V3(-1, 1, 3));
    EXPECT_EQ(b.GetVolume(), 6.0f * 4.0f * 4.0f);
    // This is the largest absolute coordinate, here the z maximum 5, and not the longest side,
    // which is 6. The -7 case below shows that the minimum corner counts too.
    EXPECT_EQ(b.GetMaxExtent(), 5.0f);
    b.Init(-7, 0, 0, 0, 0, 0);
    EXPECT_EQ(b.GetMaxExtent(), 7.0f);
    b.Init(V3(0, 0, 0));
    EXPECT_EQ(b.GetMaxExtent(), 0.0f);
}

TEST(JBBox, ContainsAndOverlapAreInclusive) {
    JBBox b;
    b.Init(0, 1, 1, 0, 0, 1);
    EXPECT_TRUE(b.Contains(V3(1, 0.5f, 0.5f)));
    EXPECT_TRUE(b.Contains(V3(0, 0, 0)));
    EXPECT_FALSE(b.Contains(V3(1.0001f, 0.5f, 0.5f)));
    // Plane tests ignore the third axis.
    EXPECT_TRUE(b.Contains(V3(0.5f, 0.5f, 9), JB_PLANE_XY));
    EXPECT_FALSE(b.Contains(V3(0.5f, 9, 0.5f), JB_PLANE_XY));
    EXPECT_TRUE(b.Contains(V3(0.5f, 9, 0.5f), JB_PLANE_XZ));
    EXPECT_FALSE(b.Contains(V3(0.5f, 0.5f, 9), JB_PLANE_XZ));
    EXPECT_TRUE(b.Contains(V3(9, 0.5f, 0.5f), JB_PLANE_ZY));
    EXPECT_FALSE(b.Contains(V3(0.5f, 9, 0.5f), JB_PLANE_ZY));

    JBBox c;
    c.Init(1, 1, 2, 0, 0, 1);  // shares the x = 1 face
    EXPECT_TRUE(b.Overlap(c));
    EXPECT_TRUE(c.Overlap(b));
    c.Init(1.01f, 1, 2, 0, 0, 1);
    EXPECT_FALSE(b.Overlap(c));
    // The x and y ranges overlap, but z runs from 2 to 3 against 0 to 1. One separated axis is
    // enough to rule out an overlap.
    c.Init(0.2f, 0.8f, 0.8f, 0.2f, 2, 3);  // apart on z only
    EXPECT_FALSE(b.Overlap(c));
}

TEST(JBBox, TransformRotatedUnitBox) {
    JBBox b;
    b.Init(0, 1, 1, 0, 0, 1);
    JBMetaAffine3D<float> r;
    r.RotateZ(0.78539819f);
    b.Transform(r);
    // Corner (1, 1) turns to (0, 1.414), while (0, 1) and (1, 0) turn to x = -0.707 and 0.707. The
    // result is the axis-aligned bounds of the turned box, so it is larger than the box itself.
    ExpectBox(b, -0.70710678f, 0, 0, 0.70710678f, 1.41421356f, 1, 1e-6f);
}

TEST(JBBox, TransformBoundsTheEightCorners) {
    std::mt19937 gen(99);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int i = 0; i < 200; ++i) {
        JBBox b;
        b.Init(V3(u(gen), u(gen), u(gen)));
        // Init makes an ordered box from one point, so growing it by a second random point gives
        // an ordered box whichever of the two is larger on each axis.
        b.Grow(V3(u(gen), u(gen), u(gen)));
        JBMetaAffine3D<float> a;
        // Random entries bring in shear, mirroring and uneven scale as well as rotation, so either
        // end of an axis can supply the new minimum.
        for (float& v : a.m) v = u(gen);
        JBMatrix4x4 m;
        m.Init(a);
        m.m[3] = u(gen);  // bottom row is ignored: no perspective divide
        m.m[15] = u(gen);

        JBBox want;
        for (int k = 0; k < 8; ++k) {
            // The bits of k pick minimum or maximum for x, y and z. For k = 5, binary 101, the
            // corner is max x, min y, max z.
            JBMetaVec3D<float> c =
                V3(k & 1 ? b.mMax.x : b.mMin.x, k & 2 ? b.mMax.y : b.mMin.y, k & 4 ? b.mMax.z : b.mMin.z);
            a.Transform(c);
            // The first corner restarts the box, as want has not been set up; the other seven
            // extend it.
            want.Grow(c, k == 0);
        }
        JBBox viaAffine = b, viaMatrix = b;
        viaAffine.Transform(a);
        viaMatrix.Transform(m);
        const float tol = 1e-4f;
        ExpectBox(viaAffine, want.mMin.x, want.mMin.y, want.mMin.z, want.mMax.x, want.mMax.y, want.mMax.z, tol);
        ExpectBox(viaMatrix, want.mMin.x, want.mMin.y, want.mMin.z, want.mMax.x, want.mMax.y, want.mMax.z, tol);
    }
}

TEST(JBPrism, InitAndTransform) {
    JBBox b;
    b.Init(1, 5, 3, 2, 0, 4);
    JBPrism p;
    p.Init(b);
    // mLoc is the minimum corner, and the axes are full edge vectors of lengths 2, 3 and 4, not
    // unit directions.
    EXPECT_EQ(p.mLoc, V3(1, 2, 0));
    EXPECT_EQ(p.mXAxis, V3(2, 0, 0));
    EXPECT_EQ(p.mYAxis, V3(0, 3, 0));
    EXPECT_EQ(p.mZAxis, V3(0, 0, 4));
    JBMetaAffine3D<float> t;
    t.Translate(10, 20, 30);
    p.Transform(t);  // edges are vectors: translation does not touch them
    EXPECT_EQ(p.mLoc, V3(11, 22, 30));
    EXPECT_EQ(p.mXAxis, V3(2, 0, 0));
    JBMatrix4x4 m;
    m.Translate(-10, 0, 0);
    // Applied on top of the earlier transform: x goes from 11 back to 1, while y and z keep their
    // earlier offsets of 20 and 30.
    p.Transform(m);
    EXPECT_EQ(p.mLoc, V3(1, 22, 30));
    EXPECT_EQ(p.mZAxis, V3(0, 0, 4));
}

TEST(JBBounds, Status) {
    JBMetaRect<float> r;
    r.Init(2, 3, 2, 3);
    EXPECT_EQ(JBBounds(r).mStatus, (uint32_t)JBBounds::BOUNDS_EMPTY);
    r.Init(2, 3, 2.5f, 3);
    JBBounds wide(r);
    // One axis with a non-zero extent is enough for BOUNDS_OK. Only a box that has shrunk to a
    // point is BOUNDS_EMPTY.
    EXPECT_EQ(wide.mStatus, (uint32_t)JBBounds::BOUNDS_OK);
    ExpectBox(wide.mBox, 2, 3, 0, 2.5f, 3, 0);
    r.Init(2, 3, 2, 3.5f);
    EXPECT_EQ(JBBounds(r).mStatus, (uint32_t)JBBounds::BOUNDS_OK);

    JBBounds g((uint32_t)JBBounds::BOUNDS_GLOBAL);
    EXPECT_EQ(g.mStatus, (uint32_t)JBBounds::BOUNDS_GLOBAL);
    ExpectBox(g.mBox, 0, 0, 0, 0, 0, 0);
    // UpdateStatus works the status out again from the box and returns whether it changed. The box
    // of a global bounds is all zero, so the call turns BOUNDS_GLOBAL into BOUNDS_EMPTY.
    EXPECT_TRUE(g.UpdateStatus());
    EXPECT_EQ(g.mStatus, (uint32_t)JBBounds::BOUNDS_EMPTY);

    JBBounds c;
    // Only the last pair, z from 0 to 1, has an extent. The status is already right after Init, so
    // UpdateStatus returns false.
    c.Init(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(c.mStatus, (uint32_t)JBBounds::BOUNDS_OK);
    EXPECT_FALSE(c.UpdateStatus());
    JBBox box;
    box.Init(V3(4, 4, 4));
    c.Init(box);
    EXPECT_EQ(c.mStatus, (uint32_t)JBBounds::BOUNDS_EMPTY);
}
