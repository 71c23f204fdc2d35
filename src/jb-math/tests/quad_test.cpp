// Quads: point containment, overlap points and rect, and the separating-axis
// overlap test, directly and against shapely on random convex quads.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "JBOracleTable.h"
#include "jb-math/JBQuad.h"

namespace {

// Init stores the corners from the top left, clockwise with y pointing up, so Square(1, 2, 3, 4)
// holds (1, 4), (3, 4), (3, 2), (1, 2). The tests below that name a winding depend on this order.
JBQuad Square(float x0, float y0, float x1, float y1) {
    JBQuad q;
    q.Init(x0, y0, x1, y1);
    return q;
}

// Keeps the same outline but walks it the other way round, since corner i takes corner 3 - i. It
// lets a test change the winding without changing the shape.
JBQuad Reversed(const JBQuad& q) {
    JBQuad r;
    for (int i = 0; i < 4; ++i) r.mV[i] = q.mV[3 - i];
    return r;
}

// Takes x, y pairs in corner order. The list is read without a length check, so it must hold at
// least eight values; more than that are ignored.
JBQuad FromPoints(std::initializer_list<float> xy) {
    JBQuad q;
    auto it = xy.begin();
    for (int i = 0; i < 4; ++i) {
        q.mV[i].x = *it++;
        q.mV[i].y = *it++;
    }
    return q;
}

// Takes the cross product of the two edges meeting at each corner and asks for four turns in the
// same direction. The clockwise Square(0, 0, 2, 1) gives -2 at each corner, so neg reaches 4.
// Either winding passes, while a corner that is straight to within 1e-3 counts for neither side
// and fails the quad.
bool IsConvex(const JBQuad& q) {
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        const auto& a = q.mV[i];
        // The mask wraps the index round the four corners: for i = 3, b is corner 0 and c is
        // corner 1.
        const auto& b = q.mV[(i + 1) & 3];
        const auto& c = q.mV[(i + 2) & 3];
        float cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cr > 1e-3f) ++pos;
        if (cr < -1e-3f) ++neg;
    }
    return pos == 4 || neg == 4;
}

// Builds a rotated rectangle with uneven corners, centred within 4 units of the origin on each
// axis, and draws again until IsConvex accepts it. The result depends only on the state of gen, so
// the order and number of draws decide which quads a given seed produces.
JBQuad RandomConvexQuad(std::mt19937& gen) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (;;) {
        float cx = u(gen) * 8 - 4, cy = u(gen) * 8 - 4;
        float hw = 0.1f + u(gen) * 3, hh = 0.1f + u(gen) * 3, ang = u(gen) * 6.2831853f;
        float c = std::cos(ang), s = std::sin(ang);
        const float corners[4][2] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
        JBQuad q;
        for (int i = 0; i < 4; ++i) {
            // Each coordinate gets its own factor between 0.6 and 1.4, so the shape is no longer a
            // rectangle, yet each corner stays in its own quadrant around the centre before the
            // rotation.
            float x = corners[i][0] * (0.6f + 0.8f * u(gen)), y = corners[i][1] * (0.6f + 0.8f * u(gen));
            q.mV[i].Init(cx + c * x - s * y, cy + s * x + c * y);
        }
        // The corners above are listed clockwise with y up, so about half the quads are reversed
        // to bring both windings into the random test.
        if (u(gen) < 0.5f) q = Reversed(q);
        if (IsConvex(q)) return q;
    }
}

// Flattens the corners to x0, y0 up to x3, y3, which form the leading columns of the oracle rows.
// Widening float to double is exact, so the row starts from the very values the quad code worked
// on.
std::vector<double> Coords(const JBQuad& q) {
    std::vector<double> v;
    for (const auto& c : q.mV) {
        v.push_back(c.x);
        v.push_back(c.y);
    }
    return v;
}

}  // namespace

