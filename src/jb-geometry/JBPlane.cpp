/*
 * Builds planes from a point and a normal or from three points, and finds the line shared by two
 * planes. Points on a plane satisfy n.p + d = 0, so the builders choose d to cancel the given
 * point, and the intersection fixes one coordinate at 0 and solves both equations for the other
 * two.
 */
#include "jb-geometry/JBPlane.h"

#include <cmath>

void JBPlane3D::Init(const JBMetaVec3D<float>& point, const JBMetaVec3D<float>& normal) {
    mNorm = normal;
    mDist = -point.Dot(normal);
}

float JBPlane3D::Init(const JBMetaVec3D<float>& p, const JBMetaVec3D<float>& q, const JBMetaVec3D<float>& r) {
    JBMetaVec3D<float> e1 = q - p, e2 = r - p;
    mNorm.Cross(e1, e2);
    const float len = mNorm.Length();
    mNorm.x /= len;
    mNorm.y /= len;
    mNorm.z /= len;
    mDist = -mNorm.Dot(p);
    return len;
}

int JBPlane3D::Intersect(const JBPlane3D& a, const JBPlane3D& b, JBMetaVec3D<float>& point,
                         JBMetaVec3D<float>& direction) {
    JBMetaVec3D<float> dir;
    dir.Cross(a.mNorm, b.mNorm);
    if (dir.LengthSquared() < 1.1920929e-7f) return 1;
    direction = dir;

    const float ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
    const float da = a.mDist, db = b.mDist;
    const JBMetaVec3D<float>& na = a.mNorm;
    const JBMetaVec3D<float>& nb = b.mNorm;
    // Dividing by a largest component of the direction keeps the divisor away from 0. The planes x
    // = 2 and y = 3 give direction (0, 0, 1), so z is set to 0 and the point is (2, 3, 0).
    if (ax > ay && ax > az) {
        point.x = 0.0f;
        point.y = (na.z * db - nb.z * da) / dir.x;
        point.z = (nb.y * da - na.y * db) / dir.x;
    } else if (ay > az) {
        point.y = 0.0f;
        point.x = (nb.z * da - na.z * db) / dir.y;
        point.z = (db * na.x - nb.x * da) / dir.y;
    } else {
        point.z = 0.0f;
        point.x = (na.y * db - nb.y * da) / dir.z;
        point.y = (nb.x * da - db * na.x) / dir.z;
    }
    return 0;
}
