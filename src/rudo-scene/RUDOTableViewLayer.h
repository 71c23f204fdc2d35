// RUDOTableViewLayer: a table layer drawn through a camera and viewport.
// The layer is a graphics prop too: its transform places the viewport on
// the window (in pixels, after the window mapping), its colour tints all it
// draws (a clear colour skips the pass), a hidden layer draws nothing, and
// placed in a partition it is culled by its viewport. A pass sets the view
// and scissor rectangles to the viewport's window rectangle, clears, sets
// the graphics state's view from the viewport, camera, debug camera and
// parallax, and draws its render table.
//
// The pin transform reads a view layer's world-to-window mapping and its
// inverse through the simulation core's RUDOViewLayer interface.
#pragma once

#include <vector>

#include "jb-geometry/JBFrustum.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-sim/RUDOViewLayer.h"

class RUDOGfxState;
class RUDOPartitionHull;
class RUDOViewport;

// What a view layer's pass draws with: whether it draws at all, its window
// rectangle, the four view matrices of the graphics state, its tint and
// whether the camera's debug lines show. Made at the hand-over in the
// two-thread loop (the render thread then reads no camera, viewport or
// layer field the scripts change), at the draw otherwise.
struct RUDOTableViewLayerView {
    bool mShown = false;
    bool mDebugLines = false;
    // The layer has a camera, whose frame and reticle the debug lines add.
    bool mCameraLines = false;
    JBMetaRect<float> mViewRect{0, 0, 0, 0};
    JBMatrix4x4 mView, mProj, mClipToWnd, mDisplay;
    JBColorVec mAmbient;

    // The matrices into the graphics state, as its SetViewProj sets them.
    void Load(RUDOGfxState& state) const;
};

// Scripts see the graphics prop's methods, then the layer's, then its own.
class RUDOTableViewLayer : public RUDOGraphicsProp, public RUDOTableLayer, public RUDOViewLayer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTableViewLayer)
    RUDOTableViewLayer();
    ~RUDOTableViewLayer() override;

    void Draw(int32_t subPrimID) override;
    // The hand-over: the layer's table, its own record and its view.
    void CaptureRenderTable() override;
    // The view of the layer's live state.
    void MakeView(RUDOTableViewLayerView& view) const;
    // The viewport's rectangle (z 0..0); empty bounds without a viewport.
    JBBounds GetModelBounds() override;
    // What the pass draws inside its view: the render table here; layers
    // that draw something else replace it.
    virtual void DrawContent();

    JBMatrix4x4 GetWorldToWndMtx() const;
    JBMatrix4x4 GetWndToWorldMtx() const;
    JBMatrix4x4 GetWorldToViewMtx() const;
    JBMatrix4x4 GetWorldToProjMtx() const;
    // For pin transforms: world to window of this layer, and back.
    JBMatrix4x4 GetWorldToClipMtx() override { return GetWorldToWndMtx(); }
    JBMatrix4x4 GetClipToWorldMtx() override { return GetWndToWorldMtx(); }
    // The window rectangle of the viewport through the layer's transform.
    JBMetaRect<float> GetViewRect() const;
    // (x, y, z) of a window point, as "wndToWorld" answers.
    JBMetaVec3D<float> WndToWorld(float x, float y) const;
    // Centre x, centre y and scale of a fit of the rectangle.
    void GetFitting(JBMetaRect<float> rect, float xPad, float yPad, float out[3]) const;
    // The ray through a window point, as "wndToWorldRay" answers: from the
    // camera (a 3D one) or the point, its vector scaled by `length` (0: unit).
    void WndToWorldRay(float x, float y, float length, JBMetaVec3D<float>& origin, JBMetaVec3D<float>& vec) const;
    // Sets the fitter up to find where the 3D camera, keeping its
    // orientation and field of view, sees the targets fitted into it inside
    // `target` (a window rectangle; its position is the answer); false
    // without a viewport or a 3D camera.
    bool BeginFitting3D(JBFrustumFitter& fitter, const JBMetaRect<float>& target) const;
    // Whether BeginFitting3D can: a viewport and a 3D camera.
    bool CanFit3D() const;
    // A target of a 3D fit: a sphere, or a prop by its world bounds (one
    // whose bounds are not valid is left out).
    struct FitTarget {
        JBMetaVec3D<float> center{0, 0, 0};
        float radius = 0.0f;
        const RUDOPartitionHull* hull = nullptr;
    };
    // Where the 3D camera sees every target fitted inside `window` (the
    // viewport's rectangle when null); false as BeginFitting3D.
    bool GetFitting3D(const JBMetaRect<float>* window, const std::vector<FitTarget>& targets,
                      JBMetaVec3D<float>& position) const;

    RUDOLuaSharedPtr<RUDOCamera> mCamera;
    RUDOLuaSharedPtr<RUDOCamera> mDebugCamera;
    RUDOLuaSharedPtr<RUDOViewport> mViewport;
    JBMetaVec3D<float> mParallax{1, 1, 1};
    bool mShowDebugLines = true;
    // The view of the last hand-over (two-thread loop).
    RUDOTableViewLayerView mRenderView;
};
