/*
 * Checks planes, ray, segment and box intersections, frustum culling and camera fitting, mostly
 * through tables of hand-worked cases that pair inputs with an expected return code and value.
 * Planes follow the rule normal · point + distance = 0, and a return code of 0 means a result was
 * produced. The larger tests use seeded random input: the frustum one sends a camera and boxes to
 * a Python script as text and compares corners, planes, volume and culling with the reply. The
 * fitter tests feed spheres and a box in first, then ask for the camera position and measure back
 * from it.
 */
#include "jb-geometry/JBFrustum.h"
#include "jb-geometry/JBIntersect.h"
#include "jb-geometry/JBPlane.h"

#include "testing/JBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using V2 = JBMetaVec2D<float>;
using V3 = JBMetaVec3D<float>;

// The corners are stored as given and not sorted, so callers must pass the smaller value first on
// each axis.
JBBox MakeBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    JBBox b;
    b.mMin.Init(x0, y0, z0);
    b.mMax.Init(x1, y1, z1);
    return b;
}

// The last argument is the constant term, not the height: (0, 0, 1, -2) is the plane z = 2.
JBPlane3D MakePlane(float nx, float ny, float nz, float d) {
    JBPlane3D p;
    p.Init(nx, ny, nz, d);
    return p;
}

}  // namespace

TEST(Plane, DistancesSnapNearZero) {
    JBPlane3D p = MakePlane(0, 0, 1, -2);
    // The raw distance here is about 5e-7, not zero, so the exact comparison passes only if Dist
    // snaps tiny values to 0.
    EXPECT_EQ(p.Dist({5, 5, 2.0000005f}), 0.0f);
    EXPECT_FLOAT_EQ(p.Dist({0, 0, 5}), 3.0f);
    EXPECT_FLOAT_EQ(p.Dist({0, 0, -1}), -3.0f);
    JBPlane2D q;
    q.Init(1, 0, -1);
    EXPECT_EQ(q.Dist({1.0000005f, 3}), 0.0f);
    EXPECT_FLOAT_EQ(q.Dist({3, 3}), 2.0f);
}

TEST(Plane, InitFromPointsAndPointNormal) {
    JBPlane3D p;
    // Anticlockwise seen from +z: normal +z.
    const float len = p.Init(V3{0, 0, 1}, V3{2, 0, 1}, V3{0, 3, 1});
    // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6). Init returns that
    // length, twice the triangle's area, while the stored normal is scaled to 1.
    EXPECT_FLOAT_EQ(len, 6.0f);
    EXPECT_FLOAT_EQ(p.mNorm.z, 1.0f);
    EXPECT_FLOAT_EQ(p.mDist, -1.0f);
    JBPlane3D q;
    q.Init(V3{1, 2, 3}, V3{0, 2, 0});  // not normalised
    EXPECT_FLOAT_EQ(q.mNorm.y, 2.0f);
    // The constant is -(normal · point) = -(0·1 + 2·2 + 0·3) = -4. As the normal keeps its length
    // 2, distances from such a plane are scaled by 2 as well.
    EXPECT_FLOAT_EQ(q.mDist, -4.0f);
}

TEST(Plane, IntersectionLineLiesOnBothPlanes) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 200; ++i) {
        V3 na{u(rng), u(rng), u(rng)}, nb{u(rng), u(rng), u(rng)};
        na.Norm();
        nb.Norm();
        JBPlane3D a = MakePlane(na.x, na.y, na.z, u(rng) * 5), b = MakePlane(nb.x, nb.y, nb.z, u(rng) * 5);
        // Preset to 9 so that an output left unwritten shows up as a wrong point.
        V3 pt{9, 9, 9}, dir{9, 9, 9};
        V3 cr;
        cr.Cross(na, nb);
        // For unit normals this is the squared sine of the angle between them, so pairs closer
        // than about 6 degrees are skipped. Their intersection line is too poorly defined for the
        // tolerance below.
        if (cr.LengthSquared() < 1e-2f) continue;
        ASSERT_EQ(0, JBPlane3D::Intersect(a, b, pt, dir));
        for (float s : {0.0f, 1.0f, -2.5f}) {
            V3 q = pt + dir * s;
            // The plane equation is written out instead of calling Dist, so its snapping to zero
            // cannot hide a small error.
            EXPECT_NEAR(na.Dot(q) + a.mDist, 0.0f, 2e-4f);
            EXPECT_NEAR(nb.Dot(q) + b.mDist, 0.0f, 2e-4f);
        }
        // The coordinate on the dominant axis of the direction is zero.
        const float ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
        // A line must cross the zero plane of the axis it runs along most, so a point with that
        // coordinate at 0 exists. It is compared exactly because it is meant to be set, not
        // computed. On a tie x loses to the other axes, and y loses to z.
        if (ax > ay && ax > az) {
            EXPECT_EQ(pt.x, 0.0f);
        } else if (ay > az) {
            EXPECT_EQ(pt.y, 0.0f);
        } else EXPECT_EQ(pt.z, 0.0f);
    }
    V3 pt{}, dir{};
    // Opposite normals are parallel too, and code 1 reports that there is no single line.
    EXPECT_EQ(1, JBPlane3D::Intersect(MakePlane(0, 0, 1, 0), MakePlane(0, 0, -1, 3), pt, dir));
}

