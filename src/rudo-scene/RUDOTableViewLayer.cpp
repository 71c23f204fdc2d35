/*
 * Turns the layer's viewport, camera, transform and parallax into window and world mappings,
 * camera fits and one draw pass. The conversions read the live objects at each call, while Draw
 * works from a view record, either made on the spot or taken at the last hand-over. Both rest on
 * GetViewRect, or on the matrix builders of RUDOViewProj. The 3D fits run through BeginFitting3D,
 * which refuses unless there is a viewport and a 3D camera.
 */
#include "rudo-scene/RUDOTableViewLayer.h"

#include "rudo-render/RUDODebugLinesMgr.h"

#include <algorithm>
#include <cmath>

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/frame/RUDOViewProj.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-scene/RUDOPartitionHull.h"

RUDOTableViewLayer::RUDOTableViewLayer() { JB_RTTI_INIT(RUDOGraphicsProp, RUDOTableLayer, RUDOViewLayer); }

RUDOTableViewLayer::~RUDOTableViewLayer() {
    // The setters pass the layer as owner to Set, so the references are dropped here with the same
    // owner, before the members themselves are destroyed.
    mCamera.Set(this, nullptr);
    mDebugCamera.Set(this, nullptr);
    mViewport.Set(this, nullptr);
}

JBMatrix4x4 RUDOTableViewLayer::GetWorldToWndMtx() const {
    return RUDOViewProj::MakeWorldToWndMtx(mViewport.Get(), mCamera.Get(), GetLocalToWorldMtx(), mParallax);
}

// Must take the same four inputs as GetWorldToWndMtx: if only one of the two changes, a window
// point no longer maps back to where it came from.
JBMatrix4x4 RUDOTableViewLayer::GetWndToWorldMtx() const {
    return RUDOViewProj::MakeWndToWorldMtx(mViewport.Get(), mCamera.Get(), GetLocalToWorldMtx(), mParallax);
}

JBMatrix4x4 RUDOTableViewLayer::GetWorldToViewMtx() const {
    return RUDOViewMath::Mul(RUDOViewProj::MakeViewMtx(mCamera.Get()), RUDOViewProj::AffineToMtx(GetLocalToWorldMtx()));
}

JBMatrix4x4 RUDOTableViewLayer::GetWorldToProjMtx() const {
    // A camera without a viewport has no projection: the identity then.
    const RUDOViewCamera* camera = mViewport.Get() ? mCamera.Get() : nullptr;
    return RUDOViewMath::Mul(RUDOViewProj::MakeProjMtx(mViewport.Get(), camera),
                             RUDOViewProj::AffineToMtx(GetLocalToWorldMtx()));
}

// The box around the four transformed corners, so a turned layer still gets an upright rectangle.
// A viewport of 0..100 by 0..50 turned by 90 degrees (wx = -y, wy = x) gives x -50..0 and y
// 0..100, plus the translation.
JBMetaRect<float> RUDOTableViewLayer::GetViewRect() const {
    JBMetaRect<float> r = mViewport.Get() ? mViewport.Get()->GetRect() : JBMetaRect<float>{0, 0, 0, 0};
    const JBMetaAffine3D<float>& a = GetLocalToWorldMtx();
    const float xs[2] = {r.xMin, r.xMax}, ys[2] = {r.yMin, r.yMax};
    JBMetaRect<float> out{0, 0, 0, 0};
    bool first = true;
    for (float x : xs)
        for (float y : ys) {
            float wx = x * a.m[0] + y * a.m[3] + a.m[9];
            float wy = x * a.m[1] + y * a.m[4] + a.m[10];
            // The first corner seeds the box; starting from the zeros would always pull the
            // window's origin into it.
            if (first) {
                out.xMin = out.xMax = wx;
                out.yMin = out.yMax = wy;
                first = false;
            } else {
                out.xMin = std::min(out.xMin, wx);
                out.xMax = std::max(out.xMax, wx);
                out.yMin = std::min(out.yMin, wy);
                out.yMax = std::max(out.yMax, wy);
            }
        }
    return out;
}

JBMetaVec3D<float> RUDOTableViewLayer::WndToWorld(float x, float y) const {
    JBMatrix4x4 w = GetWorldToWndMtx();
    JBMatrix4x4 inverse;
    JBMatrix4x4::Inverse(inverse, w);
    // The window depth of the world origin (row 3, columns 2 and 3).
    float z = w.m[14] / w.m[15];
    float p[4] = {x, y, z, 1.0f};
    inverse.Transform(p);
    const RUDOCamera* camera = mCamera.Get();
    // Only a perspective view leaves a w that needs dividing out. The point returned lies at the
    // same window depth as the world origin.
    if (camera && camera->mCameraType == RUDOCamera::CAMERA_TYPE_3D) return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
    return {p[0], p[1], p[2]};
}

