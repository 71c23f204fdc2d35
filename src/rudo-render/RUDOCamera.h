// RUDOCamera: a transform whose inverse world transform is the view and
// whose type, field of view and clip planes choose the projection over a
// viewport. Row-vector matrices as in RUDOViewport.h; a 3D camera looks
// along its -z axis.
#pragma once

#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-gfx/RUDOViewProj.h"
#include "rudo-sim/RUDOTransform.h"

class RUDOCamera : public RUDOTransform, public RUDOViewCamera {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOCamera)
    RUDOCamera() { JB_RTTI_INIT(RUDOTransform); }

    enum : uint32_t { CAMERA_TYPE_3D = 0, CAMERA_TYPE_ORTHO = 1, CAMERA_TYPE_WINDOW = 2 };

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