// t counts multiples of the direction as given, not units of length. From z = 5 with direction -2
// to the plane z = 1, t = (1 - 5) / -2 = 2.
TEST(Intersect, RayToPlaneTable) {
    struct Case {
        V3 o, d;
        JBPlane3D p;
        int code;
        float t;
        V3 hit;
    } cases[] = {
        {{0, 0, 5}, {0, 0, -1}, MakePlane(0, 0, 1, 0), 0, 5, {0, 0, 0}},
        {{0, 0, 5}, {0, 0, 1}, MakePlane(0, 0, 1, 0), 0, -5, {0, 0, 0}},  // behind: negative t
        {{1, 2, 5}, {0, 0, -2}, MakePlane(0, 0, 1, -1), 0, 2, {1, 2, 1}},
        {{0, 0, 5}, {1, 0, 0}, MakePlane(0, 0, 1, 0), 2, 0, {0, 0, 0}},  // parallel
        {{3, 0, 0}, {-1, -1, 0}, MakePlane(1, 0, 0, 0), 0, 3, {0, -3, 0}},
    };
    for (const auto& c : cases) {
        // Values that no case expects, so the parallel case can prove that t and hit stay
        // untouched.
        float t = 123;
        V3 hit{7, 7, 7};
        EXPECT_EQ(c.code, JBIntersect::RayToPlane(c.o, c.d, c.p, t, hit));
        if (c.code == 0) {
            EXPECT_FLOAT_EQ(t, c.t);
            EXPECT_FLOAT_EQ(hit.x, c.hit.x);
            EXPECT_FLOAT_EQ(hit.y, c.hit.y);
            EXPECT_FLOAT_EQ(hit.z, c.hit.z);
        } else {
            EXPECT_EQ(t, 123);  // nothing written
            EXPECT_EQ(hit.x, 7);
        }
    }
    JBPlane2D l;
    l.Init(0, 1, -2);
    float t = 0;
    EXPECT_EQ(0, JBIntersect::RayToPlane2D({0, 0}, {0, 4}, l, t));
    // The line is y = 2 and the direction is 4 long, so the ray meets it at t = 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(2, JBIntersect::RayToPlane2D({0, 0}, {1, 0}, l, t));
}

// Code 3 covers both a ray parallel to the triangle's plane and one that meets the plane outside
// the triangle. Edges and corners count as hits.
TEST(Intersect, RayToTriangleTable) {
    const V3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    struct Case {
        V3 o, d;
        int code;
    } cases[] = {
        {{0.25f, 0.25f, 1}, {0, 0, -1}, 0},                                   // inside
        {{0.5f, 0.5f, 1}, {0, 0, -1}, 0},                                     // on the hypotenuse
        {{0, 0, 1}, {0, 0, -1}, 0},                                           // on a corner
        {{0.75f, 0.75f, 1}, {0, 0, -1}, 3},                                   // beyond the hypotenuse
        {{-0.1f, 0.5f, 1}, {0, 0, -1}, 3},  {{0.2f, 0.2f, 1}, {1, 0, 0}, 3},  // parallel
        {{0.2f, 0.2f, -1}, {0, 0, -1}, 0},                                    // plane behind the origin still counts
    };
    for (const auto& cs : cases) {
        float t = 0;
        V3 hit{};
        EXPECT_EQ(cs.code, JBIntersect::RayToTriangle(cs.o, cs.d, a, b, c, t, hit))
            << cs.o.x << "," << cs.o.y << "," << cs.o.z;
    }
    V3 bc = JBIntersect::Barycentric(a, b, c, V3{0.2f, 0.3f, 0});
    // The weights come back in the order b, c, a. The point (0.2, 0.3) is 0.2·b + 0.3·c, which
    // leaves 0.5 for a in z.
    EXPECT_NEAR(bc.x, 0.2f, 1e-6f);
    EXPECT_NEAR(bc.y, 0.3f, 1e-6f);
    EXPECT_NEAR(bc.z, 0.5f, 1e-6f);
    // A degenerate triangle never reports a hit.
    float t;
    V3 hit;
    // The three corners lie on the x axis and the ray passes through (0.5, 0, 0), a point between
    // two of them, yet the result is a miss.
    EXPECT_EQ(3, JBIntersect::RayToTriangle({0.5f, 0, 1}, {0, 0, -1}, a, b, V3{2, 0, 0}, t, hit));
}

