// The camera fitter: anchors to a fit, the fit to a target inside the
// bounds, the camera toward the target.
#include "rudo-render/RUDOCameraFitter2D.h"

#include <cmath>

#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine3D.h"

RUDOCameraFitter2D::RUDOCameraFitter2D() { JB_RTTI_INIT(RUDOAction, RUDONode); }

// The members let go of what they hold, and the node's own destructor takes
// its links away.
RUDOCameraFitter2D::~RUDOCameraFitter2D() = default;

void RUDOCameraFitter2D::AddAnchor(RUDOCameraAnchor2D* anchor) {
    if (anchor && !mAnchors.Contains(anchor)) mAnchors.Add(this, anchor);
}

void RUDOCameraFitter2D::RemoveAnchor(RUDOCameraAnchor2D* anchor) {
    if (anchor) mAnchors.Remove(anchor);
}

// Bounds, fit mode and the tracked node are kept.
void RUDOCameraFitter2D::Clear() {
    mAnchors.Clear();
    mCamera.Set(this, nullptr);
    mViewport.Set(this, nullptr);
}

// Both the flag and mHasBounds are tested before bounds apply, so setting the mode bit alone has
// no effect.
void RUDOCameraFitter2D::SetBounds(const JBMetaRect<float>& bounds) {
    mFitBounds = bounds;
    mHasBounds = true;
    mFitMode |= FITTING_MODE_APPLY_BOUNDS;
}

// The time step is ignored, so damping counts updates, not seconds. The anchors are activated
// because GetAnchorRect reads the location their own Update stored.
void RUDOCameraFitter2D::OnUpdate(double) {
    ScheduleUpdate();
    for (RUDOCameraAnchor2D* anchor : mAnchors) RUDONode::ActivateSources(anchor, this);
}

// The order matters: tracking writes mFitLoc, an anchor fit then replaces it, and the target is
// derived from whichever remains.
void RUDOCameraFitter2D::Update() {
    if ((mFitMode & FITTING_MODE_TRACK_NODE) && mTrackedNode.Get()) mFitLoc = mTrackedNode.Get()->GetLoc();
    UpdateFit();
    UpdateTarget();
    RUDOTransform* camera = mCamera.Get();
    if (!camera) return;
    // The damper is the share of the distance kept per update: at 0.75, a camera at 0 with its
    // target at 100 moves to 25, then 43.75. At 0 it jumps, at 1 it stays put. Its z location is
    // left alone.
    const float damper = mDamper < 0.0f ? 0.0f : (mDamper > 1.0f ? 1.0f : mDamper);
    const float t = 1.0f - damper;
    const JBMetaVec3D<float> loc = camera->GetLoc();
    const float sx = camera->GetScl().x;
    camera->SetLoc(loc.x + (mTargetLoc.x - loc.x) * t, loc.y + (mTargetLoc.y - loc.y) * t, loc.z);
    const float s = sx + (mTargetScale - sx) * t;
    camera->SetScl(s, s, 1.0f);
    camera->ScheduleUpdate();
}

// Without a viewport the rectangle is all zeros; callers test for zero width before dividing by
// it.
JBMetaRect<float> RUDOCameraFitter2D::GetWorldRect() const {
    JBMetaRect<float> world{};
    const RUDOViewport* viewport = mViewport.Get();
    if (!viewport) return world;
    // Window to clip first, then clip to world.
    JBMatrix4x4 windowToWorld;
    JBMatrix4x4::Multiply(windowToWorld, viewport->MakeWindowToClipMtx(), viewport->MakeClipToWorldMtx());
    world = viewport->GetRect();
    world.Transform(windowToWorld);
    world.Bless();
    return world;
}

JBMetaRect<float> RUDOCameraFitter2D::GetAnchorRect() const {
    JBMetaRect<float> rect{};
    bool first = true;
    for (RUDOCameraAnchor2D* anchor : mAnchors) {
        const JBMetaRect<float> r = anchor->GetRect();
        // Starting from the first anchor keeps the zero rectangle, and with it the world origin,
        // out of the union.
        if (first) {
            rect = r;
            first = false;
        } else {
            rect.Grow(r);
        }
    }
    return rect;
}

// Scale counts as a third coordinate, so a scale difference of 1 weighs as much as one world unit.
// No camera gives 0, the same as having arrived.
float RUDOCameraFitter2D::GetFitDistance() const {
    const RUDOTransform* camera = mCamera.Get();
    if (!camera) return 0.0f;
    const JBMetaVec3D<float> loc = camera->GetLoc();
    return JBMetaVec3D<float>::Dist({loc.x, loc.y, camera->GetScl().x}, {mTargetLoc.x, mTargetLoc.y, mTargetScale});
}

