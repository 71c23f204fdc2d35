/*
 * Answers ray, segment and box queries with no state kept between calls. The ray and segment tests
 * return 0 for a hit and write their outputs only then; other codes mean a miss. RayToTriangle
 * chains RayToPlane and Barycentric, while BoxToPlane classifies what BoxToPlaneDist measures, a
 * function the frustum fitter also calls directly.
 */
#include "jb-geometry/JBIntersect.h"

#include <cmath>

// Solves for the point where the signed plane distance is zero. t is in multiples of direction and
// may be negative, so planes behind the origin count as hits. From z = 5 along (0, 0, -1), the
// plane z = 0 gives t = 5.
int JBIntersect::RayToPlane(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction,
                            const JBPlane3D& plane, float& t, JBMetaVec3D<float>& point) {
    const float nd = plane.mNorm.Dot(direction);
    if (nd == 0.0f) return 2;
    t = -(plane.mNorm.Dot(origin) + plane.mDist) / nd;
    point.AddScaled(origin, direction, t);
    return 0;
}

int JBIntersect::RayToPlane2D(const JBMetaVec2D<float>& origin, const JBMetaVec2D<float>& direction,
                              const JBPlane2D& plane, float& t) {
    const float nd = plane.mNorm.Dot(direction);
    if (nd == 0.0f) return 2;
    t = -(plane.mNorm.Dot(origin) + plane.mDist) / nd;
    return 0;
}

// Solves p = a + u * (b - a) + v * (c - a) through dot products. The result holds the weights of
// b, c and a in that order, so p = b yields (1, 0, 0).
JBMetaVec3D<float> JBIntersect::Barycentric(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b,
                                            const JBMetaVec3D<float>& c, const JBMetaVec3D<float>& p) {
    const JBMetaVec3D<float> v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = v0.Dot(v0), d01 = v0.Dot(v1), d11 = v1.Dot(v1);
    const float d20 = v2.Dot(v0), d21 = v2.Dot(v1);
    const float denom = d00 * d11 - d01 * d01;
    const float u = (d11 * d20 - d01 * d21) / denom;
    const float v = (d00 * d21 - d01 * d20) / denom;
    return {u, v, 1.0f - u - v};
}

// Hits from either side count, as do points on the border and hits at negative t. A ray parallel
// to the triangle's plane is a miss.
int JBIntersect::RayToTriangle(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction,
                               const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b, const JBMetaVec3D<float>& c,
                               float& t, JBMetaVec3D<float>& point) {
    JBPlane3D plane;
    plane.Init(a, b, c);
    float tt;
    JBMetaVec3D<float> hit;
    if (RayToPlane(origin, direction, plane, tt, hit) != 0) return 3;
    const JBMetaVec3D<float> bc = Barycentric(a, b, c, hit);
    // Comparisons are false for NaN, so a degenerate triangle misses.
    if (bc.x >= 0.0f && bc.y >= 0.0f && bc.z >= 0.0f) {
        t = tt;
        point = hit;
        return 0;
    }
    return 3;
}

int JBIntersect::RayToBox(const JBBox& box, const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction,
                          float& t) {
    // Starting at 0 discards boxes behind the origin and makes t = 0 when the ray starts inside.
    float tmin = 0.0f, tmax = 3.4028235e38f;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {box.mMin.x, box.mMin.y, box.mMin.z};
    const float hi[3] = {box.mMax.x, box.mMax.y, box.mMax.z};
    for (int i = 0; i < 3; ++i) {
        // Such a small component is not used as a divisor. The origin's position decides the axis,
        // which leaves the range as it is.
        if (std::fabs(d[i]) < 1e-5f) {
            if (d[i] > 0.0f && o[i] > hi[i]) return 1;
            if (d[i] < 0.0f && o[i] < lo[i]) return 1;
            if (d[i] == 0.0f && (o[i] < lo[i] || o[i] > hi[i])) return 1;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i];
        float t2 = (hi[i] - o[i]) / d[i];
        // A negative direction meets the high side first. For a slab from 2 to 4, origin 10 and
        // direction -2, the values 4 and 3 become 3 and 4.
        if (t1 > t2) {
            const float s = t1;
            t1 = t2;
            t2 = s;
        }
        // The ray must be inside all three slabs at once, so a range that misses the one gathered
        // so far ends the search.
        if (t1 > tmax || t2 < tmin) return 1;
        if (t1 > tmin) tmin = t1;
        if (t2 < tmax) tmax = t2;
        if (tmin > tmax) return 1;
    }
    t = tmin < tmax ? tmin : tmax;
    return 0;
}

// Solves p0 + t * r = q0 + u * s with cross products. For (0, 0)-(4, 0) against (1, -1)-(1, 1),
// den is 8, t is 0.25 and u is 0.5. Parallel segments return 1 even if they overlap; crossings
// beyond an end return 3.
int JBIntersect::SegmentToSegment2D(const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1,
                                    const JBMetaVec2D<float>& q0, const JBMetaVec2D<float>& q1, float& t) {
    const JBMetaVec2D<float> r = p1 - p0, s = q1 - q0, w = q0 - p0;
    const float den = r.Cross(s);
    if (den == 0.0f) return 1;
    const float tp = w.Cross(s) / den;
    const float uq = w.Cross(r) / den;
    if (tp >= 0.0f && tp <= 1.0f && uq >= 0.0f && uq <= 1.0f) {
        t = tp;
        return 0;
    }
    return 3;
}

int JBIntersect::SegmentToSegment2D(const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1,
                                    const JBMetaVec2D<float>& q0, const JBMetaVec2D<float>& q1) {
    float t;
    return SegmentToSegment2D(p0, p1, q0, q1, t);
}

// The radius is the half extent of the box projected on the normal: half sizes (1, 2, 3) with
// normal (0, 0, 1) give 3.
float JBIntersect::BoxToPlaneDist(const JBBox& box, const JBPlane3D& plane, float& radius) {
    const JBMetaVec3D<float> c = box.GetCenter();
    const float hx = (box.mMax.x - box.mMin.x) * 0.5f;
    const float hy = (box.mMax.y - box.mMin.y) * 0.5f;
    const float hz = (box.mMax.z - box.mMin.z) * 0.5f;
    radius = std::fabs(hx * plane.mNorm.x) + std::fabs(hy * plane.mNorm.y) + std::fabs(hz * plane.mNorm.z);
    return plane.Dist(c);
}

// Returns 1 when the box is wholly in front, -1 when wholly behind and 0 when it straddles or just
// touches the plane. JBFrustum::Cull rejects on 1.
int JBIntersect::BoxToPlane(const JBBox& box, const JBPlane3D& plane) {
    float radius;
    const float d = BoxToPlaneDist(box, plane, radius);
    if (d > radius) return 1;
    if (d < -radius) return -1;
    return 0;
}
