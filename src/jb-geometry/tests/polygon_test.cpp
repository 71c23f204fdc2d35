/*
 * Checks how a polygon is classified, edited, transformed, queried, built as a convex hull and
 * read from a stream. Bless analyses the vertices and fills in the info value, bounds and area
 * that Check and other tests rely on; later edits either keep that info true or reset it to 0.
 * Fixed tables pin down the edge cases. Two further tests write random polygons and point sets as
 * text lines, let a Python script answer them with shapely, and walk through the replies in the
 * order of the requests.
 */
#include "jb-geometry/JBPolygon2D.h"

#include "jb-stream/JBByteStream.h"
#include "testing/JBTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vec = JBMetaVec2D<float>;
using Pts = std::vector<Vec>;

// A failed ASSERT leaves only this helper, not the calling test, which then carries on with
// whatever the polygon holds.
void SetPoly(JBPolygon2D& p, const Pts& v) { ASSERT_EQ(0u, p.SetVertices(v.data(), v.size())); }


// The crescent of the review notes: anticlockwise, area about 0.256, with
// five left and five right turns.
const Pts kCrescent = {{0, -1},          {0.7071f, -0.7071f}, {1, 0},    {0.7071f, 0.7071f}, {0, 1},
                       {0.55f, 0.6928f}, {0.733f, 0.4f},      {0.8f, 0}, {0.733f, -0.4f},    {0.55f, -0.6928f}};

// Works on its own copy, so shared outlines such as kCrescent stay as they are.
Pts PolygonReversed(Pts v) {
    std::reverse(v.begin(), v.end());
    return v;
}

// Nine significant digits restore a float exactly. The vertex queries depend on this, as the
// script must see the very same points.
std::string PolygonNum(float v) {
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

// Builds one request line: tag, vertex count, then x and y pairs, such as "P 3 0 0 1 0 0 1".
std::string PolyLine(const char* tag, const Pts& v) {
    std::string s = std::string(tag) + " " + std::to_string(v.size());
    for (const Vec& p : v) s += " " + PolygonNum(p.x) + " " + PolygonNum(p.y);
    return s + "\n";
}

// Runs the shapely oracle over the given request lines.
std::vector<std::string> Oracle(const std::string& requests) {
    jbtest::TempDir tmp;
    // GoogleTest's ASSERT macros need a void function, so EXPECT is used here. After a failure the
    // returned list may be short, which is why callers check its size before indexing.
    EXPECT_TRUE(jbtest::WriteFileText(tmp.file("in.txt"), requests));
    std::string out;
    EXPECT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_polygon.py", {tmp.file("in.txt")}, &out));
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

Pts RandomStar(std::mt19937& rng, int n) {
    std::uniform_real_distribution<float> ang(0, 6.2831853f), rad(0.3f, 1.0f), c(-5, 5), sc(0.5f, 4);
    std::vector<float> a(n);
    for (float& x : a) x = ang(rng);
    // Joining points in order of their angle around a centre gives an anticlockwise outline
    // without crossings, as long as no gap between angles exceeds half a turn. That can happen
    // with few points, so the test takes the true class from shapely.
    std::sort(a.begin(), a.end());
    const float cx = c(rng), cy = c(rng), s = sc(rng);
    Pts v;
    for (float x : a) {
        const float r = rad(rng) * s;
        v.push_back({cx + r * std::cos(x), cy + r * std::sin(x)});
    }
    return v;
}

}  // namespace

TEST(Polygon, BlessTable) {
    struct Case {
        const char* name;
        Pts v;
        // Bits add up: 1 is set by Bless, 2 means clockwise, 4 concave, 8 self-crossing and 16
        // degenerate. The reversed L is 1 + 2 + 4 = 7.
        uint32_t info;
        // A value of -1 means that the area is not compared. Areas are positive for both windings:
        // the L gives 2·1 + 1·1 = 3 either way.
        float area;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1},
        {"square reversed", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 3, 1},
        {"L hexagon", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 5, 3},
        {"L hexagon reversed", PolygonReversed({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), 7, 3},
        {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 9, -1},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, 17, -1},
        {"crescent", kCrescent, 5, 0.2560f},
        {"crescent reversed", PolygonReversed(kCrescent), 7, 0.2560f},
        {"triangle with a collinear middle", {{0, 0}, {1, 0}, {2, 0}, {1, 1}}, 1, 1},
    };
    for (const auto& c : cases) {
        JBPolygon2D p;
        SetPoly(p, c.v);
        EXPECT_EQ(c.info, p.Bless()) << c.name;
        if (c.area >= 0) {
            EXPECT_NEAR(p.mArea, c.area, 1e-3f) << c.name;
        }
    }
}

