// RUDOViewProj: the view, projection and world-to-window matrices of a
// (viewport, camera) pair, built in one place so that the graphics state,
// the view layers and the immediate drawing interface agree. Row-vector
// matrices as in RUDOViewport.h.
//
// RUDOViewCamera is what these builders need of a camera; the camera class
// (a transform node, in an area built after this one) implements it.
#pragma once

#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec3D.h"

class RUDOViewport;

class RUDOViewCamera {
public:
    virtual ~RUDOViewCamera() = default;
    // The projection over the viewport (never null here).
    virtual JBMatrix4x4 MakeProjMtx(const RUDOViewport& viewport) const = 0;
    // World to the camera's local space.
    virtual JBMatrix4x4 MakeViewMtx() const = 0;
    virtual bool IsPerspective() const = 0;
};

namespace RUDOViewProj {
// The camera's projection over the viewport; the viewport's own world to
// clip without a camera; the identity without either.
JBMatrix4x4 MakeProjMtx(const RUDOViewport* viewport, const RUDOViewCamera* camera);
JBMatrix4x4 MakeViewMtx(const RUDOViewCamera* camera);
// With the translation row scaled by the parallax (the identity without a camera).
JBMatrix4x4 MakeViewMtx(const RUDOViewCamera* camera, const JBMetaVec3D<float>& parallax);
// view (with parallax) * projection * clip to window, then the layer's
// local-to-world affine in window pixels; only that affine without a viewport.
JBMatrix4x4 MakeWorldToWndMtx(const RUDOViewport* viewport, const RUDOViewCamera* camera,
                              const JBMetaAffine3D<float>& layer, const JBMetaVec3D<float>& parallax);
// Its inverse (a singular matrix comes back unchanged).
JBMatrix4x4 MakeWndToWorldMtx(const RUDOViewport* viewport, const RUDOViewCamera* camera,
                              const JBMetaAffine3D<float>& layer, const JBMetaVec3D<float>& parallax);
// The affine widened to a row-vector 4x4: its axes are the first three rows.
JBMatrix4x4 AffineToMtx(const JBMetaAffine3D<float>& affine);
}  // namespace RUDOViewProj
