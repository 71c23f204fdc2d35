// The behaviours that steer toward or away from one target: seek, flee and
// arrive (a transform's world location), pursue and evade (a position
// predicted a little ahead), match velocity (another controller's
// velocity). Each writes a linear acceleration only; each answers false
// while it has no target.
//
// Pursue and evade extrapolate the target along the steered body's own
// velocity, not the target's. A time to target of 0 or less (arrive and
// match velocity before their first "setup") counts as one step.
#pragma once

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOTransformBase.h"
#include "rudo-steer/RUDOSteerBehaviour.h"
#include "rudo-steer/RUDOSteerController.h"

class RUDOSteerBehaviourSeek : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourSeek)
    RUDOSteerBehaviourSeek() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    RUDOLuaSharedPtr<RUDOTransformBase> mTarget;
};

class RUDOSteerBehaviourFlee : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourFlee)
    RUDOSteerBehaviourFlee() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    RUDOLuaSharedPtr<RUDOTransformBase> mTarget;
};

class RUDOSteerBehaviourArrive : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourArrive)
    RUDOSteerBehaviourArrive() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    RUDOLuaSharedPtr<RUDOTransformBase> mTarget;
    float mArrivalTolerance = 10.0f;
    float mDecelerationRadius = 100.0f;
    float mTimeToTarget = 1.0f;
};

class RUDOSteerBehaviourPursue : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourPursue)
    RUDOSteerBehaviourPursue() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    RUDOLuaSharedPtr<RUDOSteerController> mTargetController;  // rules when both are set
    RUDOLuaSharedPtr<RUDOTransformBase> mTargetTransform;
    float mMaxPredictionTime = 0.5f;
};

class RUDOSteerBehaviourEvade : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourEvade)
    RUDOSteerBehaviourEvade() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    RUDOLuaSharedPtr<RUDOSteerController> mTarget;
    float mMaxPredictionTime = 0.5f;
};

class RUDOSteerBehaviourMatchVelocity : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourMatchVelocity)
    RUDOSteerBehaviourMatchVelocity() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    RUDOLuaSharedPtr<RUDOSteerController> mTarget;
    float mTimeToTarget = 1.0f;
};
