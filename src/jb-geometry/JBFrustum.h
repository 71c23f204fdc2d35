// The view frustum of a camera, built from the clip-to-world matrix, and the
// frustum fitter that finds where a camera must stand to see a set of targets.
#pragma once

#include <cstdint>

#include "jb-geometry/JBPlane.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec3D.h"

class JBFrustum {
public:
    enum {
        LEFT_TOP_NEAR = 0,
        RIGHT_TOP_NEAR,
        RIGHT_BOTTOM_NEAR,
        LEFT_BOTTOM_NEAR,
        LEFT_TOP_FAR,
        RIGHT_TOP_FAR,
        RIGHT_BOTTOM_FAR,
        LEFT_BOTTOM_FAR,
        TOTAL_CORNERS,
    };
    enum {
        LEFT_PLANE = 0,
        RIGHT_PLANE,
        TOP_PLANE,
        BOTTOM_PLANE,
        NEAR_PLANE,
        FAR_PLANE,
        TOTAL_PLANES,
    };

    JBBox mAABB;
    JBMetaVec3D<float> mPoints[TOTAL_CORNERS];
    JBPlane3D mPlanes[TOTAL_PLANES];
    uint8_t mUsePlanes;

    JBFrustum();

    // From the inverse of the view-projection matrix. With the engine's
    // projections (clip space mirrored against world space) the plane
    // normals point out of the frustum.
    void Init(const JBMatrix4x4& invViewProj);

    // True when the box cannot be seen.
    bool Cull(const JBBox& box) const;

    // The rect of the z = 0 plane that the frustum, moved by the affine,
    // covers. False (rect untouched) when no edge crosses the plane.
    bool GetXYSectRect(const JBMetaAffine3D<float>& mtx, JBMetaRect<float>& rect) const;

    // Enclosed volume by the divergence form (positive for outward normals),
    // from the six face areas; exposed for tests.
    double ComputeVolume() const;
};

class JBFrustumFitter {
public:
    enum { LEFT_PLANE = 0, RIGHT_PLANE, BOTTOM_PLANE, TOP_PLANE, TOTAL_PLANES };

    JBPlane3D mPlanes[TOTAL_PLANES];
    JBMetaVec3D<float> mPosition;
    uint8_t mFirst;
    uint8_t mDirty;

    JBFrustumFitter();

    // viewport: the screen rect; fitRect: the part of it the targets should
    // fill; fov in degrees; mtx the camera's transform (its linear part
    // rotates the plane normals).
    void Init(const JBMetaRect<float>& viewport, const JBMetaRect<float>& fitRect, float fov,
              const JBMetaAffine3D<float>& mtx);
    void FitSphere(const JBMetaVec3D<float>& centre, float radius);
    void FitBox(const JBBox& box, float pad);
    // Recomputes only after a fit changed a plane.
    JBMetaVec3D<float> GetPosition();

private:
    void Fit(int plane, float dist);
    void ComputePosition();
};
