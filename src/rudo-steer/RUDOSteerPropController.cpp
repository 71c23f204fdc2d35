/*
 * Turns steering into movement: ApplySteering updates the kept velocity, then shifts the prop by
 * it. Without a prop nothing changes.
 */
#include "rudo-steer/RUDOSteerPropController.h"

JBMetaVec3D<float> RUDOSteerPropController::GetLoc() {
    RUDOTransform* prop = mProp.Get();
    return prop ? prop->GetWorldLoc() : JBMetaVec3D<float>{0.0f, 0.0f, 0.0f};
}

void RUDOSteerPropController::ApplySteering(RUDOSteerOutput steering, double total, double step) {
    RUDOTransform* prop = mProp.Get();
    if (!prop) return;
    float s = static_cast<float>(step);
    // Updated before the move, which uses the new velocity: from rest, steering 10 over 0.5 s
    // gives velocity 5 and a move of 2.5.
    mVelocity = mVelocity + steering.mLinear * s;
    // The velocity is in world space, the location in the parent's.
    JBMetaVec3D<float> move = mVelocity * s;
    if (RUDOTransformBase* parent = prop->GetParent()) parent->GetWorldToLocalMtx().TransformVec(move);
    JBMetaVec3D<float> loc = prop->GetLoc() + move;
    prop->SetLoc(loc.x, loc.y, loc.z);
    prop->ScheduleUpdate();
}