// If anchors are off or absent, or there is no viewport, the previous fit stands, which lets
// SetFitLoc and tracking supply it.
void RUDOCameraFitter2D::UpdateFit() {
    if (!(mFitMode & FITTING_MODE_APPLY_ANCHORS) || mAnchors.Size() == 0 || !mViewport.Get()) return;
    const JBMetaRect<float> world = GetWorldRect();
    // A view of no width has no scale to fit with: the fit stays.
    if (world.Width() == 0.0f) return;
    mFitLoc = {0, 0, 0};
    mFitScale = 1.0f;
    JBMetaRect<float> anchors = GetAnchorRect();
    if ((mFitMode & FITTING_MODE_APPLY_BOUNDS) && mHasBounds) anchors.Clip(mFitBounds);
    if (mMinSize > 0.0f) {
        const float w = std::fabs(anchors.Width());
        // A width of 40 with a minimum of 100 gains 30 on each side, keeping the centre. This
        // follows the clipping, so it may reach past the bounds again; UpdateTarget deals with
        // that.
        if (mMinSize > w) {
            anchors.xMin -= (mMinSize - w) * 0.5f;
            anchors.xMax += (mMinSize - w) * 0.5f;
        }
        const float h = std::fabs(anchors.Height());
        if (mMinSize > h) {
            anchors.yMin -= (mMinSize - h) * 0.5f;
            anchors.yMax += (mMinSize - h) * 0.5f;
        }
    }
    // fit goes in with the view's proportions and comes out as the grown rectangle. For a view of
    // 200 by 100, anchors of 400 by 100 grow to 400 by 200, a scale of 2.
    JBMetaRect<float> fit = world;
    anchors.GrowToAspect(fit);
    mFitScale = std::fabs(fit.Width()) / std::fabs(world.Width());
    const JBMetaVec2D<float> centre = fit.GetCenter();
    mFitLoc = {centre.x, centre.y, 0.0f};
}

// The plain fit is copied first, so it is the target when no bounds apply. Otherwise the view is
// placed at the fit, with the camera's z rotation, and fitted into the bounds. A view 200 wide at
// scale 2 covers 400; if the bounds cut that to 300, the target scale is 1.5.
void RUDOCameraFitter2D::UpdateTarget() {
    if (!mViewport.Get()) return;
    mTargetLoc = mFitLoc;
    mTargetScale = mFitScale;
    if (!(mFitMode & FITTING_MODE_APPLY_BOUNDS) || !mHasBounds) return;
    const JBMetaRect<float> world = GetWorldRect();
    if (world.Width() == 0.0f) return;
    const RUDOTransform* camera = mCamera.Get();
    const float rz = camera ? camera->GetRot().z * float(M_PI / 180.0) : 0.0f;
    JBMetaAffine3D<float> fitMtx;
    fitMtx.ScaleRotateTranslate(mFitScale, mFitScale, 1.0f, 0.0f, 0.0f, rz, mFitLoc.x, mFitLoc.y, 0.0f);
    JBMetaRect<float> view = world;
    view.Transform(fitMtx);
    view.Bless();
    view.FitWithin(mFitBounds);
    mTargetScale = std::fabs(view.Width()) / std::fabs(world.Width());
    const JBMetaVec2D<float> centre = view.GetCenter();
    mTargetLoc = {centre.x, centre.y, 0.0f};
}

void RUDOCameraFitter2D::SnapToTargetScale(RUDOTransform& transform) const {
    transform.SetScl(mTargetScale, mTargetScale, 1.0f);
    transform.ScheduleUpdate();
}

// Applies the target as last computed, without damping or recalculation. Unlike Update, it also
// overwrites the transform's z location.
void RUDOCameraFitter2D::SnapToTarget(RUDOTransform& transform) const {
    transform.SetLoc(mTargetLoc.x, mTargetLoc.y, mTargetLoc.z);
    transform.SetScl(mTargetScale, mTargetScale, 1.0f);
    transform.ScheduleUpdate();
}

void RUDOCameraFitter2D::SetFitLoc(float x, float y, bool snap) {
    mFitLoc.x = x;
    mFitLoc.y = y;
    // Otherwise the next anchor fit would replace this location. Tracking is not switched off, so
    // a tracked node still overrides it on the next Update.
    mFitMode &= ~FITTING_MODE_APPLY_ANCHORS;
    UpdateTarget();
    if (RUDOTransform* camera = mCamera.Get(); camera && snap) {
        camera->SetLoc(mTargetLoc.x, mTargetLoc.y, mTargetLoc.z);
        camera->ScheduleUpdate();
    }
}

void RUDOCameraFitter2D::StartTrackingNode(RUDOTransform* node) {
    // Null only pauses tracking: the node and its link are held until StopTrackingNode or another
    // node replaces them.
    if (!node) {
        mFitMode &= ~FITTING_MODE_TRACK_NODE;
        return;
    }
    if (RUDOTransform* old = mTrackedNode.Get(); old && old != node) ClearNodeLink(old);
    SetNodeLink(node);
    mTrackedNode.Set(this, node);
    mFitMode |= FITTING_MODE_TRACK_NODE;
}

void RUDOCameraFitter2D::StopTrackingNode() {
    mFitMode &= ~FITTING_MODE_TRACK_NODE;
    // The link is cleared while mTrackedNode still names the node. mFitLoc keeps the last tracked
    // location.
    if (RUDOTransform* node = mTrackedNode.Get()) ClearNodeLink(node);
    mTrackedNode.Set(this, nullptr);
}