TEST(Polygon, CrescentWithMoreInnerVerticesStaysAnticlockwise) {
    // Outer arc of 5 points, inner arc of 9: more right than left turns.
    Pts v;
    // Five points from -90 to 90 degrees in steps of 45.
    for (int i = 0; i <= 4; ++i) {
        const float a = -1.5707963f + 3.1415926f * i / 4;
        v.push_back({std::cos(a), std::sin(a)});
    }
    // Nine points back from 72 to -72 degrees in steps of 18, on a narrower ellipse that stays
    // inside the outer arc. Counting turns would call this outline clockwise, so the winding has
    // to come from something else, such as the signed area.
    for (int i = 1; i <= 9; ++i) {
        const float a = 1.5707963f - 3.1415926f * i / 10;
        v.push_back({0.5f * std::cos(a) + 0.15f, 0.8f * std::sin(a)});
    }
    JBPolygon2D p;
    SetPoly(p, v);
    EXPECT_EQ(5u, p.Bless());
    EXPECT_TRUE(p.Check(JBPolygon2D::IS_ANTICLOCKWISE_CONCAVE));
}

TEST(Polygon, FewerThanThreeVerticesKeepBounds) {
    JBPolygon2D p;
    SetPoly(p, {{0, 0}, {2, 0}, {2, 3}});
    ASSERT_EQ(1u, p.Bless());
    SetPoly(p, {{5, 5}, {9, 9}});
    EXPECT_EQ(17u, p.Bless());
    // Bounds and area still describe the earlier triangle, (2 · 3) / 2 = 3. After a result of 17
    // from too few vertices they say nothing about the present ones.
    EXPECT_EQ(p.mBounds.xMax, 2.0f);
    EXPECT_EQ(p.mBounds.yMax, 3.0f);
    EXPECT_NEAR(p.mArea, 3.0f, 1e-6f);
}

TEST(Polygon, CheckTable) {
    const uint32_t infos[] = {0, 1, 3, 5, 7, 9, 17};
    // Expected answers per query, one bit per info value in the order above.
    struct Q {
        uint32_t query;
        // One answer for each entry of infos, in the same order.
        std::vector<int> want;
    } qs[] = {
        {0, {0, 1, 1, 1, 1, 0, 0}},  {1, {0, 0, 0, 0, 0, 1, 1}},  {2, {0, 0, 0, 0, 0, 1, 0}},
        {3, {0, 0, 0, 0, 0, 0, 1}},  {4, {0, 1, 1, 1, 1, 1, 1}},  {5, {1, 0, 0, 0, 0, 0, 0}},
        {6, {0, 1, 1, 0, 0, 1, 1}},  {7, {0, 0, 0, 1, 1, 0, 0}},  {8, {0, 0, 1, 0, 1, 0, 0}},
        {9, {0, 1, 0, 1, 0, 1, 1}},  {10, {0, 0, 1, 0, 0, 0, 0}}, {11, {0, 0, 0, 0, 1, 0, 0}},
        {12, {0, 1, 0, 0, 0, 1, 1}}, {13, {0, 0, 0, 1, 0, 0, 0}}, {14, {0, 0, 0, 0, 0, 0, 0}},
    };
    JBPolygon2D p;
    for (const auto& q : qs)
        for (size_t i = 0; i < 7; ++i) {
            // The info is written directly into a polygon without vertices, so the answers can
            // depend on mInfo alone. Some queries merely test that a bit is clear: query 6 holds
            // for 1 and 3 but also for 9 and 17, so a caller that needs a usable outline must ask
            // for validity as well.
            p.mInfo = infos[i];
            EXPECT_EQ(bool(q.want[i]), p.Check(q.query)) << "query " << q.query << " info " << infos[i];
        }
}