TEST(JBQuad, InitBoundsAndTransform) {
    JBQuad q = Square(1, 2, 3, 4);
    EXPECT_EQ(q.mV[0], (JBMetaVec2D<float>{1, 4}));
    EXPECT_EQ(q.mV[1], (JBMetaVec2D<float>{3, 4}));
    EXPECT_EQ(q.mV[2], (JBMetaVec2D<float>{3, 2}));
    EXPECT_EQ(q.mV[3], (JBMetaVec2D<float>{1, 2}));
    JBMetaRect<float> r;
    r.Init(1, 2, 3, 4);
    JBQuad q2;
    q2.Init(r);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q2.mV[i], q.mV[i]);

    JBMetaAffine3D<float> a;
    a.Ident();
    // The x column is m[0..2], the y column m[3..5] and the translation starts at m[9], so a point
    // maps to (10 - y, 20 + x). Corner (1, 4) therefore lands on (6, 21).
    a.m[0] = 0;
    a.m[1] = 1;
    a.m[3] = -1;
    a.m[4] = 0;  // 90 degrees
    a.m[9] = 10;
    a.m[10] = 20;
    a.m[6] = 99;  // z column has no effect on 2D points
    q.Transform(a);
    EXPECT_EQ(q.mV[0], (JBMetaVec2D<float>{10 - 4, 20 + 1}));
    // The y range 2 to 4 becomes x from 8 down to 6, and the x range 1 to 3 becomes y from 21 to
    // 23. The bounds must come out ordered although the rotation changed which corner is lowest.
    JBMetaRect<float> b = q.GetBounds();
    EXPECT_EQ(b.xMin, 6.0f);
    EXPECT_EQ(b.xMax, 8.0f);
    EXPECT_EQ(b.yMin, 21.0f);
    EXPECT_EQ(b.yMax, 23.0f);
}

TEST(JBQuad, ContainsEitherWinding) {
    JBQuad cw = Square(0, 0, 2, 1), ccw = Reversed(cw);
    const float inside[][2] = {{1, 0.5f}, {0.01f, 0.01f}, {1.99f, 0.99f}};
    const float outside[][2] = {{-0.01f, 0.5f}, {1, 1.01f}, {3, 3}, {2.5f, 0.5f}};
    for (auto& p : inside) {
        EXPECT_TRUE(cw.Contains(p[0], p[1]));
        EXPECT_TRUE(ccw.Contains(p[0], p[1]));
    }
    for (auto& p : outside) {
        EXPECT_FALSE(cw.Contains(p[0], p[1]));
        EXPECT_FALSE(ccw.Contains(p[0], p[1]));
    }
    // On an edge the two windings differ: the edge itself gives no bit, so a
    // quad whose interior sets no bits counts it in and one that sets them not.
    EXPECT_TRUE(cw.Contains(1, 1));
    EXPECT_FALSE(ccw.Contains(1, 1));
}

TEST(JBQuad, IntersectPointsAndRect) {
    JBQuad a = Square(0, 0, 2, 2), b = Square(1, 1, 3, 3);
    JBMetaVec2D<float> pts[8];
    size_t n = JBQuad::Intersect(a, b, pts, 8);
    // a's corner (2, 2) lies in b, b's corner (1, 1) in a, and two edge crossings;
    // corners on the other quad's edges count as crossings too.
    ASSERT_GE(n, 4u);
    EXPECT_EQ(pts[0], (JBMetaVec2D<float>{2, 2}));
    // The last argument caps how many points are reported, so the same overlap gives one point
    // with room for one and none with room for none.
    EXPECT_EQ(JBQuad::Intersect(a, b, pts, 1), 1u);
    EXPECT_EQ(JBQuad::Intersect(a, b, pts, 0), 0u);

    JBMetaRect<float> r;
    ASSERT_TRUE(JBQuad::GetIntersectRect(a, b, r));
    EXPECT_EQ(r.xMin, 1.0f);
    EXPECT_EQ(r.yMin, 1.0f);
    EXPECT_EQ(r.xMax, 2.0f);
    EXPECT_EQ(r.yMax, 2.0f);

    JBQuad far = Square(5, 5, 6, 6);
    JBMetaRect<float> untouched;
    // The -7 values act as markers: after a failed call they must still be there, which shows that
    // the output rect is left alone when the quads do not meet.
    untouched.Init(-7, -7, -7, -7);
    EXPECT_FALSE(JBQuad::GetIntersectRect(a, far, untouched));
    EXPECT_EQ(untouched.xMin, -7.0f);
    EXPECT_EQ(untouched.yMax, -7.0f);

    // Containment: the overlap rect is the inner quad's bounds.
    JBQuad inner = Square(0.5f, 0.25f, 1.0f, 1.5f);
    ASSERT_TRUE(JBQuad::GetIntersectRect(a, inner, r));
    EXPECT_EQ(r.xMin, 0.5f);
    EXPECT_EQ(r.yMin, 0.25f);
    EXPECT_EQ(r.xMax, 1.0f);
    EXPECT_EQ(r.yMax, 1.5f);
}

