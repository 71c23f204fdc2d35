/*
 * Checks how pushed vector shapes become triangles, contours and region polygons, comparing areas,
 * depths, colours and raw vertex bytes with values worked out by hand or by shapely. A test that
 * draws sets up the tesselator's style or transform, pushes shapes through Rect, Poly or
 * PushShape, and lets Draw tesselate into memory streams and read them back as a Mesh. Format and
 * Vertex describe the same 28 bytes and must change together. The vertex-extra and region tests
 * bypass Draw and call the tesselation they need directly.
 */
#include "rudo-vector/RUDOVectorTesselator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

#include "jb-gfx/JGLEnum.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/JBTesselator.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/tests/VectorTestSupport.h"
#include "testing/JBTestSupport.h"

using namespace vectest;

namespace {

// Coordinate (3 floats), normal (3 floats), colour (4 bytes): 28 bytes.
struct Format : RUDOVertexFormat {
    // The order here fixes the layout Vertex mirrors: coordinate at byte 0, normal at 12, colour
    // at 24.
    Format() {
        DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, ATTRIBUTE_COORD, false);
        DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, ATTRIBUTE_NORMAL, false);
        DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, ATTRIBUTE_COLOR, true);
    }
};

struct Vertex {
    float x, y, z, nx, ny, nz;
    uint32_t color;
};
// Draw reads the stream's bytes back as Vertex, so padding or an added field would shift each
// vertex after the first.
static_assert(sizeof(Vertex) == 28, "layout of Format");

struct Mesh {
    std::vector<Vertex> v;
    std::vector<uint32_t> i;
    // The triangles' area, seen from +z (their projections).
    double TopArea(float z) const {
        double a = 0;
        for (size_t k = 0; k + 2 < i.size(); k += 3) {
            const Vertex &p = v[i[k]], &q = v[i[k + 1]], &r = v[i[k + 2]];
            // Exact comparison: a triangle counts only if its three corners lie at z, which keeps
            // walls and faces at other heights out of the sum.
            if (p.z != z || q.z != z || r.z != z) continue;
            const Vec t[3] = {{p.x, p.y}, {q.x, q.y}, {r.x, r.y}};
            // The absolute value makes winding irrelevant, but overlapping triangles are counted
            // twice, so an expected area also shows that the mesh does not fold over itself.
            a += std::fabs(SignedArea(t, 3));
        }
        return a;
    }
};

// Besides returning the mesh, this checks in each test that the returned count equals the number
// of indices written and that no index points past the vertices.
Mesh Draw(RUDOVectorTesselator& t, uint32_t flags = 3) {
    Format f;
    JBMemStream vs, is;
    const int n = t.TesselateToStreams(vs, is, f, flags);
    Mesh m;
    ReadBack(vs, is, m.v, m.i);
    EXPECT_EQ(size_t(n), m.i.size());
    for (uint32_t k : m.i) EXPECT_LT(k, m.v.size());
    return m;
}

// Takes elements as TesselateBoundaries leaves them, pairs of first vertex and vertex count. The
// areas stay signed, so a contour running clockwise subtracts from the sum.
double TriangleFreeArea(const JBTesselator& t) {
    double a = 0;
    const int* e = t.GetElements();
    const Vec* v = reinterpret_cast<const Vec*>(t.GetVertices());
    for (int k = 0; k < t.GetElementCount(); ++k) a += SignedArea(v + e[2 * k], size_t(e[2 * k + 1]));
    return a;
}

RUDOVectorRect* Rect(RUDOVectorTesselator& t, float x0, float y0, float x1, float y1) {
    auto* r = static_cast<RUDOVectorRect*>(t.PushShape(RUDOVectorShape::TYPE_RECT));
    r->Init(x0, y0, x1, y1);
    return r;
}

