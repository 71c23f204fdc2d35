// RUDOSteerPropController: the steering controller that moves a transform
// (typically a prop) directly, without physics. It keeps its own velocity,
// adds each step's linear steering to it, moves the transform's location by
// it and schedules the transform's update. It reports the transform's world
// location, never rotates it and applies no limits.
#pragma once

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-steer/RUDOSteerController.h"

class RUDOSteerPropController : public RUDOSteerController {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerPropController)
    RUDOSteerPropController() { JB_RTTI_INIT(RUDOSteerController); }

    JBMetaVec3D<float> GetLoc() override;
    JBMetaVec3D<float> GetLinearVelocity() override { return mVelocity; }
    void ApplySteering(RUDOSteerOutput steering, double total, double step) override;
    float GetRadius() override { return mPropRadius; }

    RUDOLuaSharedPtr<RUDOTransform> mProp;
    float mPropRadius = 1.0f;
    JBMetaVec3D<float> mVelocity{0.0f, 0.0f, 0.0f};  // world units / s
};