// t is where the ray enters the box. For the grazing case, x is left at (1 + 1) / 1 = 2 and y is
// entered at (1 - 3) / -1 = 2, so entry equal to exit still hits. Starting at y = 3.5 moves the y
// entry to 2.5, past the exit at 2, and misses.
TEST(Intersect, RayToBoxTable) {
    const JBBox box = MakeBox(0, 0, 0, 1, 1, 1);
    struct Case {
        V3 o, d;
        int code;
        float t;
    } cases[] = {
        {{-1, 0.5f, 0.5f}, {1, 0, 0}, 0, 1},    // straight in along x
        {{0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0, 0},  // from inside: t = 0
        {{-1, 2, 0.5f}, {1, 0, 0}, 1, 0},       // y outside, parallel on y
        {{2, 0.5f, 0.5f}, {1, 0, 0}, 1, 0},     // pointing away
        {{2, 0.5f, 0.5f}, {-2, 0, 0}, 0, 0.5f},
        {{-1, -1, -1}, {1, 1, 1}, 0, 1},  // diagonal
        // Near-parallel on y (|dy| < 1e-5): only an origin beyond the slab in
        // the direction of travel misses, so rising slowly from below hits.
        {{-1, -1, 0.5f}, {1, 1e-6f, 0}, 0, 1},
        {{-1, 2, 0.5f}, {1, 1e-6f, 0}, 1, 0},
        {{-1, -1, 0.5f}, {1, -1e-6f, 0}, 1, 0},
        {{-1, 0.5f, 0.5f}, {1, 1e-6f, 0}, 0, 1},  // near-parallel y within the slab
        {{-1, 1.5f, 0.5f}, {1, -1, 0}, 0, 1},     // enters through x = 0 at (0, 0.5)
        {{-1, 3, 0.5f}, {1, -1, 0}, 0, 2},        // grazes the edge x = 1, y = 1
        {{-1, 3.5f, 0.5f}, {1, -1, 0}, 1, 0},     // passes beyond that edge
    };
    for (const auto& c : cases) {
        float t = -99;
        EXPECT_EQ(c.code, JBIntersect::RayToBox(box, c.o, c.d, t)) << c.o.x << "," << c.o.y;
        if (c.code == 0) {
            // t is compared for hits only; the zeros listed with the misses are fillers.
            EXPECT_FLOAT_EQ(t, c.t) << c.o.x << "," << c.o.y;
        }
    }
}

// t runs from 0 to 1 along the first segment. Code 1 means parallel or collinear, and code 3 means
// the lines meet outside a segment. In the last case they meet at (0.5, 0.5), halfway along p but
// at 1.25 along q, so a valid t on p is not enough.
TEST(Intersect, SegmentToSegmentTable) {
    struct Case {
        V2 p0, p1, q0, q1;
        int code;
        float t;
    } cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 0, 0.5f},  // proper crossing
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, 0, 1.0f},   // shared end point counts
        {{0, 0}, {1, 0}, {0, 0}, {0, 1}, 0, 0.0f},    {{0, 0}, {1, 0}, {2, 0}, {3, 0}, 1, 0},  // collinear
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, 1, 0},                                                // parallel
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, 3, 0},                                               // lines cross beyond p
        {{0, 0}, {1, 1}, {0, 1}, {0.4f, 0.6f}, 3, 0},                                          // beyond q
    };
    for (const auto& c : cases) {
        float t = -1;
        EXPECT_EQ(c.code, JBIntersect::SegmentToSegment2D(c.p0, c.p1, c.q0, c.q1, t));
        // The overload without t must agree with the full one on each case.
        EXPECT_EQ(c.code, JBIntersect::SegmentToSegment2D(c.p0, c.p1, c.q0, c.q1));
        if (c.code == 0) {
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
}

// The radius is the box's half size projected on the normal: 0.6·1 + 0.8·1 = 1.4 for the slanted
// planes. A centre distance of 1.5 exceeds it and gives side 1, while 1.3 does not and gives 0. A
// distance equal to the radius also gives 0.
TEST(Intersect, BoxToPlaneTable) {
    const JBBox box = MakeBox(-1, -1, -1, 1, 1, 1);
    struct Case {
        JBPlane3D p;
        int side;
        float dist, radius;
    } cases[] = {
        {MakePlane(1, 0, 0, 2), 1, 2, 1},  // box wholly on the positive side
        {MakePlane(1, 0, 0, -2), -1, -2, 1},
        {MakePlane(1, 0, 0, 0.5f), 0, 0.5f, 1},
        {MakePlane(1, 0, 0, 1), 0, 1, 1},  // touching from the positive side: straddles
        {MakePlane(0.6f, 0.8f, 0, 1.5f), 1, 1.5f, 1.4f},
        {MakePlane(0.6f, 0.8f, 0, 1.3f), 0, 1.3f, 1.4f},
    };
    for (const auto& c : cases) {
        float r = 0;
        EXPECT_NEAR(JBIntersect::BoxToPlaneDist(box, c.p, r), c.dist, 1e-6f);
        EXPECT_NEAR(r, c.radius, 1e-6f);
        EXPECT_EQ(c.side, JBIntersect::BoxToPlane(box, c.p));
    }
}

namespace {

// One camera setup. Its ten numbers are passed to the Python script in the order declared here.
struct FrustumCase {
    float fovy, aspect, nearZ, farZ;
    V3 eye, target;
};

// Nine significant digits are enough to restore any float exactly, so the script works on the same
// values as the C++ side.
std::string FrustumNum(float v) {
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

}  // namespace

// Corners, planes, volume and culling against a numpy perspective projection.
TEST(Frustum, AgainstNumpyProjection) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir tmp;
    const FrustumCase cases[] = {
        {60, 1.5f, 1, 50, {0, -10, 5}, {0, 0, 0}},
        {90, 1.0f, 0.5f, 20, {3, 4, -2}, {-1, 2, 1}},
        {35, 0.75f, 2, 100, {0, 0, 30}, {1, 1, 0}},
    };
    // Created outside the loop, so the three cameras are tested with different boxes while the
    // whole run stays repeatable.
    std::mt19937 rng(99);
    for (const auto& fc : cases) {
        // Sizes start at 0.1, above zero, which keeps the minimum corner below the maximum as
        // MakeBox expects.
        std::uniform_real_distribution<float> pos(-40, 40), size(0.1f, 6);
        std::vector<JBBox> boxes;
        std::ostringstream text;
        for (int i = 0; i < 400; ++i) {
            const float x = pos(rng), y = pos(rng), z = pos(rng) * 0.5f;
            JBBox b = MakeBox(x, y, z, x + size(rng), y + size(rng), z + size(rng));
            boxes.push_back(b);
            text << FrustumNum(b.mMin.x) << " " << FrustumNum(b.mMin.y) << " " << FrustumNum(b.mMin.z) << " "
                 << FrustumNum(b.mMax.x) << " " << FrustumNum(b.mMax.y) << " " << FrustumNum(b.mMax.z) << "\n";
        }
        ASSERT_TRUE(jbtest::WriteFileText(tmp.file("boxes.txt"), text.str()));
        std::string out;
        ASSERT_EQ(0, jbtest::RunPython(
                         std::string(JB_TEST_DIR) + "/oracle_frustum.py",
                         {FrustumNum(fc.fovy), FrustumNum(fc.aspect), FrustumNum(fc.nearZ), FrustumNum(fc.farZ),
                          FrustumNum(fc.eye.x), FrustumNum(fc.eye.y), FrustumNum(fc.eye.z), FrustumNum(fc.target.x),
                          FrustumNum(fc.target.y), FrustumNum(fc.target.z), tmp.file("boxes.txt")},
                         &out));
        // The reply is read in a fixed order: 16 matrix values, 8 corners, the hull volume, then
        // one code per box. A change of order in the script must be mirrored here.
        std::istringstream in(out);
        JBMatrix4x4 inv;
        for (float& v : inv.m) in >> v;
        V3 corners[8];
        for (V3& c : corners) in >> c.x >> c.y >> c.z;
        double hullVolume;
        in >> hullVolume;
        std::vector<int> codes(boxes.size());
        for (int& c : codes) in >> c;
        // A failed read makes the later ones fail too, so this single check covers the whole reply
        // and prints it when something is off.
        ASSERT_TRUE(in) << out;

        JBFrustum f;
        // The frustum is built from the clip-to-world matrix alone; the corners read above serve
        // only for comparison.
        f.Init(inv);
        for (int i = 0; i < 8; ++i) {
            // The tolerance grows with the coordinates, since float error does: a corner at (10,
            // -20, 5) is allowed 0.036.
            const float tol = 1e-3f * (1 + std::fabs(corners[i].x) + std::fabs(corners[i].y) + std::fabs(corners[i].z));
            EXPECT_NEAR(f.mPoints[i].x, corners[i].x, tol);
            EXPECT_NEAR(f.mPoints[i].y, corners[i].y, tol);
            EXPECT_NEAR(f.mPoints[i].z, corners[i].z, tol);
        }
        // Every plane passes through its face and faces outwards.
        static const int faces[6][4] = {{0, 4, 7, 3}, {1, 5, 6, 2}, {0, 4, 5, 1},
                                        {3, 7, 6, 2}, {0, 1, 2, 3}, {4, 5, 6, 7}};
        for (int p = 0; p < 6; ++p) {
            const float scale = 1e-3f * (1 + fc.farZ);
            // Marks the four corners that should lie on the plane. The other four belong to the
            // opposite face and must have a strictly negative distance, which proves that the
            // normal points outwards.
            bool onFace[8] = {};
            for (int k : faces[p]) {
                onFace[k] = true;
                EXPECT_NEAR(f.mPlanes[p].mNorm.Dot(f.mPoints[k]) + f.mPlanes[p].mDist, 0.0f, scale);
            }
            for (int k = 0; k < 8; ++k)
                if (!onFace[k]) {
                    EXPECT_LT(f.mPlanes[p].Dist(f.mPoints[k]), 0.0f) << "plane " << p;
                }
        }
        EXPECT_NEAR(f.ComputeVolume(), hullVolume, 1e-3 * hullVolume);
        EXPECT_EQ(f.mUsePlanes, 1);

        int separated = 0, visible = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Code 1 demands culling and code 0 forbids it. Boxes with another code are left out,
            // so either answer is accepted for them.
            if (codes[i] == 1) {
                ++separated;
                EXPECT_TRUE(f.Cull(boxes[i])) << "box " << i;
            } else if (codes[i] == 0) {
                ++visible;
                EXPECT_FALSE(f.Cull(boxes[i])) << "box " << i;
            }
        }
        // These counts guard against an empty pass, where no box of one kind turned up for this
        // camera.
        EXPECT_GT(separated, 20);
        EXPECT_GT(visible, 5);
    }
}