// The returned shape lets a caller change the style of this one polygon after the push, as the
// degenerate stroke case does.
RUDOVectorPoly* Poly(RUDOVectorTesselator& t, const Ring& pts, bool closed) {
    auto* p = static_cast<RUDOVectorPoly*>(t.PushShape(RUDOVectorShape::TYPE_POLYGON));
    p->SetVertices(pts.data(), uint32_t(pts.size()), closed);
    return p;
}

}  // namespace

TEST(VectorShape, RectangleFastPathKeepsItsCorners) {
    RUDOVectorTesselator t;
    // The corners are given in reverse, so a path that sorted them into minimum and maximum would
    // start at (0, 0) and fail the comparison below.
    Rect(t, 10, 10, 0, 0);
    const Mesh m = Draw(t);
    ASSERT_EQ(m.v.size(), 4u);
    const Vec expect[4] = {{10, 10}, {0, 10}, {0, 0}, {10, 0}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ((Vec{m.v[k].x, m.v[k].y}), expect[k]);
    EXPECT_EQ(m.i, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(m.v[0].nz, 1.0f);
    EXPECT_EQ(m.v[0].color, 0xFFFFFFFFu);
}

// Stroke bands of a 10 x 10 square (width 2) and of open polylines.
TEST(VectorShape, StrokeBands) {
    // Interior leaves a 6 x 6 hole in the 10 x 10 square, exterior grows it to 14 x 14, and centre
    // lies between 12 x 12 and 8 x 8.
    const struct {
        uint8_t stroke;
        double area;
    } cases[] = {
        {RUDOVectorStyle::STROKE_INTERIOR, 100 - 36},
        {RUDOVectorStyle::STROKE_EXTERIOR, 196 - 100},
        {RUDOVectorStyle::STROKE_CENTER, 144 - 64},
    };
    for (const auto& c : cases) {
        RUDOVectorTesselator t;
        t.mStyle.mFillStyle = RUDOVectorStyle::FILL_NONE;
        t.mStyle.mStrokeStyle = c.stroke;
        t.mStyle.mStrokeWidth = 2;
        Rect(t, 0, 0, 10, 10);
        EXPECT_NEAR(Draw(t).TopArea(0), c.area, 1e-3) << int(c.stroke);
    }
    // An open polyline is stroked centred whatever the stroke style, and
    // repeated points are dropped.
    RUDOVectorTesselator t;
    t.mStyle.mStrokeStyle = RUDOVectorStyle::STROKE_INTERIOR;
    t.mStyle.mStrokeWidth = 2;
    // Once the repeated point is gone, one segment of length 5 and width 2 remains: area 10, with
    // nothing added by caps or by the fill of a two-point line.
    Poly(t, {{0, 0}, {0, 0}, {5, 0}}, false);
    EXPECT_NEAR(Draw(t).TopArea(0), 10.0, 1e-4);
}

// Open polylines against shapely's buffer of the same line (flat, square or
// round caps; mitred, bevelled or round joins) by area.
TEST(VectorShape, PolylineStrokesAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(-1, 1);
    struct Case {
        Ring line;
        uint8_t cap, join;
    };
    std::vector<Case> cases;
    std::ostringstream code;
    // Nine significant digits carry a float through text unchanged, so shapely measures the same
    // points.
    code.precision(9);
    code << "from shapely.geometry import LineString\n";
    const int shapelyCap[] = {2, 0, 1, 3};  // butt: flat; pointy: none; round; square
    const int shapelyJoin[] = {3, 2, 1};    // bevel, mitre, round
    for (int i = 0; i < 90; ++i) {
        Case c;
        // Code 1 has no shapely counterpart and is replaced by 0, so butt caps come up twice in
        // every four cases.
        c.cap = uint8_t(i % 4 == 1 ? 0 : i % 4);
        // The join changes every four cases, so twelve consecutive cases pair each cap with each
        // join.
        c.join = uint8_t((i / 4) % 3);
        // Long segments with gentle turns: the band never folds over itself.
        Vec p{0, 0};
        float heading = u(rng) * 3.14159f;
        const int n = 2 + i % 5;
        for (int k = 0; k < n; ++k) {
            c.line.push_back(p);
            // A turn is at most 1.2 radians, where the mitre ratio is 1 / cos(0.6), about 1.21, so
            // the mitre limit of 5 given to shapely never cuts a corner.
            heading += u(rng) * 1.2f;
            const float len = 4 + 3 * (u(rng) + 1);
            p = p + Vec{std::cos(heading), std::sin(heading)} * len;
        }
        cases.push_back(c);
        code << "print(LineString([";
        for (const Vec& q : c.line) code << "(" << q.x << "," << q.y << "),";
        // The buffer distance is half the stroke width of 1 set below.
        code << "]).buffer(0.5, resolution=64, cap_style=" << shapelyCap[c.cap]
             << ", join_style=" << shapelyJoin[c.join] << ", mitre_limit=5).area)\n";
    }
    std::string out;
    ASSERT_EQ(0, jbtest::RunPythonCode(code.str(), {}, &out));
    std::istringstream s(out);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Starting from 0 makes a missing line of output fail, since the tolerance, being
        // relative, is then 0 too.
        double area = 0;
        s >> area;
        RUDOVectorTesselator t;
        t.mStyle.mFillStyle = RUDOVectorStyle::FILL_NONE;  // a polyline's points still make a fill
        t.mStyle.mStrokeStyle = RUDOVectorStyle::STROKE_CENTER;
        t.mStyle.mStrokeWidth = 1;
        t.mStyle.mCapStyle = cases[i].cap;
        t.mStyle.mJoinStyle = cases[i].join;
        t.mStyle.mCircleResolution = 256;
        Poly(t, cases[i].line, false);
        // Arcs are chords of 256 per turn here and 256 in shapely.
        EXPECT_NEAR(Draw(t).TopArea(0), area, 2e-3 * area)
            << i << " cap " << int(cases[i].cap) << " join " << int(cases[i].join);
    }
}

TEST(VectorShape, EllipseComboAndDegenerates) {
    RUDOVectorTesselator t;
    // Four steps per turn reduce the ellipse to its four axis points, whose area is 2 * 3 * 4 = 24
    // rather than that of the smooth curve.
    t.mStyle.mCircleResolution = 4;
    auto* e = static_cast<RUDOVectorEllipse*>(t.PushShape(RUDOVectorShape::TYPE_ELLIPSE));
    e->Init(1, 2, 3, 4);
    JBTesselator tess;
    e->AddFillContours(tess);
    tess.TesselateBoundaries(0);
    ASSERT_EQ(tess.GetElementCount(), 1);
    EXPECT_NEAR(TriangleFreeArea(tess), 24.0, 1e-4);  // the diamond of half-diagonals 3 and 4
    // An empty combo and degenerate polygons give no mesh.
    RUDOVectorTesselator d;
    d.PushShape(RUDOVectorShape::TYPE_COMBO);
    // Closes the combo while it is still empty; otherwise the polygons pushed next would become
    // its children.
    d.Finish();
    Poly(d, {{0, 0}, {1, 1}}, true);
    Poly(d, {{0, 0}, {1, 1}, {2, 2}}, true);
    Poly(d, {{3, 3}, {3, 3}}, false)->mStyle.mStrokeStyle = RUDOVectorStyle::STROKE_CENTER;
    const Mesh m = Draw(d);
    EXPECT_EQ(m.i.size(), 0u);
}

TEST(VectorShape, FinishGroupsAndTakesPendingPoints) {
    RUDOVectorTesselator t;
    t.PushShape(RUDOVectorShape::TYPE_COMBO);
    Rect(t, 0, 0, 1, 1);
    t.PushShape(RUDOVectorShape::TYPE_ELLIPSE);
    // The combo takes in the two shapes pushed after it, so three entries in mShapes become one.
    t.Finish();
    ASSERT_EQ(t.mShapes.size(), 1u);
    EXPECT_EQ(static_cast<RUDOVectorCombo*>(t.mShapes[0])->mChildren.size(), 2u);
    EXPECT_FALSE(t.mShapes[0]->mOpenGroup);
    // Pending points go to the top polygon.
    t.mPolyClosed = true;
    t.PushShape(RUDOVectorShape::TYPE_POLYGON);
    t.PushVertex(0, 0);
    t.PushVertex(2, 0);
    t.PushVertex(0, 2);
    t.Finish();
    EXPECT_EQ(static_cast<RUDOVectorPoly*>(t.mShapes[1])->mVertices.size(), 3u);
    EXPECT_TRUE(t.mPending.empty());
    // Nothing to group: the running depth restarts.
    t.mDepthOffset = 5;
    t.Finish();
    EXPECT_EQ(t.mDepthOffset, 0.0f);
}

TEST(VectorShape, Transforms) {
    RUDOVectorTesselator t;
    JBMetaAffine2D<float> s;
    s.Init(2, 0, 0, 3, 0, 0);
    t.PushTransformStep(s);
    s.Translate(1, 1);
    t.PushTransformStep(s);
    // A shift by (1, 1) scaled by 2 and 3 takes the origin to (2, 3), and the inverse kept beside
    // the transform has to bring it back.
    EXPECT_EQ(t.mStyle.mDrawingToWorld.Apply({0, 0}), (Vec{2, 3}));
    EXPECT_EQ(t.mStyle.mWorldToDrawing.Apply({2, 3}), (Vec{0, 0}));
    // A singular transform is its own inverse.
    t.ClearTransforms();
    // The x scale is 0, so the determinant is 0 and no true inverse exists.
    s.Init(0, 0, 0, 1, 0, 0);
    t.PushTransformStep(s);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(t.mStyle.mWorldToDrawing.m[k], t.mStyle.mDrawingToWorld.m[k]);
}

TEST(VectorShape, DepthBiasAndExtrusion) {
    RUDOVectorTesselator t;
    t.mDepthBias = 0.01f;
    JBMetaAffine2D<float> rot;
    rot.Rotate(0.5f);
    t.PushTransformStep(rot);  // rotated: the general path, which uses the running depth
    Rect(t, 0, 0, 1, 1);
    Rect(t, 2, 0, 3, 1);
    Mesh m = Draw(t);
    std::set<float> zs;
    for (const Vertex& v : m.v) zs.insert(v.z);
    // Two shapes give two depths: the first stays at 0 and the second is raised by one bias.
    EXPECT_EQ(zs, (std::set<float>{0.0f, 0.01f}));

    // Height 2, base 1: walls from z 1 to z 3, the top face at 3.
    RUDOVectorTesselator e;
    e.mStyle.mExtrude = 2;
    e.mStyle.mZOffset = 1;
    e.PushTransformStep(rot);
    Rect(e, 0, 0, 1, 1);
    m = Draw(e);
    zs.clear();
    for (const Vertex& v : m.v) zs.insert(v.z);
    EXPECT_EQ(zs, (std::set<float>{1.0f, 3.0f}));
    EXPECT_NEAR(m.TopArea(3), 1.0, 1e-5);
    // Four walls of two triangles.
    EXPECT_EQ(m.i.size(), 6u * 4 + 6u);
}

// Wall lighting: light (1, 0), white light and black shadow, linear curves.
TEST(VectorShape, WallLighting) {
    RUDOVectorTesselator t;
    t.mStyle.mExtrude = 1;
    t.mStyle.mLightVec[0] = 1;
    t.mStyle.mFillColor.Set(0.5f, 0.5f, 0.5f, 1);
    Poly(t, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    const Mesh m = Draw(t);
    bool white = false, black = false, base = false;
    for (const Vertex& v : m.v) {
        // Walls have horizontal normals; the top face is skipped.
        if (v.nz != 0) continue;
        // Left-hand normals of the library's anticlockwise contour point inwards.
        const uint32_t grey = JBColorVec{0.5f, 0.5f, 0.5f, 1}.PackRGBA();
        // A normal along the light gives full white, one against it opaque black, and one at right
        // angles the unchanged fill colour. Comparing with exactly 1 and -1 works because the
        // square's sides follow the axes.
        const uint32_t expect = v.nx == 1 ? 0xFFFFFFFFu : v.nx == -1 ? 0xFF000000u : grey;
        EXPECT_EQ(v.color, expect) << v.nx << " " << v.ny;
        white |= v.nx == 1;
        black |= v.nx == -1;
        base |= v.nx == 0;
    }
    // Without this the loop would also pass on a mesh that has no walls.
    EXPECT_TRUE(white && black && base);
}

// A filled, stroked, extruded shape walls only the outer edge of its stroke.
TEST(VectorShape, FilledStrokeWallsOnlyOutside) {
    RUDOVectorTesselator t;
    t.mStyle.mExtrude = 1;
    t.mStyle.mStrokeStyle = RUDOVectorStyle::STROKE_EXTERIOR;
    t.mStyle.mStrokeWidth = 1;
    Poly(t, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    // The stroke reaches from the square's edge out to -1 and 5. A wall on its inner edge would
    // have vertices at 0 or 4 on both axes and fail the check.
    const Mesh m = Draw(t);
    for (const Vertex& v : m.v)
        if (v.nz == 0) EXPECT_TRUE(v.x <= -1 + 1e-5 || v.x >= 5 - 1e-5 || v.y <= -1 + 1e-5 || v.y >= 5 - 1e-5);
}

TEST(VectorShape, VertexExtras) {
    // A 20-byte vertex with 4 extra bytes: bytes 16-19 hold the block.
    RUDOVertexFormat f;
    f.DeclareAttribute(-1, JGL_TYPE_FLOAT, 4, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    f.DeclareAttribute(-1, JGL_TYPE_FLOAT, 1, RUDOVertexFormat::ATTRIBUTE_USER, false);
    RUDOVectorTesselator t;
    t.ReserveVertexExtras(2, 4);
    t.SetVertexExtra(0, "ABCD", 4);
    t.SetVertexExtra(1, "WXYZ", 4);
    t.mStyle.mFillExtraID = 2;  // 2 mod 2: block 0
    Rect(t, 0, 0, 1, 1);
    JBMemStream vs, is;
    t.TesselateToStreams(vs, is, f, 3);
    // Four corners of 20 bytes each.
    ASSERT_EQ(vs.GetLength(), 80u);
    char b[4];
    vs.SetCursor(16);
    vs.ReadBytes(b, 4);
    EXPECT_EQ(std::string(b, 4), "ABCD");
    // As long as the vertex: no extra.
    t.ReserveVertexExtras(1, 20);
    // If the block were copied over the vertex, bytes 16 to 19 would read "6789"; zeros show that
    // it was left out.
    t.SetVertexExtra(0, "01234567890123456789", 20);
    JBMemStream vs2, is2;
    t.TesselateToStreams(vs2, is2, f, 3);
    vs2.SetCursor(16);
    vs2.ReadBytes(b, 4);
    EXPECT_EQ(std::string(b, 4), std::string(4, '\0'));
}

TEST(VectorShape, IntoRegion) {
    RUDOVectorTesselator t;
    Rect(t, 0, 0, 2, 1);
    RUDORegion r;
    EXPECT_EQ(t.TesselateToRegion(r, 3), 1);
    EXPECT_EQ(r.GetPolygon(0).mVertices.size, 4u);
    Rect(t, 5, 0, 6, 1);
    EXPECT_EQ(t.TesselateToRegion(r, 3), 2);
    // The areas are 2 and 1. Counting the first rectangle again on the second call would give 5.
    EXPECT_NEAR(RegionArea(r), 3.0, 1e-5);
}
