// The behaviours that turn the steered body (degrees throughout):
// reach orientation turns it to a target orientation, slowing inside a
// deceleration radius and holding still inside a tolerance; face turns it
// toward a transform; wander heads for a point on a circle ahead of the
// body that drifts at random each step, or, with facing on, accelerates
// straight ahead while turning toward that point.
//
// A time to target of 0 or less (before the first "setup") counts as one
// step.
#pragma once

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOTransformBase.h"
#include "rudo-steer/RUDOSteerBehaviour.h"

class RUDOSteerBehaviourReachOrientation : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourReachOrientation)
    RUDOSteerBehaviourReachOrientation() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    float mTargetOrientation = 0.0f;
    float mAlignmentTolerance = 0.0f;
    float mTimeToTarget = 0.0f;
    float mDecelerationRadius = 0.0f;
};

class RUDOSteerBehaviourFace : public RUDOSteerBehaviourReachOrientation {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourFace)
    RUDOSteerBehaviourFace() { JB_RTTI_INIT(RUDOSteerBehaviourReachOrientation); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    RUDOLuaSharedPtr<RUDOTransformBase> mTarget;
};

class RUDOSteerBehaviourWander : public RUDOSteerBehaviourReachOrientation {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourWander)
    RUDOSteerBehaviourWander() { JB_RTTI_INIT(RUDOSteerBehaviourReachOrientation); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    float mWanderOrientation = 0.0f;
    float mWanderOffset = 1.0f;
    float mWanderRadius = 1.0f;
    float mWanderRate = 1.0f;
    bool mFaceEnabled = false;
};

// The direction of `d` in the plane, in degrees (-180 .. 180).
float RUDOSteerHeadingOf(const RUDOSteerVec& d);