TEST(Polygon, EditsForgetInfoAndReverseFlipsIt) {
    JBPolygon2D p;
    SetPoly(p, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    ASSERT_EQ(3u, p.Bless());
    p.ReverseWinding();
    // Reversing turns 3 into 1 by itself; the Bless that follows confirms the flipped value from
    // the vertices.
    EXPECT_EQ(1u, p.mInfo);
    EXPECT_EQ(1u, p.Bless());
    p.SetVertex(0, 0.5f, 0.5f);
    // Moving a vertex can change winding, convexity and crossings, so the info falls back to 0
    // until the next Bless.
    EXPECT_EQ(0u, p.mInfo);

    // A complex outline has no winding: reversing keeps it complex.
    SetPoly(p, {{0, 0}, {1, 1}, {1, 0}, {0, 1}});
    ASSERT_EQ(9u, p.Bless());
    p.ReverseWinding();
    EXPECT_TRUE(p.Check(JBPolygon2D::IS_COMPLEX));

    JBPolygon2D q;
    ASSERT_EQ(0u, q.Copy(p));
    EXPECT_EQ(q.mInfo, p.mInfo);
    EXPECT_EQ(q.GetSize(), 4u);
    // Reading wraps round: index 5 of 4 vertices is vertex 1.
    EXPECT_EQ(q.GetVertex(5).x, p.GetVertex(1).x);  // modulo the count

    // Out of range: no read of missing storage, no write past the ring.
    JBPolygon2D empty;
    // With no vertices there is no count to wrap by, and a zero point is returned.
    EXPECT_EQ(empty.GetVertex(3).x, 0.0f);
    q.Bless();
    const uint32_t info = q.mInfo;
    // Writing does not wrap as reading does. Index 4 is one past the end, so the call is ignored
    // and even the info survives.
    q.SetVertex(4, 9, 9);
    EXPECT_EQ(q.mInfo, info);
    EXPECT_EQ(q.GetSize(), 4u);
}

TEST(Polygon, TransformKeepsInfoTrue) {
    const Pts sq = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        const char* name;
        // The first four values are the matrix by columns, the last two the shift. The sign of the
        // determinant m0·m3 - m1·m2 decides the winding: the quarter turn gives 0 - 1·(-1) = 1 and
        // keeps it, the swap gives 0 - 1·1 = -1 and flips it.
        JBMetaAffine2D<float> m;
    } cases[] = {
        {"translate", {{1, 0, 0, 1, 5, -3}}},
        {"scale", {{2, 0, 0, 3, 0, 0}}},
        {"rotate 90", {{0, 1, -1, 0, 0, 0}}},  // diagonal elements both 0
        {"mirror x", {{-1, 0, 0, 1, 0, 0}}},
        {"mirror by swap", {{0, 1, 1, 0, 0, 0}}},  // negative determinant, zero diagonal
        {"shear", {{1, 0, 0.5f, 1, 0, 0}}},
    };
    for (const auto& c : cases) {
        JBPolygon2D p;
        SetPoly(p, sq);
        ASSERT_EQ(1u, p.Bless());
        p.Transform(c.m);
        // Saved before the second Bless overwrites them, so the values carried through Transform
        // can be compared with freshly computed ones.
        const uint32_t kept = p.mInfo;
        const JBMetaRect<float> b = p.mBounds;
        const float area = p.mArea;
        EXPECT_EQ(kept, p.Bless()) << c.name;
        EXPECT_EQ(b.xMin, p.mBounds.xMin) << c.name;
        EXPECT_EQ(b.xMax, p.mBounds.xMax) << c.name;
        EXPECT_EQ(b.yMin, p.mBounds.yMin) << c.name;
        EXPECT_EQ(b.yMax, p.mBounds.yMax) << c.name;
        EXPECT_NEAR(area, p.mArea, 1e-5f) << c.name;
    }
    JBPolygon2D flat;
    SetPoly(flat, sq);
    flat.Bless();
    flat.Transform({{1, 0, 0, 0, 0, 0}});
    // A zero determinant flattens the square onto the x axis. The old class no longer applies, so
    // the info is dropped.
    EXPECT_EQ(0u, flat.mInfo);
}

