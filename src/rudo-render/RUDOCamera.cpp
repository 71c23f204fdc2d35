/*
 * Turns a camera's settings and transform into the matrices and directions that drawing and
 * scripts use. The projection is worked out afresh from the public fields and the viewport at each
 * call, while the view and the direction helpers read the matrices kept by the transform. LookAt
 * therefore forces an update before it measures anything. Debug drawing stands apart: it is
 * static, reads only graphics state, and relies on the style set reserved at class registration.
 */
#include "rudo-render/RUDOCamera.h"

#include <cmath>

#include "jb-math/JBFloat.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-render/RUDODraw.h"

namespace {
constexpr float kCameraDegToRad = 3.14159265358979323846f / 180.0f;
}

// The field of view is horizontal: at 90 degrees and one pixel per unit the x scale is 1, and the
// y scale equals the aspect. Depth convention 1 maps near to 0 and far to 1, the other maps them
// to -1 and 1. Near and far must differ for the 3D and ortho types, and near must not be 0 in 3D;
// the window type ignores both.
JBMatrix4x4 RUDOCamera::MakeProjMtx(const RUDOViewport& viewport) const {
    using namespace RUDOViewMath;
    bool d3d = ClipDepthConvention() == 1;
    JBMetaVec2D<float> ppu = viewport.GetPixelsPerUnit();
    float w = viewport.GetWidth(), h = viewport.GetHeight();
    float n = mNearPlane, f = mFarPlane;
    JBMatrix4x4 p;
    p.Ident();
    if (mCameraType == CAMERA_TYPE_3D) {
        float t = std::tan(mFieldOfView * kCameraDegToRad * 0.5f);
        float xr = t * n * ppu.x;
        float yt = t * n / viewport.GetAspect() * ppu.y;
        float a = d3d ? -f / (f - n) : -(f + n) / (f - n);
        float b = d3d ? -f * n / (f - n) : -2.0f * f * n / (f - n);
        p.m[0] = n / xr;
        p.m[5] = n / yt;
        p.m[10] = a;
        p.m[11] = -1.0f;
        p.m[14] = b;
        p.m[15] = 0.0f;
    } else if (mCameraType == CAMERA_TYPE_ORTHO) {
        p = Scale(2.0f / w * ppu.x, 2.0f / h * ppu.y, d3d ? -1.0f / (f - n) : -2.0f / (f - n));
        p.m[14] = d3d ? -n / (f - n) : -(f + n) / (f - n);
    } else {
        p = Scale(2.0f / w * ppu.x, 2.0f / h * ppu.y, -1.0f);
    }
    // With row vectors the leftmost matrix acts first: the rotation happens in view space, before
    // the axes are scaled differently. The clip offset comes last and is multiplied by w, so it
    // remains a constant shift after the perspective divide.
    JBMatrix4x4 m = RotateZ(-viewport.mRotation * kCameraDegToRad);
    m = Mul(m, p);
    return Mul(m, Translate(viewport.mClipOffset.x, viewport.mClipOffset.y, 0.0f));
}

JBMatrix4x4 RUDOCamera::MakeViewMtx() const { return RUDOViewProj::AffineToMtx(GetWorldToLocalMtx()); }

JBMetaVec3D<float> RUDOCamera::GetViewVector() const {
    const JBMetaAffine3D<float>& m = GetLocalToWorldMtx();
    float x = m.m[6], y = m.m[7], z = m.m[8];
    float len = std::sqrt(x * x + y * y + z * z);
    if (len > 0.0f) x /= len, y /= len, z /= len;
    return {-x, -y, -z};
}

