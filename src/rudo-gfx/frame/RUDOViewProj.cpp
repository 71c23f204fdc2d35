/*
 * Builds the matrices that carry a point from world space through the camera and clip space to
 * window pixels, and back. The forward chain multiplies view, projection, clip-to-window and layer
 * in row-vector order, and the way back inverts that whole product. A null camera or viewport is
 * allowed and swaps its step for a fallback.
 */
#include "rudo-gfx/frame/RUDOViewProj.h"

#include "rudo-gfx/frame/RUDOViewport.h"

namespace RUDOViewProj {

JBMatrix4x4 MakeProjMtx(const RUDOViewport* viewport, const RUDOViewCamera* camera) {
    if (camera && viewport) return camera->MakeProjMtx(*viewport);
    if (viewport) return viewport->MakeWorldToClipMtx();
    JBMatrix4x4 m;
    m.Ident();
    return m;
}

JBMatrix4x4 MakeViewMtx(const RUDOViewCamera* camera) {
    if (camera) return camera->MakeViewMtx();
    JBMatrix4x4 m;
    m.Ident();
    return m;
}

JBMatrix4x4 MakeViewMtx(const RUDOViewCamera* camera, const JBMetaVec3D<float>& parallax) {
    JBMatrix4x4 m = MakeViewMtx(camera);
    if (!camera) return m;
    // Elements 12 to 14 are the translation row, so rotation and scale stay as they are: a
    // parallax x of 0.5 halves m[12] alone.
    m.m[12] *= parallax.x;
    m.m[13] *= parallax.y;
    m.m[14] *= parallax.z;
    return m;
}

JBMatrix4x4 AffineToMtx(const JBMetaAffine3D<float>& a) {
    JBMatrix4x4 m;
    for (int axis = 0; axis < 4; ++axis) {
        // The affine packs three floats per axis and the matrix four, so axis 3 reads from a.m[9]
        // and writes from m.m[12].
        for (int k = 0; k < 3; ++k) m.m[axis * 4 + k] = a.m[axis * 3 + k];
        m.m[axis * 4 + 3] = axis == 3 ? 1.0f : 0.0f;
    }
    return m;
}

JBMatrix4x4 MakeWorldToWndMtx(const RUDOViewport* viewport, const RUDOViewCamera* camera,
                              const JBMetaAffine3D<float>& layer, const JBMetaVec3D<float>& parallax) {
    JBMatrix4x4 m;
    m.Ident();
    if (viewport) {
        m = RUDOViewMath::Mul(MakeViewMtx(camera, parallax), MakeProjMtx(viewport, camera));
        m = RUDOViewMath::Mul(m, viewport->MakeClipToWindowMtx());
    }
    // The layer comes last, so its translation counts in window pixels.
    return RUDOViewMath::Mul(m, AffineToMtx(layer));
}

JBMatrix4x4 MakeWndToWorldMtx(const RUDOViewport* viewport, const RUDOViewCamera* camera,
                              const JBMetaAffine3D<float>& layer, const JBMetaVec3D<float>& parallax) {
    JBMatrix4x4 m = MakeWorldToWndMtx(viewport, camera, layer, parallax);
    JBMatrix4x4 inverse;
    JBMatrix4x4::Inverse(inverse, m);
    return inverse;
}

}  // namespace RUDOViewProj