TEST(Polygon, SnapTable) {
    JBPolygon2D p;
    SetPoly(p, {{0.3f, 0.74f}, {1.26f, 0.75f}, {-0.3f, -0.76f}});
    p.mInfo = 1;
    // A step of 0 leaves that axis alone. In y, 0.74 / 0.5 = 1.48 rounds to 1 step and gives 0.5,
    // 0.75 / 0.5 = 1.5 rounds up to 2 and gives 1, and -0.76 goes to -1. The info is left as set.
    p.Snap(0, 0.5f);
    EXPECT_EQ(p.mInfo, 1u);
    EXPECT_FLOAT_EQ(p.GetVertex(0).x, 0.3f);
    EXPECT_FLOAT_EQ(p.GetVertex(0).y, 0.5f);
    EXPECT_FLOAT_EQ(p.GetVertex(1).y, 1.0f);
    EXPECT_FLOAT_EQ(p.GetVertex(2).y, -1.0f);
    p.Snap(1, 0);
    EXPECT_FLOAT_EQ(p.GetVertex(1).x, 1.0f);
    EXPECT_FLOAT_EQ(p.GetVertex(2).x, 0.0f);
}

// The result is 0 outside, 1 inside and 2 on the outline. A positive pad widens the outline
// outwards, so a point 0.05 beyond the edge gives 2 with pad 0.1. A negative pad cuts the rim
// away, so a point 0.05 inside gives 0 with pad -0.1.
TEST(Polygon, PointInsideTable) {
    JBPolygon2D p;
    SetPoly(p, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    p.Bless();
    struct Case {
        Vec pt;
        float pad;
        uint32_t want;
    } cases[] = {
        {{0.5f, 0.5f}, 0, 1},     {{1, 0.5f}, 0, 2},         {{2, 0.5f}, 0, 0},        {{0, 0.5f}, 0, 2},
        {{0.5f, 0}, 0, 2},        {{0.5f, 1}, 0, 2},         {{1, 1}, 0, 2},           {{0, 0}, 0, 2},
        {{1.05f, 0.5f}, 0.1f, 2}, {{0.95f, 0.5f}, -0.1f, 0}, {{0.5f, 0.5f}, -0.1f, 1}, {{1.2f, 0.5f}, 0.1f, 0},
        {{-0.5f, 0}, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, p.PointInside(c.pt, c.pad)) << c.pt.x << "," << c.pt.y << " pad " << c.pad;

    // A horizontal edge at the point's height only counts when the point is on it.
    JBPolygon2D u;
    // A U shape whose notch spans x 1..2 above y = 1. The points at height 1 share the level of
    // the notch's floor, but only the one at x = 1.5 is on it.
    SetPoly(u, {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    u.Bless();
    EXPECT_EQ(1u, u.PointInside({0.5f, 1}));
    EXPECT_EQ(2u, u.PointInside({1.5f, 1}));
    EXPECT_EQ(0u, u.PointInside({1.5f, 1.5f}));
    EXPECT_EQ(1u, u.PointInside({2.5f, 1}));
    EXPECT_EQ(0u, JBPolygon2D().PointInside({0, 0}));
}

TEST(Polygon, DistanceToAZeroLengthEdgeIsToItsVertex) {
    JBPolygon2D p;
    // The vertex (2, 0) appears twice, which makes an edge of length zero. Projecting onto it
    // would divide by zero; the nearest point must be the vertex itself, √2 away from (3, -1).
    SetPoly(p, {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}});
    float d = -1;
    Vec q;
    ASSERT_TRUE(p.GetDistance({3, -1}, d, q));
    EXPECT_NEAR(d, std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(q.x, 2.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_FALSE(JBPolygon2D().GetDistance({0, 0}, d, q));
}

// Area, orientation, simplicity and convexity of random polygons, and point
// classification and boundary distance, against shapely.
TEST(Polygon, RandomPolygonsAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(2024);
    std::vector<Pts> polys;
    // Stars have 3 to 14 vertices, and one in three is reversed to bring in clockwise outlines.
    for (int i = 0; i < 40; ++i) {
        Pts v = RandomStar(rng, 3 + i % 12);
        if (i % 3 == 1) v = PolygonReversed(v);
        polys.push_back(v);
    }
    // Random orders of random points: mostly self-intersecting.
    std::uniform_real_distribution<float> u(-3, 3);
    for (int i = 0; i < 30; ++i) {
        Pts v(4 + i % 6);
        for (Vec& p : v) p = {u(rng), u(rng)};
        polys.push_back(v);
    }
    polys.push_back(kCrescent);
    polys.push_back(PolygonReversed(kCrescent));

    std::string req;
    std::vector<std::vector<Vec>> queries;
    for (const Pts& v : polys) {
        req += PolyLine("P", v);
        std::vector<Vec> qs;
        float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
        for (const Vec& p : v) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // The range reaches 0.5 beyond the bounds, so points outside the outline's box are tested
        // too.
        std::uniform_real_distribution<float> qx(x0 - 0.5f, x1 + 0.5f), qy(y0 - 0.5f, y1 + 0.5f);
        for (int k = 0; k < 25; ++k) qs.push_back({qx(rng), qy(rng)});
        for (const Vec& p : v) qs.push_back(p);  // vertices lie on the outline
        // The queries for a polygon follow its own P line, and the replies are read back in that
        // order.
        for (const Vec& q : qs) req += "Q " + PolygonNum(q.x) + " " + PolygonNum(q.y) + "\n";
        queries.push_back(qs);
    }
    const std::vector<std::string> ans = Oracle(req);
    // Position in the replies, one line per request. It must advance for skipped points as well,
    // or later answers would be matched with the wrong query.
    size_t line = 0;
    int simpleSeen = 0, complexSeen = 0, concaveSeen = 0, insideSeen = 0;
    for (size_t i = 0; i < polys.size(); ++i) {
        ASSERT_LT(line, ans.size());
        std::istringstream a(ans[line++]);
        std::string tag;
        double area;
        int ccw, simple, convex;
        a >> tag >> area >> ccw >> simple >> convex;
        JBPolygon2D p;
        SetPoly(p, polys[i]);
        const uint32_t info = p.Bless();
        if (!simple) {
            ++complexSeen;
            EXPECT_EQ(9u, info) << "polygon " << i;
        } else {
            ++simpleSeen;
            ASSERT_TRUE(p.Check(JBPolygon2D::IS_VALID)) << "polygon " << i << " info " << info;
            EXPECT_NEAR(p.mArea, area, 1e-5 * (1 + area)) << "polygon " << i;
            EXPECT_EQ(bool(ccw), p.Check(JBPolygon2D::IS_ANTICLOCKWISE)) << "polygon " << i;
            EXPECT_EQ(bool(convex), p.Check(JBPolygon2D::IS_CONVEX)) << "polygon " << i;
            if (!convex) ++concaveSeen;
        }
        for (const Vec& q : queries[i]) {
            ASSERT_LT(line, ans.size());
            std::istringstream c(ans[line++]);
            int code;
            double dist, nx, ny;
            c >> tag >> code >> dist >> nx >> ny;
            float d;
            Vec near;
            // Distance is defined for self-crossing outlines too, so it is checked before the test
            // for simple ones below.
            ASSERT_TRUE(p.GetDistance(q, d, near));
            EXPECT_NEAR(d, dist, 1e-4 * (1 + dist)) << "polygon " << i;
            EXPECT_NEAR(near.x, nx, 1e-3);
            EXPECT_NEAR(near.y, ny, 1e-3);
            if (!simple) continue;
            if (code == 2) {
                // Only exact vertices are sure to be on the outline in float.
                bool vertex = false;
                for (const Vec& v : polys[i]) vertex |= v == q;
                if (vertex) {
                    EXPECT_EQ(2u, p.PointInside(q)) << "polygon " << i;
                }
            } else {
                // Closer than this to the outline, float rounding could put the point on either
                // side.
                if (dist < 1e-4) continue;
                EXPECT_EQ(uint32_t(code), p.PointInside(q)) << "polygon " << i << " at " << q.x << "," << q.y;
                insideSeen += code == 1;
            }
        }
    }
    // Lower limits that keep the test from passing with hardly a case of some kind: 42 of the 72
    // outlines are stars or crescents, and 30 are random orders.
    EXPECT_GT(simpleSeen, 40);
    EXPECT_GT(complexSeen, 10);
    EXPECT_GT(concaveSeen, 15);
    EXPECT_GT(insideSeen, 200);
}

TEST(Polygon, ConvexHullTable) {
    Pts pts = {{0, 0}, {1, 1}, {2, 2}, {2, 0}, {0, 2}, {1, 0.5f}};
    // Room for twice the number of points, as in the other hull calls here.
    Pts out(2 * pts.size());
    JBStreamResult r = JBPolygon2D::BuildConvexHull(out.data(), pts.data(), pts.size(), JBPolygon2D::SORT_QUICK);
    EXPECT_EQ(0u, r.code);
    ASSERT_EQ(4u, r.size);
    // The hull starts at the point with the smallest x, then y, and runs anticlockwise. (1, 1)
    // lies on the diagonal and (1, 0.5) inside, so both are dropped.
    const Pts want = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(want[i], out[i]) << i;

    Pts one = {{3, 4}};
    // One point or none has no hull: the size is 0.
    EXPECT_EQ(0u, JBPolygon2D::BuildConvexHull(out.data(), one.data(), 1, 2).size);
    EXPECT_EQ(0u, JBPolygon2D::BuildConvexHull(out.data(), one.data(), 0, 2).size);
}

// Hulls of random point sets in every sort mode against shapely's hull.
TEST(Polygon, ConvexHullAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(77);
    std::vector<Pts> sets;
    std::uniform_real_distribution<float> u(-10, 10);
    for (int i = 0; i < 25; ++i) {
        Pts v(5 + i * 7);
        for (Vec& p : v) p = {u(rng), u(rng)};
        sets.push_back(v);
    }
    // Integer grids with y below the point count, for the radix key.
    std::uniform_int_distribution<int> gi(0, 30);
    for (int i = 0; i < 10; ++i) {
        Pts v(40 + i);
        // The remainder keeps y within 0..29, below the smallest point count of 40. Points may
        // repeat, which the hull has to cope with.
        for (Vec& p : v) p = {float(gi(rng)) - 15, float(gi(rng) % 30)};
        sets.push_back(v);
    }
    std::string req;
    for (const Pts& v : sets) req += PolyLine("H", v);
    const std::vector<std::string> ans = Oracle(req);
    ASSERT_EQ(ans.size(), sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        std::istringstream a(ans[i]);
        std::string tag;
        size_t k;
        a >> tag >> k;
        std::vector<Vec> want(k);
        for (Vec& w : want) a >> w.x >> w.y;
        std::vector<uint32_t> modes = {0, 2};
        // Index 25 is the first integer grid. The random sets have negative and fractional y, so
        // mode 1 is not tried on them.
        if (i >= 25) modes.push_back(1);
        for (uint32_t mode : modes) {
            Pts pts = sets[i];
            // Mode 0 is given points already ordered by x, then y; in the other modes they arrive
            // unsorted.
            if (mode == 0)
                std::sort(pts.begin(), pts.end(),
                          [](const Vec& a, const Vec& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
            Pts out(2 * pts.size());
            JBStreamResult r = JBPolygon2D::BuildConvexHull(out.data(), pts.data(), pts.size(), mode);
            ASSERT_EQ(k, r.size) << "set " << i << " mode " << mode;
            out.resize(r.size);
            // Equal counts plus each expected corner being present make the two hulls the same set
            // of points. The order is covered by Bless below, which would not return 1 for a
            // shuffled or clockwise outline.
            for (const Vec& w : want)
                EXPECT_NE(std::find(out.begin(), out.end(), w), out.end()) << "set " << i << " mode " << mode;
            JBPolygon2D p;
            SetPoly(p, out);
            EXPECT_EQ(1u, p.Bless()) << "set " << i << " mode " << mode;  // anticlockwise convex
        }
    }
}

TEST(Polygon, ReadVerticesFromAStream) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    for (size_t count : {size_t(6), size_t(100), size_t(300)}) {  // stack and heap buffers
        Pts pts(count);
        for (Vec& p : pts) p = {u(rng), u(rng)};
        // The first four points are the corners of a 4 by 4 square and the rest lie within ±1, so
        // the hull is these four with area 16 whatever the count.
        pts[0] = {-2, -2};
        pts[1] = {2, -2};
        pts[2] = {2, 2};
        pts[3] = {-2, 2};
        // A vertex takes 8 bytes in the stream, two floats.
        JBByteStream s(static_cast<const void*>(pts.data()), count * 8, count * 8);
        JBPolygon2D p;
        JBStreamResult r = p.ReadVertices(s, count, JBPolygon2D::SORT_QUICK);
        EXPECT_EQ(0u, r.code);
        EXPECT_EQ(4u, r.size);
        EXPECT_EQ(4u, p.GetSize());
        EXPECT_EQ(1u, p.mInfo);
        EXPECT_FLOAT_EQ(p.mArea, 16.0f);
    }
    // A short read leaves the polygon empty and is no error.
    Pts pts = {{0, 0}, {1, 0}, {0, 1}};
    // Three vertices need 24 bytes; 20 hold only two and a half. The polygon is filled beforehand
    // so that the later size of 0 shows it was emptied.
    JBByteStream shortStream(static_cast<const void*>(pts.data()), 20, 20);
    JBPolygon2D p;
    SetPoly(p, pts);
    JBStreamResult r = p.ReadVertices(shortStream, 3, 2);
    EXPECT_EQ(0u, r.code);
    EXPECT_EQ(0u, r.size);
    EXPECT_EQ(0u, p.GetSize());
    // A stream that cannot read reports its error.
    struct FailingStream : JBStream {
        // The stream claims that it can read, so the error has to come from ReadBytes itself.
        // Unlike the short read above, it must reach the caller as a nonzero code.
        uint32_t GetCaps() override { return JB_STREAM_CAN_READ; }
        uint64_t GetCursor() override { return 0; }
        JBStreamResult ReadBytes(void*, uint64_t) override { return {JB_STREAM_ERROR, 0}; }
    } failing;
    r = p.ReadVertices(failing, 3, 2);
    EXPECT_NE(0u, r.code);
    EXPECT_EQ(0u, r.size);
}