// The target is brought into camera space, so the angles found are corrections to the present
// rotation. From an unrotated camera at the origin, (10, 0, 0) gives a yaw of 90 and sets rot.y to
// -90; (0, 10, -10) gives a pitch of 45 from the y axis and raises rot.x by 45. Roll is reset to
// 0.
void RUDOCamera::LookAt(float x, float y, float z) {
    ForceUpdate();
    const JBMetaAffine3D<float>& w = GetWorldToLocalMtx();
    float lx = w.m[0] * x + w.m[3] * y + w.m[6] * z + w.m[9];
    float ly = w.m[1] * x + w.m[4] * y + w.m[7] * z + w.m[10];
    float lz = w.m[2] * x + w.m[5] * y + w.m[8] * z + w.m[11];
    float flat = std::sqrt(lx * lx + lz * lz);
    float d = -lz / flat;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    float yaw = d <= -1.0f ? 3.14159265f : d >= 1.0f ? 0.0f : std::acos(d);
    float sign = lx / flat > 0.0f ? 1.0f : -1.0f;
    double yawDeg = double(yaw) * 57.29577951308232 * sign;
    float len = std::sqrt(lx * lx + ly * ly + lz * lz);
    float e = ly / len;
    float pitch = e <= -1.0f ? 3.14159265f : e >= 1.0f ? 0.0f : std::acos(e);
    double pitchDeg = double(pitch) * 57.29577951308232;
    JBMetaVec3D<float> rot = GetRot();
    SetRot(float(rot.x - (pitchDeg - 90.0)), float(rot.y - yawDeg), 0.0f);
}

JBMetaVec2D<float> RUDOCamera::GetFloorMove(float x, float y) const {
    const JBMetaAffine3D<float>& m = GetLocalToWorldMtx();
    float fx = -m.m[6], fy = -m.m[7];
    float len = std::sqrt(fx * fx + fy * fy);
    // A camera looking straight down or up has no heading on the floor, so its own y axis serves
    // instead.
    if (len == 0.0f) {
        fx = m.m[3];
        fy = m.m[4];
    } else {
        fx /= len;
        fy /= len;
    }
    return {-fy * x + fx * y, fx * x + fy * y};
}

// A width of 640 at 90 degrees gives 320.
float RUDOCamera::GetFocalLength(float width) const {
    if (mCameraType != CAMERA_TYPE_3D) return 0.0f;
    return width * 0.5f / std::tan(mFieldOfView * 0.5f * kCameraDegToRad);
}

bool RUDOCamera::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (RUDOAttribute::IsSameAttr(attrID, AttrFov())) {
        mFieldOfView = RUDOAttribute::ApplyFloat(attr, mFieldOfView, op, RUDOAttribute::ATTR_READ_WRITE);
        return true;
    }
    return RUDOTransform::ApplyAttrOp(attrID, attr, op);
}

void RUDOCamera::DrawDebug() {
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    if (!lines || !lines->IsVisible() || !lines->SelectStyleSet(GetTypeID())) return;
    RUDODraw* draw = RUDODraw::Get();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!draw || !gfx || !draw->Bind()) return;
    RUDOGfxState& state = gfx->GetGfxState();
    const JBMetaRect<float> view = state.GetViewRectangle();
    JBMatrix4x4 mtx = state.GetMtx(RUDOGfxStateCPUCache::CLIP_TO_DISPLAY_MTX);
    state.SetVertexTransformMtx(mtx);
    if (lines->Bind(DEBUG_DRAW_FRAME)) draw->DrawRectOutline(-1.0f, -1.0f, 1.0f, 1.0f);
    // The reticle is round on screen: y is scaled by the view's aspect.
    const float h = std::fabs(view.Height());
    // In a view of 200 by 100, y doubles: 0.125 covers 12.5 pixels along both axes.
    if (h > 0.0f) mtx.At(1, 1) *= std::fabs(view.Width()) / h;
    state.SetVertexTransformMtx(mtx);
    if (lines->Bind(DEBUG_DRAW_RETICLE)) {
        draw->DrawEllipseOutline(0.0f, 0.0f, 0.125f, 0.125f, 64);
        draw->DrawLine(-0.125f, 0.0f, 0.125f, 0.0f);
        draw->DrawLine(0.0f, -0.125f, 0.0f, 0.125f);
    }
}

// The 2 covers DEBUG_DRAW_FRAME and DEBUG_DRAW_RETICLE; a further style needs a larger count.
void RUDOCamera::FillClassTable(RUDOLuaState&) { RUDODebugLinesMgr::Affirm()->ReserveStyleSet(GetTypeID(), 2); }
