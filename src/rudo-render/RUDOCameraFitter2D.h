// RUDOCameraFitter2D: an action and a node that keeps a camera framed.
// Every simulation step it computes a target location and scale from its
// anchors (all inside the view at the viewport's aspect ratio), optional
// world bounds the view must not leave, a minimum view size, or a tracked
// node, and moves the camera toward the target with a damper.
//
//     fitter->mViewport.Set(fitter, viewport);   // aspect and world size of the view
//     fitter->mCamera.Set(fitter, camera);       // any transform: its loc and scale move
//     fitter->AddAnchor(anchor);
//     fitter->Start(...);                         // runs until stopped
//
// The world rectangle W of the viewport is what a camera at the origin with
// scale 1 sees; a camera with scale s sees s times as much.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-render/RUDOCameraAnchor2D.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOTransform.h"

class RUDOCameraFitter2D : public RUDOAction, public virtual RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOCameraFitter2D)
    RUDOCameraFitter2D();
    ~RUDOCameraFitter2D() override;

    enum : uint32_t {
        FITTING_MODE_SEEK_LOC = 1,
        FITTING_MODE_SEEK_SCALE = 2,
        FITTING_MODE_APPLY_ANCHORS = 4,
        FITTING_MODE_APPLY_BOUNDS = 8,
        FITTING_MODE_DEFAULT = 7,
        FITTING_MODE_TRACK_NODE = 16,
        FITTING_MODE_MASK = 255,
    };

    // The fitter runs until stopped.
    bool IsDone() override { return false; }
    // Schedules its node update with the anchors brought up to date first.
    void OnUpdate(double step) override;
    bool ApplyAttrOp(uint32_t, RUDOAttribute&, uint32_t) override { return false; }
    // Tracks, fits, bounds, then moves the camera toward the target.
    void Update() override;

    void AddAnchor(RUDOCameraAnchor2D* anchor);
    void RemoveAnchor(RUDOCameraAnchor2D* anchor);
    // Every anchor, the camera and the viewport let go.
    void Clear();
    void SetBounds(const JBMetaRect<float>& bounds);
    void SetBounds(float x0, float y0, float x1, float y1) {
        JBMetaRect<float> bounds;
        bounds.Init(x0, y0, x1, y1);
        SetBounds(bounds);
    }
    void ClearBounds() { mFitMode &= ~FITTING_MODE_APPLY_BOUNDS; }

    // The anchors' rectangles grown into one.
    JBMetaRect<float> GetAnchorRect() const;
    // From (camera loc x, y, scale x) to (target x, y, scale); 0 without a camera.
    float GetFitDistance() const;
    // The fit from the anchors (with APPLY_ANCHORS, anchors and a viewport).
    void UpdateFit();
    // The target: the fit moved and scaled inside the bounds (with a viewport).
    void UpdateTarget();
    void SnapToTargetScale(RUDOTransform& transform) const;
    void SnapToTarget(RUDOTransform& transform) const;
    // Fits to (x, y) instead of the anchors; with `snap` the camera (when
    // there is one) moves to the new target's location at once.
    void SetFitLoc(float x, float y, bool snap);
    void StartTrackingNode(RUDOTransform* node);
    void StopTrackingNode();

    // W: the viewport's rectangle in world units at camera scale 1, ordered.
    JBMetaRect<float> GetWorldRect() const;

    RUDOLuaSharedPtr<RUDOTransform> mCamera;
    RUDOLuaSharedPtr<RUDOViewport> mViewport;
    RUDOLuaSharedList<RUDOCameraAnchor2D> mAnchors;
    RUDOLuaSharedPtr<RUDOTransform> mTrackedNode;
    JBMetaVec3D<float> mFitLoc{0, 0, 0};
    float mFitScale = 1.0f;
    JBMetaVec3D<float> mTargetLoc{0, 0, 0};
    float mTargetScale = 1.0f;
    JBMetaRect<float> mFitBounds{};
    // Bounds apply only once a script has given some: "setFitMode" can set
    // APPLY_BOUNDS before any "setBounds".
    bool mHasBounds = false;
    float mMinSize = 0.0f;
    float mDamper = 0.0f;
    uint32_t mFitMode = FITTING_MODE_DEFAULT;
};
