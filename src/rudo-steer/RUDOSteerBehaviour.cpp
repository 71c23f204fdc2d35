/*
 * Asks the parent group for the controller, so a behaviour in no group gets null; the other two
 * helpers need a non-null one.
 */
#include "rudo-steer/RUDOSteerBehaviour.h"

#include "rudo-steer/RUDOSteerBehaviourGroup.h"
#include "rudo-steer/RUDOSteerController.h"

RUDOSteerController* RUDOSteerBehaviour::GetController() { return mParent ? mParent->GetController() : nullptr; }

RUDOSteerLimiter* RUDOSteerBehaviour::GetLimiter() { return GetController()->GetLimiter(); }

JBMetaVec3D<float> RUDOSteerBehaviour::ProjectToController(const JBMetaVec3D<float>& v) {
    return GetController()->ProjectVector(v);
}
