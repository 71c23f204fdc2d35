// The flocking behaviours, each over the neighbours its proximity reports
// afresh every step: separation pushes away from every neighbour with a
// strength falling off with the squared distance, cohesion accelerates at
// full rate toward the neighbours' centre, alignment outputs the mean of
// their velocities (as an acceleration, unlimited).
#pragma once

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-steer/RUDOSteerBehaviour.h"
#include "rudo-steer/RUDOSteerProximity.h"

class RUDOSteerBehaviourSeparation : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourSeparation)
    RUDOSteerBehaviourSeparation() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;
    bool ReportNeighbor(RUDOSteerController* neighbor) override;

    RUDOLuaSharedPtr<RUDOSteerProximity> mProximity;
    // Within this squared distance a neighbour repels at full acceleration.
    float mDecayCoefficient = 1.0f;
    RUDOSteerOutput* mOutput = nullptr;  // during the search only
    // Read once per search: the body's location and the largest acceleration.
    RUDOSteerVec mOwnLoc{0.0f, 0.0f, 0.0f};
    float mMaxAcceleration = 0.0f;
};

class RUDOSteerBehaviourCohesion : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourCohesion)
    RUDOSteerBehaviourCohesion() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;
    bool ReportNeighbor(RUDOSteerController* neighbor) override;

    RUDOLuaSharedPtr<RUDOSteerProximity> mProximity;
    RUDOSteerVec mCentreOfMass{0.0f, 0.0f, 0.0f};  // the running sum of one search
};

class RUDOSteerBehaviourAlignment : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourAlignment)
    RUDOSteerBehaviourAlignment() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;
    bool ReportNeighbor(RUDOSteerController* neighbor) override;

    RUDOLuaSharedPtr<RUDOSteerProximity> mProximity;
    RUDOSteerOutput* mOutput = nullptr;  // during the search only
};
