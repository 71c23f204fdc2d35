// Behaviours that steer with another steering object's help: collision
// avoidance accelerates away from the neighbour (from its proximity) it
// would hit first; raycast obstacle avoidance heads for a point set off
// from the nearest ray hit along the hit's normal; path following seeks a
// point a fixed distance further along its path than the body's nearest
// path point. Each writes a linear acceleration only.
#pragma once

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-steer/RUDOSteerBehaviour.h"
#include "rudo-steer/RUDOSteerPath.h"
#include "rudo-steer/RUDOSteerProximity.h"
#include "rudo-steer/RUDOSteerRay.h"

class RUDOSteerBehaviourCollisionAvoidance : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourCollisionAvoidance)
    RUDOSteerBehaviourCollisionAvoidance() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;
    bool ReportNeighbor(RUDOSteerController* neighbor) override;

    RUDOLuaSharedPtr<RUDOSteerProximity> mProximity;
    // The most imminent collision of the current computation.
    float mShortestTime = 0.0f;
    RUDOSteerController* mFirstNeighbor = nullptr;  // not held; this computation only
    float mFirstMinSeparation = 0.0f;
    float mFirstDistance = 0.0f;
    RUDOSteerVec mFirstRelativePosition{0.0f, 0.0f, 0.0f};
    RUDOSteerVec mFirstRelativeVelocity{0.0f, 0.0f, 0.0f};
};

class RUDOSteerBehaviourRaycastObstacleAvoidance : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourRaycastObstacleAvoidance)
    RUDOSteerBehaviourRaycastObstacleAvoidance() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    float mDistanceFromBoundary = 0.0f;  // beyond the body's radius
    RUDOLuaSharedPtr<RUDOSteerRayCast> mRayCast;
    RUDOLuaSharedPtr<RUDOSteerRayConfiguration> mRayConfiguration;
};

class RUDOSteerBehaviourPathFollow : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourPathFollow)
    RUDOSteerBehaviourPathFollow() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    float mPathOffset = 0.0f;  // negative: look backward
    RUDOLuaSharedPtr<RUDOSteerPath> mPath;
};