TEST(Frustum, OrthographicFillsItsBox) {
    // Clip-to-world of an orthographic box 0..4 x 0..2 x 0..6 mirrored in z.
    JBMatrix4x4 m;
    m.Ident();
    // The diagonal holds half sizes and elements 12 to 14 the centre. With clip values from -1 to
    // 1, x = 2·(±1) + 2 spans 0..4, y spans 0..2, and z runs from 6 down to 0.
    m.m[0] = 2;
    m.m[5] = 1;
    m.m[10] = -3;
    m.m[12] = 2;
    m.m[13] = 1;
    m.m[14] = 3;
    JBFrustum f;
    f.Init(m);
    EXPECT_EQ(f.mUsePlanes, 0);
    // The volume is 4 · 2 · 6 = 48. The mirrored z must not make it negative.
    EXPECT_NEAR(f.ComputeVolume(), 48.0, 1e-3);
    EXPECT_FALSE(f.Cull(MakeBox(1, 1, 1, 2, 2, 2)));
    EXPECT_TRUE(f.Cull(MakeBox(5, 1, 1, 6, 2, 2)));
    EXPECT_FALSE(f.Cull(MakeBox(4, 2, 6, 5, 3, 7)));  // touching the box counts as overlap

    // Seen from above (the affine lifts it so that z spans -1..5), the
    // whole x/y extent crosses z = 0.
    JBMetaAffine3D<float> lift;
    lift.Translate(0, 0, -1);
    JBMetaRect<float> r{};
    ASSERT_TRUE(f.GetXYSectRect(lift, r));
    EXPECT_FLOAT_EQ(r.xMin, 0);
    EXPECT_FLOAT_EQ(r.xMax, 4);
    EXPECT_FLOAT_EQ(r.yMin, 0);
    EXPECT_FLOAT_EQ(r.yMax, 2);

    lift.Translate(0, 0, 10);  // wholly above z = 0
    // The preset -7 shows that a false return leaves the caller's rectangle as it was.
    JBMetaRect<float> untouched{-7, -7, -7, -7};
    EXPECT_FALSE(f.GetXYSectRect(lift, untouched));
    EXPECT_EQ(untouched.xMin, -7);
}