TEST(JBQuad, OverlapCases) {
    JBQuad big = Square(0, 0, 10, 10), small = Square(4, 4, 5, 5);
    // Each case is a pair of quads with the expected answer, and the name tells which one failed.
    // In the first diamond case the bounding boxes do overlap, but the square reaches only x + y =
    // 2 and the diamond starts at 2.1. The second diamond starts at 1.7, so the corner (1, 1) lies
    // inside it.
    struct Case {
        const char* name;
        JBQuad a, b;
        bool overlap;
    } cases[] = {
        {"small inside big", small, big, true},
        {"big around small", big, small, true},
        {"same quad", big, big, true},
        {"reversed winding", big, Reversed(small), true},
        {"partial", Square(0, 0, 2, 2), Square(1, 1, 3, 3), true},
        {"touching edge", Square(0, 0, 1, 1), Square(1, 0, 2, 1), true},
        {"disjoint", Square(0, 0, 1, 1), Square(2, 0, 3, 1), false},
        // A long thin bar through a, with none of its corners inside a.
        {"bar crossing", Square(0, 0, 2, 2), Square(-5, 0.9f, 7, 1.1f), true},
        {"plus shape", Square(-1, -5, 1, 5), Square(-5, -1, 5, 1), true},
        // Only the diamond's edge x + y = 2.1 separates it from the unit square.
        {"diamond off the corner", Square(0, 0, 1, 1), FromPoints({0.7f, 1.4f, 1.4f, 2.1f, 2.1f, 1.4f, 1.4f, 0.7f}),
         false},
        {"two distant points", Square(0, 0, 0, 0), Square(5, 5, 5, 5), false},
        {"point inside", Square(0.5f, 0.5f, 0.5f, 0.5f), Square(0, 0, 1, 1), true},
        {"collinear segments apart", FromPoints({0, 0, 1, 1, 1, 1, 0, 0}), FromPoints({2, 2, 3, 3, 3, 3, 2, 2}), false},
        {"diamond on the corner", Square(0, 0, 1, 1), FromPoints({0.5f, 1.2f, 1.2f, 1.9f, 1.9f, 1.2f, 1.2f, 0.5f}),
         true},
    };
    // Both argument orders are tried because the separating edge may belong to either quad. The
    // degenerate cases matter here: a point quad has no edge direction at all, and the collinear
    // segments project to one value on their shared normal, so edge normals alone cannot tell them
    // apart.
    for (const Case& c : cases) {
        EXPECT_EQ(JBQuad::Overlap(c.a, c.b), c.overlap) << c.name;
        EXPECT_EQ(JBQuad::Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(JBQuadOracle, RandomQuadsAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 gen(2024);
    std::uniform_real_distribution<float> u(-6.0f, 6.0f);
    JBOracleTable table;
    int overlapping = 0;
    for (int i = 0; i < 400; ++i) {
        JBQuad a = RandomConvexQuad(gen), b = RandomConvexQuad(gen);
        bool ov = JBQuad::Overlap(a, b);
        overlapping += ov;
        std::vector<double> ab = Coords(a);
        std::vector<double> bc = Coords(b);
        ab.insert(ab.end(), bc.begin(), bc.end());
        std::vector<double> row = ab;
        // An overlap row holds 17 values: eight coordinates for each quad, then the answer as 1 or
        // 0.
        row.push_back(ov ? 1 : 0);
        table.Row("overlap", row);

        JBMetaRect<float> r;
        // Zeroed first so that the rect columns of the row hold defined values when no overlap is
        // found.
        r.Init(0, 0, 0, 0);
        bool found = JBQuad::GetIntersectRect(a, b, r);
        row = ab;
        row.insert(row.end(), {found ? 1.0 : 0.0, r.xMin, r.yMin, r.xMax, r.yMax});
        table.Row("irect", row);

        for (int k = 0; k < 3; ++k) {
            // Points range over -6 to 6 while quad centres stay within 4 of the origin, so samples
            // can fall inside a quad or well outside it.
            float x = u(gen), y = u(gen);
            row = Coords(a);
            row.insert(row.end(), {x, y, a.Contains(x, y) ? 1.0 : 0.0});
            table.Row("contains", row);
        }
    }
    // The table must hold both answers in good numbers to mean anything.
    EXPECT_GT(overlapping, 60);
    EXPECT_LT(overlapping, 340);
    // Comes after the loop so that the check covers the rows of all 400 pairs.
    table.Check("quad_oracle.py");
}
