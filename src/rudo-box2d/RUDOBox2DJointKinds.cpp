/*
 * Hands Box2D the springs and length bounds of the joint classes that have them. Each ApplySpring
 * goes through one template that works out stiffness and damping afresh from the bodies, and a
 * detached joint is left alone.
 */
#include "rudo-box2d/RUDOBox2DJointKinds.h"

namespace {

template <class B2>
void SetSpringBox2D(B2* joint, float frequency, float ratio, bool angular) {
    if (!joint) return;
    float stiffness, damping;
    RUDOBox2DSpring(joint, frequency, ratio, angular, stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

}  // namespace

void RUDOBox2DDistanceJoint::ApplySpring() { SetSpringBox2D(GetB2(), mFrequency, mDampingRatio, false); }

void RUDOBox2DDistanceJoint::ApplyBounds() {
    b2DistanceJoint* joint = GetB2();
    if (!joint) return;
    ApplySpring();
    if (mFrequency > 0.0f) {
        joint->SetMaxLength(b2_maxFloat);
        joint->SetMinLength(0.0f);
    } else {
        // Box2D clamps the minimum to the maximum: widen first.
        float length = joint->GetLength();
        // Growing from 2 to 5 with the maximum still 2 would cut the new minimum back to 2.
        joint->SetMaxLength(b2_maxFloat);
        joint->SetMinLength(length);
        joint->SetMaxLength(length);
    }
}

void RUDOBox2DDistanceJoint::SetLength(float metres) {
    if (b2DistanceJoint* joint = GetB2()) {
        joint->SetLength(metres);
        ApplyBounds();
    }
}

void RUDOBox2DMouseJoint::ApplySpring() { SetSpringBox2D(GetB2(), mFrequency, mDampingRatio, false); }

void RUDOBox2DRopeJoint::SetMaxLength(float metres) {
    if (b2DistanceJoint* joint = GetB2()) {
        joint->SetLength(metres);
        joint->SetMaxLength(metres);
    }
}

int RUDOBox2DRopeJoint::GetLimitState() const {
    b2DistanceJoint* joint = GetB2();
    // With a maximum of 5, a length of 5.1 gives LIMIT_AT_UPPER, but exactly 5 gives
    // LIMIT_INACTIVE, as does a detached joint.
    return joint && joint->GetCurrentLength() - joint->GetMaxLength() > 0.0f ? LIMIT_AT_UPPER : LIMIT_INACTIVE;
}

// Angular, unlike the other springs here: sized by the bodies' rotational inertia, not their mass.
void RUDOBox2DWeldJoint::ApplySpring() { SetSpringBox2D(GetB2(), mFrequency, mDampingRatio, true); }

void RUDOBox2DWheelJoint::ApplySpring() { SetSpringBox2D(GetB2(), mFrequency, mDampingRatio, false); }
