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

#include "jb-geometry/JBFrustum.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-sim/RUDOViewLayer.h"

class RUDOViewport;

// Scripts see the graphics prop's methods, then the layer's, then its own.
class RUDOTableViewLayer : public RUDOGraphicsProp, public RUDOTableLayer, public RUDOViewLayer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTableViewLayer)
    RUDOTableViewLayer();
    ~RUDOTableViewLayer() override;

    void Draw(int32_t subPrimID) override;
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

    RUDOLuaSharedPtr<RUDOCamera> mCamera;
    RUDOLuaSharedPtr<RUDOCamera> mDebugCamera;
    RUDOLuaSharedPtr<RUDOViewport> mViewport;
    JBMetaVec3D<float> mParallax{1, 1, 1};
    bool mShowDebugLines = true;
};
