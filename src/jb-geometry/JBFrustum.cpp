// Sections: JBFrustum (init, volume, cull, XY rect); JBFrustumFitter.
#include "jb-geometry/JBFrustum.h"

#include <cmath>

#include "jb-geometry/JBIntersect.h"

namespace {

// Unprojects a clip-space corner with w = 1.
JBMetaVec3D<float> Unproject(const JBMatrix4x4& m, float x, float y, float z) {
    // The array is transformed in place, so the clip w of 1 is replaced by the divisor used below.
    float v[4] = {x, y, z, 1.0f};
    m.Transform(v);
    return {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
}

// The operands are widened to double before subtracting, so nearby corners far from the origin
// lose no further digits.
double Len(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Area of a quadrilateral from its sides and diagonals.
double QuadArea(const JBMetaVec3D<float>& p0, const JBMetaVec3D<float>& p1, const JBMetaVec3D<float>& p2,
                const JBMetaVec3D<float>& p3) {
    // Corners must come in order around the outline, otherwise sides and diagonals get mixed up.
    const double a = Len(p0, p1), b = Len(p1, p2), c = Len(p2, p3), d = Len(p3, p0);
    const double e = Len(p0, p2), f = Len(p1, p3);
    const double s = (a + b + c + d) * 0.5;
    const double k = a * c + b * d;
    // The second term corrects for quadrilaterals whose corners do not share a circle. For a unit
    // square s is 2, k and e * f are both 2, the correction vanishes and the area is 1.
    return std::sqrt((s - a) * (s - b) * (s - c) * (s - d) - 0.25 * (k + e * f) * (k - e * f));
}

}  // namespace

// With mUsePlanes at 0, Cull relies on the box alone until Init has run.
JBFrustum::JBFrustum() : mAABB(), mPoints(), mPlanes(), mUsePlanes(0) {}

// The order matters: corners first, then the box and the planes made from them, and last the
// volume, which reads both corners and planes.
void JBFrustum::Init(const JBMatrix4x4& m) {
    // Rows follow the corner enum, and the face and edge tables below index the corners by the
    // same numbers.
    static const float kClip[TOTAL_CORNERS][3] = {
        {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1},
    };
    for (int i = 0; i < TOTAL_CORNERS; ++i) mPoints[i] = Unproject(m, kClip[i][0], kClip[i][1], kClip[i][2]);

    mAABB.Init(mPoints[0]);
    for (int i = 1; i < TOTAL_CORNERS; ++i) mAABB.Grow(mPoints[i], false);

    const JBMetaVec3D<float>* p = mPoints;
    // The order of the three corners decides which way each normal points. Cull and the sign of
    // ComputeVolume depend on it, so reordering one call turns that plane around.
    mPlanes[LEFT_PLANE].Init(p[0], p[4], p[7]);
    mPlanes[RIGHT_PLANE].Init(p[2], p[6], p[5]);
    mPlanes[TOP_PLANE].Init(p[1], p[5], p[4]);
    mPlanes[BOTTOM_PLANE].Init(p[3], p[7], p[6]);
    mPlanes[NEAR_PLANE].Init(p[1], p[0], p[3]);
    mPlanes[FAR_PLANE].Init(p[4], p[5], p[6]);

    // Planes help only when the frustum fills its box poorly (perspective).
    const double ratio = ComputeVolume() / double(mAABB.GetVolume());
    // A frustum one unit deep, with a 2 x 2 near face and a 4 x 4 far face, has volume 9.33 in a
    // box of 16. The ratio of 0.58 switches the planes on, while an axis-aligned box shape gives 1
    // and leaves them off.
    mUsePlanes = float(ratio) < 0.95f ? 1 : 0;
}

// Sums face area times the face's offset from the origin along its normal, then divides by three.
// For a cube of side 2 around the origin with unit outward normals, six faces give 4 each, and 24
// / 3 is 8.
double JBFrustum::ComputeVolume() const {
    const JBMetaVec3D<float>* p = mPoints;
    struct Face {
        int plane, a, b, c, d, corner;
    };
    // Corners a to d go round the face as QuadArea requires; the last entry is any corner lying on
    // that plane.
    static const Face kFaces[TOTAL_PLANES] = {
        {LEFT_PLANE, 0, 4, 7, 3, 0},   {RIGHT_PLANE, 1, 5, 6, 2, 2}, {TOP_PLANE, 0, 4, 5, 1, 0},
        {BOTTOM_PLANE, 3, 7, 6, 2, 2}, {NEAR_PLANE, 0, 1, 2, 3, 0},  {FAR_PLANE, 4, 5, 6, 7, 4},
    };
    double sum = 0.0;
    for (const Face& f : kFaces) {
        const double area = QuadArea(p[f.a], p[f.b], p[f.c], p[f.d]);
        const JBMetaVec3D<float>& n = mPlanes[f.plane].mNorm;
        const JBMetaVec3D<float>& q = p[f.corner];
        sum += area * (double(n.x) * q.x + double(n.y) * q.y + double(n.z) * q.z);
    }
    return sum / 3.0;
}

// The answer is conservative: a box is culled only if it misses the bounding box or lies wholly in
// front of one plane. A box outside near a frustum edge can straddle several planes and is then
// kept.
bool JBFrustum::Cull(const JBBox& box) const {
    if (!mAABB.Overlap(box)) return true;
    if (mUsePlanes) {
        static const int kOrder[TOTAL_PLANES] = {NEAR_PLANE,  FAR_PLANE, LEFT_PLANE,
                                                 RIGHT_PLANE, TOP_PLANE, BOTTOM_PLANE};
        for (int i : kOrder)
            if (JBIntersect::BoxToPlane(box, mPlanes[i]) == 1) return true;
    }
    return false;
}

bool JBFrustum::GetXYSectRect(const JBMetaAffine3D<float>& mtx, JBMetaRect<float>& rect) const {
    JBMetaVec3D<float> c[TOTAL_CORNERS];
    for (int i = 0; i < TOTAL_CORNERS; ++i) {
        c[i] = mPoints[i];
        mtx.Transform(c[i]);
    }
    // Four near-to-far edges, then the near ring, then the far ring.
    static const int kEdges[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {1, 2},
                                      {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
    bool any = false;
    JBMetaRect<float> r{};
    for (const auto& e : kEdges) {
        const JBMetaVec3D<float>& P = c[e[0]];
        const JBMetaVec3D<float>& Q = c[e[1]];
        const float dz = Q.z - P.z;
        // An edge parallel to the plane has no single crossing and would divide by zero.
        if (dz == 0.0f) continue;
        const float t = -P.z / dz;
        // A crossing at the start corner does not count, one at the end corner does. From z = 4 to
        // z = -4, t is 0.5.
        if (!(t > 0.0f && t <= 1.0f)) continue;
        const float x = P.x + t * (Q.x - P.x), y = P.y + t * (Q.y - P.y);
        if (!any) {
            r.Init(x, y);
            any = true;
        } else {
            r.Grow(x, y);
        }
    }
    if (any) rect = r;
    return any;
}

//----------------------------------------------------------------------------
// JBFrustumFitter
//----------------------------------------------------------------------------

JBFrustumFitter::JBFrustumFitter() : mPlanes(), mPosition{0, 0, 0}, mFirst(1), mDirty(0) {}

// Turns the fit rect into four side planes through the origin; only their directions matter until
// targets are fitted.
void JBFrustumFitter::Init(const JBMetaRect<float>& viewport, const JBMetaRect<float>& r, float fov,
                           const JBMetaAffine3D<float>& mtx) {
    const float h = std::fabs(viewport.xMax - viewport.xMin) * 0.5f;
    const float v = std::fabs(viewport.yMax - viewport.yMin) * 0.5f;
    // Distance from the eye to the screen in viewport units. A width of 200 with a 90 degree fov
    // gives h = 100 and e = 100.
    const float e = h * JBFloat::Cot(fov * 0.5f * 0.017453292f);

    // Angles between the view axis and each side of the fit rect. The half sizes serve as the
    // centre, so r must be measured from a viewport corner at 0. With h = e = 100, xMin = 50 gives
    // about 26.6 degrees.
    const float alpha = std::atan((h - r.xMin) / e);
    const float beta = std::atan((r.xMax - h) / e);
    const float gamma = std::atan((v - r.yMin) / e);
    const float delta = std::atan((r.yMax - v) / e);

    mPlanes[LEFT_PLANE].Init(std::cos(alpha), 0.0f, -std::sin(alpha), 0.0f);
    mPlanes[RIGHT_PLANE].Init(-std::cos(beta), 0.0f, -std::sin(beta), 0.0f);
    mPlanes[BOTTOM_PLANE].Init(0.0f, -std::cos(gamma), -std::sin(gamma), 0.0f);
    mPlanes[TOP_PLANE].Init(0.0f, std::cos(delta), -std::sin(delta), 0.0f);
    for (JBPlane3D& p : mPlanes) mtx.TransformVec(p.mNorm);

    mFirst = 1;
    mDirty = 0;
    mPosition.Init(0.0f, 0.0f, 0.0f);
}

// Keeps the smallest distance seen along each normal, stored negated. Distances 5, 3 and 4 leave
// mDist at -5, -3 and -3. mFirst forces the first one in, since 5 would lose against the initial
// 0.
void JBFrustumFitter::Fit(int i, float dist) {
    if (mFirst || dist < -mPlanes[i].mDist) {
        mPlanes[i].mDist = -dist;
        mDirty = 1;
    }
}

void JBFrustumFitter::FitSphere(const JBMetaVec3D<float>& centre, float radius) {
    for (int i = 0; i < TOTAL_PLANES; ++i) Fit(i, mPlanes[i].mNorm.Dot(centre) - radius);
    // Cleared only after the loop, because all four planes must accept the first target.
    mFirst = 0;
}

void JBFrustumFitter::FitBox(const JBBox& box, float pad) {
    for (int i = 0; i < TOTAL_PLANES; ++i) {
        // Works on a copy with zero distance, so the result is the bare projection of the box
        // centre and the stored fit is not disturbed.
        JBPlane3D p = mPlanes[i];
        p.mDist = 0.0f;
        float radius;
        const float d = JBIntersect::BoxToPlaneDist(box, p, radius);
        Fit(i, d - (radius + pad));
    }
    mFirst = 0;
}

// Reading the position does not end the fit: more targets may follow and then refine the same
// planes. Before any target it returns the origin.
JBMetaVec3D<float> JBFrustumFitter::GetPosition() {
    if (mDirty) ComputePosition();
    mDirty = 0;
    return mPosition;
}

// Left and right planes meet in one line, top and bottom in another, and these lines need not
// touch. The position is placed at the lower of their two levels along u, then aligned with both
// lines.
void JBFrustumFitter::ComputePosition() {
    JBMetaVec3D<float> pa{0, 0, 0}, da{0, 0, 0}, pb{0, 0, 0}, db{0, 0, 0};
    JBPlane3D::Intersect(mPlanes[LEFT_PLANE], mPlanes[RIGHT_PLANE], pa, da);
    JBPlane3D::Intersect(mPlanes[TOP_PLANE], mPlanes[BOTTOM_PLANE], pb, db);
    da.Norm();
    db.Norm();

    JBMetaVec3D<float> u;
    // Swapping the operands would flip u and with it the level chosen below.
    u.CrossNorm(db, da);

    JBMetaVec3D<float> n;
    JBPlane3D planeA, planeB, planeC;
    n.CrossNorm(u, da);
    planeA.Init(pa, n);
    n.CrossNorm(u, db);
    planeB.Init(pb, n);
    planeC.Init(pb, u);

    const float off = planeC.Dist(pa);
    // Moves planeC back to pa when pa lies behind it. With pb at level 0 and pa at -3, off is -3,
    // mDist becomes 3 and the position starts at level -3.
    if (off < 0.0f) planeC.mDist -= off;

    JBMetaVec3D<float> pos = u * -planeC.mDist;
    // Both corrections are at right angles to u, so they keep the level just chosen.
    pos.Sub(planeA.mNorm * planeA.Dist(pos));
    pos.Sub(planeB.mNorm * planeB.Dist(pos));
    mPosition = pos;
}
