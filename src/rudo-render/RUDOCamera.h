// RUDOCamera: a transform whose inverse world transform is the view and
// whose type, field of view and clip planes choose the projection over a
// viewport. Row-vector matrices as in RUDOViewport.h; a 3D camera looks
// along its -z axis.
#pragma once

#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-gfx/frame/RUDOViewProj.h"
#include "rudo-sim/RUDOTransform.h"

class RUDOCamera : public RUDOTransform, public RUDOViewCamera {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOCamera)
    // The view is the inverse: kept from the start, so that drawing (on
    // the render thread too) only ever reads it.
    RUDOCamera() {
        JB_RTTI_INIT(RUDOTransform);
        GetWorldToLocalMtx();
    }

    enum : uint32_t { CAMERA_TYPE_3D = 0, CAMERA_TYPE_ORTHO = 1, CAMERA_TYPE_WINDOW = 2 };
    enum : uint32_t { ATTR_FOV = 0 };
    // The debug-line styles of the class: the clip-space frame and a reticle.
    enum : uint32_t { DEBUG_DRAW_FRAME = 0, DEBUG_DRAW_RETICLE = 1 };
    static uint32_t AttrFov() { return RUDOAttribute::Pack(GetTypeID(), ATTR_FOV); }

    // ATTR_FOV, so ease drivers and links reach the field of view; every
    // other id is the transform's.
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    // The view's frame and a reticle at its centre, in the styles of the
    // class when debug lines are shown; drawn by the view layer after its
    // content, from the graphics state alone (no camera is read: the
    // lines are the same for every camera).
    static void DrawDebug();
    // Reserves the class's debug-line style set when the class registers.
    void FillClassTable(RUDOLuaState& state) override;

    JBMatrix4x4 MakeProjMtx(const RUDOViewport& viewport) const override;
    JBMatrix4x4 MakeViewMtx() const override;
    bool IsPerspective() const override { return mCameraType == CAMERA_TYPE_3D; }

    JBMetaVec3D<float> GetViewVector() const;
    void LookAt(float x, float y, float z);
    JBMetaVec2D<float> GetFloorMove(float x, float y) const;
    float GetFocalLength(float width) const;

    float mFieldOfView = 60.0f;
    float mNearPlane = 1.0f;
    float mFarPlane = 10000.0f;
    uint32_t mCameraType = CAMERA_TYPE_WINDOW;
};
