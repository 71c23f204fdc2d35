// 2D and 3D planes: a normal and a distance, signed distance n.p + d.
// Distances strictly between -1e-6 and 1e-6 are returned as exactly 0, so
// points that lie on a plane up to rounding count as on it.
#pragma once

#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"

// Returns 0 for values strictly inside (-1e-6, 1e-6).
inline float JBSnapToZero(float v) { return (v > -1e-6f && v < 1e-6f) ? 0.0f : v; }

struct JBPlane2D {
    JBMetaVec2D<float> mNorm;
    float mDist;

    void Init(float nx, float ny, float d) {
        mNorm.x = nx;
        mNorm.y = ny;
        mDist = d;
    }
    float Dist(const JBMetaVec2D<float>& p) const { return JBSnapToZero(mNorm.Dot(p) + mDist); }
};

struct JBPlane3D {
    JBMetaVec3D<float> mNorm;
    float mDist;

    void Init(float nx, float ny, float nz, float d) {
        mNorm.Init(nx, ny, nz);
        mDist = d;
    }
    // n = the normal as given (not normalised), d = -(point . n).
    void Init(const JBMetaVec3D<float>& point, const JBMetaVec3D<float>& normal);
    // Through three points: n = (q - p) x (r - p), normalised. Returns the
    // length before normalising (0 for collinear points, which leave NaN).
    float Init(const JBMetaVec3D<float>& p, const JBMetaVec3D<float>& q, const JBMetaVec3D<float>& r);

    float Dist(const JBMetaVec3D<float>& p) const { return JBSnapToZero(mNorm.Dot(p) + mDist); }

    // The line where two planes meet: a point on it and its (unnormalised)
    // direction na x nb. 0 on success, 1 when the planes are parallel.
    static int Intersect(const JBPlane3D& a, const JBPlane3D& b, JBMetaVec3D<float>& point,
                         JBMetaVec3D<float>& direction);
};