TEST(Frustum, CoincidentCornersFollowTheFloatComparison) {
    JBMatrix4x4 m;
    for (float& v : m.m) v = 0;
    m.m[12] = 1;
    m.m[13] = 2;
    m.m[14] = 3;
    m.m[15] = 1;  // every clip point maps to (1, 2, 3)
    JBFrustum f;
    f.Init(m);
    EXPECT_TRUE(f.mAABB.IsPoint());
    // The ratio is NaN (0 / 0): the comparison is false and planes are off.
    EXPECT_EQ(f.mUsePlanes, 0);
    EXPECT_TRUE(f.Cull(MakeBox(5, 5, 5, 6, 6, 6)));
}

TEST(FrustumFitter, SphereSitsOnTheFieldOfView) {
    JBFrustumFitter fit;
    JBMetaRect<float> vp;
    vp.Init(0, 0, 100, 100);
    JBMetaAffine3D<float> cam;
    cam.Ident();
    fit.Init(vp, vp, 90, cam);
    fit.FitSphere({0, 0, 0}, 1);
    V3 p = fit.GetPosition();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, 0, 1e-4f);
    // With a 90 degree view the edge planes stand 45 degrees off the axis. They touch a sphere of
    // radius 1 when the camera is 1 / sin 45° = 1.4142 away from its centre.
    EXPECT_NEAR(p.z, std::sqrt(2.0f), 1e-4f);

    // Without a fit in between, the cached position comes back unchanged.
    fit.mPlanes[0].mDist = 50;
    V3 again = fit.GetPosition();
    EXPECT_EQ(again.x, p.x);
    EXPECT_EQ(again.z, p.z);
}

