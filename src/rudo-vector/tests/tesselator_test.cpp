#include "rudo-vector/JBTesselator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "jb-stream/JBMemStream.h"
#include "jb-gfx/JGLEnum.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/RUDOVectorStyle.h"
#include "rudo-vector/tests/VectorTestSupport.h"
#include "testing/JBTestSupport.h"

using namespace vectest;

namespace {

// x, y, z, w floats and a packed colour: 20 bytes.
void XYZWC(RUDOVertexFormat& f) {
    f.DeclareAttribute(-1, JGL_TYPE_FLOAT, 4, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    f.DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
}

double TriangleArea(const JBTesselator& t) {
    const float* v = t.GetVertices();
    const int* e = t.GetElements();
    double a = 0;
    for (int k = 0; k < t.GetElementCount(); ++k) {
        const Vec p[3] = {{v[2 * e[3 * k]], v[2 * e[3 * k] + 1]},
                          {v[2 * e[3 * k + 1]], v[2 * e[3 * k + 1] + 1]},
                          {v[2 * e[3 * k + 2]], v[2 * e[3 * k + 2] + 1]}};
        a += std::fabs(SignedArea(p, 3));
    }
    return a;
}

std::vector<Vec> Outline(const RUDOVectorStyle& style, const Ring& ring, bool open, float width) {
    std::vector<RUDOVectorLineJoin> j(ring.size());
    RUDOVectorLineJoin::ComputeJoins(j.data(), ring.data(), uint32_t(ring.size()), open, true, false);
    std::vector<Vec> out(style.OffsetOutline(nullptr, j.data(), uint32_t(j.size()), width, false));
    EXPECT_EQ(style.OffsetOutline(out.data(), j.data(), uint32_t(j.size()), width, false), out.size());
    return out;
}

}  // namespace

TEST(Tesselator, EmptyGivesNothing) {
    JBTesselator t;
    EXPECT_EQ(t.TesselateTriangles(0), 0);
    EXPECT_EQ(t.GetVertexCount(), 0);
    EXPECT_EQ(t.GetElementCount(), 0);
    RUDOVertexFormat f;
    XYZWC(f);
    JBMemStream vs, is;
    EXPECT_EQ(t.WriteTriangles(f, vs, is), 0);
    EXPECT_EQ(vs.GetLength(), 0u);
    EXPECT_EQ(is.GetLength(), 0u);
}

TEST(Tesselator, WriteTrianglesCountsFromTheStreamsVertices) {
    RUDOVertexFormat f;
    XYZWC(f);
    ASSERT_EQ(f.mVertexSize, 20u);
    JBMemStream vs, is;
    std::vector<uint8_t> pad(200, 0xAB);
    vs.WriteBytes(pad.data(), pad.size());  // ten vertices already there
    JBTesselator t;
    const Ring sq = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    t.AddContour(2, sq.data(), 8, 4);
    t.TesselateTriangles(0);
    EXPECT_EQ(t.WriteTriangles(f, vs, is), 6);
    is.SetCursor(0);
    for (int k = 0; k < 6; ++k) {
        uint32_t i = 0;
        is.ReadBytes(&i, 4);
        EXPECT_GE(i, 10u);
        EXPECT_LT(i, 10u + uint32_t(t.GetVertexCount()));
    }
    // The first new vertex: (x, y, 0, 1) and opaque white.
    vs.SetCursor(200);
    float xyzw[4];
    uint32_t colour;
    vs.ReadBytes(xyzw, 16);
    vs.ReadBytes(&colour, 4);
    EXPECT_EQ(xyzw[2], 0.0f);
    EXPECT_EQ(xyzw[3], 1.0f);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
}

// Triangle areas sum to the area shapely gives for the same contours: the
// odd rule as the symmetric difference, the non-zero rule (anticlockwise
// contours) as the union.
TEST(Tesselator, TriangleAreasAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(12);
    std::vector<std::vector<Ring>> sets;
    std::ostringstream corpus;
    corpus.precision(9);
    for (int i = 0; i < 120; ++i) {
        std::vector<Ring> rs;
        const int n = 1 + i % 3;
        std::uniform_real_distribution<float> u(2, 8);
        while (int(rs.size()) < n) {
            // Drawn before the call, whose argument order is the compiler's
            // (last argument first keeps the corpus these cases were chosen on).
            const int points = 3 + int(rng() % 12);
            const float cy = u(rng), cx = u(rng);
            Ring r = RandomStar(rng, cx, cy, 3, points, i % 4 == 3);
            if (IsSimple(r)) rs.push_back(r);
        }
        sets.push_back(rs);
        corpus << "W " << (i % 2 ? "odd" : "nonzero") << ' ';
        PutRings(corpus, rs);
        corpus << '\n';
    }
    jbtest::TempDir tmp;
    ASSERT_TRUE(jbtest::WriteFileText(tmp.file("in.txt"), corpus.str()));
    std::string out;
    ASSERT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_region.py", {tmp.file("in.txt")}, &out));
    std::istringstream s(out);
    for (size_t i = 0; i < sets.size(); ++i) {
        double area = -1;
        s >> area;
        JBTesselator t;
        for (const Ring& r : sets[i]) t.AddContour(2, r.data(), 8, int(r.size()));
        t.TesselateTriangles(i % 2 ? JBTesselator::WINDING_ODD : JBTesselator::WINDING_NONZERO);
        EXPECT_NEAR(TriangleArea(t), area, 1e-4 * (1 + area)) << i;
    }
}

// Degenerate contours tesselate to nothing or to what encloses area.
TEST(Tesselator, DegenerateContours) {
    const std::vector<Ring> cases = {
        {{0, 0}, {1, 1}, {2, 2}},                  // zero area
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},          // one point
        {{0, 0}, {2, 2}, {2, 0}, {0, 2}},          // bow tie: two triangles of area 1
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}},  // repeated vertex
    };
    const double areas[] = {0, 0, 2, 1};
    for (size_t i = 0; i < cases.size(); ++i) {
        JBTesselator t;
        t.AddContour(2, cases[i].data(), 8, int(cases[i].size()));
        t.TesselateTriangles(JBTesselator::WINDING_ODD);
        EXPECT_NEAR(TriangleArea(t), areas[i], 1e-6) << i;
    }
}