void RUDOTableViewLayer::WndToWorldRay(float x, float y, float length, JBMetaVec3D<float>& origin,
                                       JBMetaVec3D<float>& vec) const {
    RUDOCamera* camera = mCamera.Get();
    // Brought up to date before the inverse is made, so that the matrix and the eye position read
    // below belong to the same camera state.
    if (camera) camera->ForceUpdate();
    const JBMatrix4x4 inverse = GetWndToWorldMtx();
    float q[4] = {x, y, 0.0f, 1.0f};
    inverse.Transform(q);
    if (q[3] != 0.0f) {
        q[0] /= q[3];
        q[1] /= q[3];
        q[2] /= q[3];
    }
    // Without a 3D camera the ray starts at the unprojected point and runs straight down the z
    // axis.
    JBMetaVec3D<float> dir{0.0f, 0.0f, -1.0f};
    origin = {q[0], q[1], q[2]};
    float k = length == 0.0f ? 1.0f : length;
    if (camera && camera->mCameraType == RUDOCamera::CAMERA_TYPE_3D) {
        const JBMetaAffine3D<float>& m = camera->GetLocalToWorldMtx();
        const JBMetaVec3D<float> eye = m.GetTranslation();
        dir = {q[0] - eye.x, q[1] - eye.y, q[2] - eye.z};
        const float n = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        if (n > 0.0f) dir = {dir.x / n, dir.y / n, dir.z / n};
        origin = eye;
        // The dot product is the cosine between the ray and the camera's viewing direction, its
        // negative z axis. For an unscaled camera, length 10 and a ray 60 degrees off that axis
        // give k = 5.
        if (length != 0.0f) k = -(m.m[6] * dir.x + m.m[7] * dir.y + m.m[8] * dir.z) * length;
    }
    vec = {dir.x * k, dir.y * k, dir.z * k};
}

bool RUDOTableViewLayer::BeginFitting3D(JBFrustumFitter& fitter, const JBMetaRect<float>& target) const {
    RUDOCamera* camera = mCamera.Get();
    const RUDOViewport* viewport = mViewport.Get();
    if (!viewport || !camera || camera->mCameraType != RUDOCamera::CAMERA_TYPE_3D) return false;
    camera->ForceUpdate();
    fitter.Init(viewport->GetRect(), target, camera->mFieldOfView, camera->GetLocalToWorldMtx());
    return true;
}

bool RUDOTableViewLayer::CanFit3D() const {
    const RUDOCamera* camera = mCamera.Get();
    return mViewport.Get() && camera && camera->mCameraType == RUDOCamera::CAMERA_TYPE_3D;
}

bool RUDOTableViewLayer::GetFitting3D(const JBMetaRect<float>* window, const std::vector<FitTarget>& targets,
                                      JBMetaVec3D<float>& position) const {
    const RUDOViewport* viewport = mViewport.Get();
    JBFrustumFitter fitter;
    if (!viewport || !BeginFitting3D(fitter, window ? *window : viewport->GetRect())) return false;
    for (const FitTarget& t : targets) {
        if (!t.hull) fitter.FitSphere(t.center, t.radius);
        else if (t.hull->GetWorldBounds().mStatus == JBBounds::BOUNDS_OK)
            fitter.FitBox(t.hull->GetWorldBounds().mBox, 0.0f);
    }
    position = fitter.GetPosition();
    // True says that the fitter could be set up, not that a target counted: an empty list gets
    // here too.
    return true;
}

void RUDOTableViewLayer::GetFitting(JBMetaRect<float> rect, float xPad, float yPad, float out[3]) const {
    if (rect.xMin > rect.xMax) std::swap(rect.xMin, rect.xMax);
    if (rect.yMin > rect.yMax) std::swap(rect.yMin, rect.yMax);
    out[0] = (rect.xMax - rect.xMin) * 0.5f + rect.xMin;
    out[1] = (rect.yMax - rect.yMin) * 0.5f + rect.yMin;
    out[2] = 1.0f;
    const RUDOViewport* vp = mViewport.Get();
    // The tighter side decides: a 320 by 240 viewport with padding 10 and a 100 by 100 rectangle
    // gives min(3, 2.2) = 2.2. Without a camera or viewport the scale stays 1.
    if (mCamera.Get() && vp)
        out[2] = std::min((vp->GetWidth() - 2.0f * xPad) / std::fabs(rect.xMax - rect.xMin),
                          (vp->GetHeight() - 2.0f * yPad) / std::fabs(rect.yMax - rect.yMin));
}

JBBounds RUDOTableViewLayer::GetModelBounds() {
    const RUDOViewport* viewport = mViewport.Get();
    return viewport ? JBBounds(viewport->GetRect()) : JBBounds(JBBounds::BOUNDS_EMPTY);
}

void RUDOTableViewLayer::Draw(int32_t) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    RUDOTableViewLayerView live;
    if (!(render && render->UsesCapturedState())) MakeView(live);
    const RUDOTableViewLayerView& view = render && render->UsesCapturedState() ? mRenderView : live;
    // Leaves before PushPass, so a hidden layer has nothing to pop.
    if (!view.mShown) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx || !RUDODrawableWalk::CanDraw("view layer draw")) return;
    RUDOGfxState& state = gfx->GetGfxState();
    Pass pass;
    PushPass(pass);
    state.SetViewRect(view.mViewRect);
    state.SetScissorRect(view.mViewRect);
    ClearSurface(pass.frameBuffer);
    view.Load(state);
    // The layer's own transform is already in mViewRect, so the content starts from identity.
    state.SetMtxIdentity(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
    state.SetAmbientColor(view.mAmbient);
    DrawContent();
    // The camera's lines are drawn from the graphics state the view loaded:
    // the frame reads no camera, which scripts may swap or drop meanwhile.
    if (view.mCameraLines) RUDOCamera::DrawDebug();
    PopPass(pass);
}

void RUDOTableViewLayer::DrawContent() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) RUDODrawableWalk::DrawCollected(mDrawables, false);
    else RUDODrawableWalk::DrawRenderTableRef(mRenderTable, false);
}