TEST(FrustumFitter, EveryTargetEndsUpInView) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-10, 10), ur(0.2f, 2);
    JBMetaRect<float> vp;
    vp.Init(0, 0, 160, 90);
    for (int trial = 0; trial < 20; ++trial) {
        JBFrustumFitter fit;
        JBMetaAffine3D<float> cam;
        cam.RotateY(u(rng) * 0.05f);
        fit.Init(vp, vp, 60, cam);
        std::vector<std::pair<V3, float>> spheres;
        // Braced lists are evaluated from left to right, so the random numbers land in the same
        // fields with each compiler.
        for (int i = 0; i < 5; ++i) spheres.push_back({{u(rng), u(rng), u(rng)}, ur(rng)});
        for (auto& s : spheres) fit.FitSphere(s.first, s.second);
        JBBox box = MakeBox(1, 2, 3, 4, 5, 6);
        fit.FitBox(box, 0.5f);
        const V3 pos = fit.GetPosition();
        // Every fitted plane, moved to the camera, keeps every target inside.
        for (const JBPlane3D& pl : fit.mPlanes) {
            float worst = 1e30f;
            for (auto& s : spheres) {
                // The plane keeps its normal but is taken through the camera position. The result
                // is the gap between it and the sphere's surface, so a positive value means
                // inside: these normals point into the view, unlike those of JBFrustum.
                const float d = pl.mNorm.Dot(s.first - pos) - s.second;
                EXPECT_GE(d, -1e-3f);
                worst = std::min(worst, d);
            }
            float r;
            JBPlane3D moved = pl;
            // This constant makes the plane pass through the camera position, because normal · pos
            // + distance becomes 0.
            moved.mDist = -pl.mNorm.Dot(pos);
            const float bd = JBIntersect::BoxToPlaneDist(box, moved, r) - r - 0.5f;
            EXPECT_GE(bd, -1e-3f);
        }
    }
}
