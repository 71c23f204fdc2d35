// Ray, segment, triangle and box intersection tests.
//
// Result codes differ per test and are listed with each function; 0 always
// means a hit or a crossing.
#pragma once

#include "jb-geometry/JBPlane.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"

struct JBIntersect {
    // 2 when the ray is parallel (n . direction exactly 0), nothing written.
    // Otherwise 0 with t = -(n.o + d) / (n.dir) and point = o + dir * t; a
    // negative t (the plane behind the origin) is still a hit.
    static int RayToPlane(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction, const JBPlane3D& plane,
                          float& t, JBMetaVec3D<float>& point);
    static int RayToPlane2D(const JBMetaVec2D<float>& origin, const JBMetaVec2D<float>& direction,
                            const JBPlane2D& plane, float& t);

    // 0 when the ray meets the triangle (edges included), 3 otherwise
    // (parallel rays included).
    static int RayToTriangle(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction,
                             const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b, const JBMetaVec3D<float>& c,
                             float& t, JBMetaVec3D<float>& point);

    // (u, v, 1 - u - v): p = a + u (b - a) + v (c - a) for p in the
    // triangle's plane, so u weighs b, v weighs c and the third weighs a.
    static JBMetaVec3D<float> Barycentric(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b,
                                          const JBMetaVec3D<float>& c, const JBMetaVec3D<float>& p);

    // Slab test. 0 hit, with t the entry distance (0 from inside); 1 miss.
    static int RayToBox(const JBBox& box, const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction,
                        float& t);

    // 1 parallel (collinear included), 0 when the segments cross with both
    // parameters within 0..1 (ends included; t is the parameter on p0->p1),
    // 3 otherwise.
    static int SegmentToSegment2D(const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1,
                                  const JBMetaVec2D<float>& q0, const JBMetaVec2D<float>& q1, float& t);
    static int SegmentToSegment2D(const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1,
                                  const JBMetaVec2D<float>& q0, const JBMetaVec2D<float>& q1);

    // Signed distance of the box centre (snapped); radius = sum |half_i n_i|.
    static float BoxToPlaneDist(const JBBox& box, const JBPlane3D& plane, float& radius);
    // 1 wholly on the positive side, -1 wholly on the negative side, 0 straddling
    // (touching included).
    static int BoxToPlane(const JBBox& box, const JBPlane3D& plane);
};