TEST(StrokeOutline, SquareJoins) {
    const Ring sq = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Forward order of an anticlockwise ring: the right-hand normals point out.
    RUDOVectorStyle style;
    std::vector<Vec> o = Outline(style, sq, false, 1.0f);
    ASSERT_EQ(o.size(), 4u);
    EXPECT_NEAR(o[0].x, -1.0f, 1e-6);
    EXPECT_NEAR(o[0].y, -1.0f, 1e-6);
    EXPECT_NEAR(o[2].x, 2.0f, 1e-6);
    EXPECT_NEAR(o[2].y, 2.0f, 1e-6);
    style.mMiterLimit = 1.2f;
    o = Outline(style, sq, false, 1.0f);
    ASSERT_EQ(o.size(), 8u);
    EXPECT_NEAR(o[0].x, -1.0f, 1e-6);  // previous edge's normal (-1, 0)
    EXPECT_NEAR(o[0].y, 0.0f, 1e-6);
    EXPECT_NEAR(o[1].x, 0.0f, 1e-6);  // this edge's normal (0, -1)
    EXPECT_NEAR(o[1].y, -1.0f, 1e-6);
    style.mMiterLimit = float(std::sqrt(2.0));  // equal to the ratio: still a mitre
    EXPECT_EQ(Outline(style, sq, false, 1.0f).size(), 4u);
    style.mJoinStyle = RUDOVectorStyle::JOIN_ROUND;
    o = Outline(style, sq, false, 1.0f);
    ASSERT_EQ(o.size(), 36u);  // 9 points per right angle at resolution 32
    for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(o[k].Dist(sq[0]), 1.0f, 1e-5);
    EXPECT_NEAR(o[0].x, -1.0f, 1e-5);
    EXPECT_NEAR(o[8].y, -1.0f, 1e-5);
}

TEST(StrokeOutline, CapsAndReversal) {
    RUDOVectorStyle style;
    const Ring seg = {{0, 0}, {4, 0}};
    style.mCapStyle = RUDOVectorStyle::CAP_SQUARE;
    std::vector<Vec> o = Outline(style, seg, true, 1.0f);
    ASSERT_EQ(o.size(), 4u);
    // Right-hand normal of +x is (0, -1).
    const Vec expect[4] = {{-1, 0}, {-1, -1}, {5, -1}, {5, 0}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(o[k], expect[k]) << k;
    style.mCapStyle = RUDOVectorStyle::CAP_ROUND;
    EXPECT_EQ(Outline(style, seg, true, 1.0f).size(), 18u);
    style.mCapStyle = RUDOVectorStyle::CAP_BUTT;
    EXPECT_EQ(Outline(style, seg, true, 1.0f).size(), 2u);
    // Out and straight back: the join normal at the turn is the previous direction.
    const Ring back = {{0, 0}, {2, 0}, {0, 0}};
    std::vector<RUDOVectorLineJoin> j(3);
    RUDOVectorLineJoin::ComputeJoins(j.data(), back.data(), 3, true, true, false);
    EXPECT_EQ(j[1].mJoinNormal, (Vec{1, 0}));
    RUDOVectorLineJoin::ComputeJoins(j.data(), back.data(), 3, true, true, true);
    EXPECT_EQ(j[1].mJoinNormal, (Vec{-1, 0}));
    EXPECT_EQ(style.GetArcSteps(0.0f), 1u);
    EXPECT_EQ(style.GetArcSteps(1.5707964f), 8u);
}

// Offset outlines of convex polygons against an independent computation:
// each edge pushed out by w, the corners mitred (their intersections).
TEST(StrokeOutline, MitreOutlineOfConvexPolygons) {
    std::mt19937 rng(5);
    RUDOVectorStyle style;
    style.mMiterLimit = 1e6f;
    for (int i = 0; i < 50; ++i) {
        const int n = 3 + i % 7;
        Ring r;
        for (int k = 0; k < n; ++k) {
            const float a = 6.2831853f * (k + 0.3f * std::uniform_real_distribution<float>(0, 1)(rng)) / n;
            r.push_back({5 * std::cos(a), 5 * std::sin(a)});
        }
        const float w = 0.5f;
        const std::vector<Vec> o = Outline(style, r, false, w);
        ASSERT_EQ(o.size(), size_t(n));
        for (int k = 0; k < n; ++k) {
            // Lines of the previous and this edge, moved out by w.
            auto line = [&](int e) {
                Vec a = r[(e + n) % n], b = r[(e + 1 + n) % n];
                Vec d = b - a;
                d.Norm();
                const Vec nrm{d.y, -d.x};
                return std::make_pair(a + nrm * w, d);
            };
            auto [p0, d0] = line(k - 1);
            auto [p1, d1] = line(k);
            const double den = double(d0.x) * d1.y - double(d0.y) * d1.x;
            const double t = (double(p1.x - p0.x) * d1.y - double(p1.y - p0.y) * d1.x) / den;
            EXPECT_NEAR(o[k].x, p0.x + d0.x * t, 1e-3) << i << " " << k;
            EXPECT_NEAR(o[k].y, p0.y + d0.y * t, 1e-3) << i << " " << k;
        }
    }
}
