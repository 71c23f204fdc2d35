// RUDOSteerBehaviour: one node of a steering tree. Once per step the
// controller asks its root, and each group its children, for the
// acceleration the steered body should get (CalculateSteering); groups
// combine their children's answers (RUDOSteerBehaviourGroup.h).
//
// Behaviours are nodes that declare no attributes and do nothing in their
// node update. A behaviour sits in at most one group; the group and the
// behaviour hold each other while it does.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaVec3D.h"
#include "rudo-sim/RUDONode.h"

using RUDOSteerVec = JBMetaVec3D<float>;

class RUDOSteerBehaviourGroup;
class RUDOSteerController;
class RUDOSteerLimiter;

// What a behaviour asks for: a linear acceleration (world units / s²) and
// an angular one (degrees / s² about z). Callers zero it before each call.
struct RUDOSteerOutput {
    JBMetaVec3D<float> mLinear{0.0f, 0.0f, 0.0f};
    float mAngular = 0.0f;

    void Zero() {
        mLinear = JBMetaVec3D<float>{0.0f, 0.0f, 0.0f};
        mAngular = 0.0f;
    }
    float Length() const { return std::sqrt(mLinear.LengthSquared() + mAngular * mAngular); }
};

// The time to target a computation uses (arrive, match velocity, the
// turning behaviours): one step when it is not positive, which is what it
// is until a "setup" gives one.
inline float RUDOSteerTimeToTarget(float timeToTarget, double step) {
    return timeToTarget > 0.0f ? timeToTarget : static_cast<float>(step);
}

class RUDOSteerBehaviour : public RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviour)
    RUDOSteerBehaviour() { JB_RTTI_INIT(RUDONode); }

    // --- virtual operations, in slot order ------------------------------------------------
    // Writes a steering into `out` and answers true, or answers false when
    // there is none this step. `total` is the controller's time so far and
    // `step` this step's length (never 0), both in seconds.
    virtual bool CalculateSteering(RUDOSteerOutput& out, double total, double step) { return false; }
    // The controller whose tree this behaviour is in (through its parents).
    virtual RUDOSteerController* GetController();
    // A proximity's report of one neighbour while this behaviour computes;
    // true to hear of more.
    virtual bool ReportNeighbor(RUDOSteerController* neighbor) { return false; }

    // The limiter of the controller (which must exist: only behaviours of a
    // controller's tree are ever asked).
    RUDOSteerLimiter* GetLimiter();
    JBMetaVec3D<float> ProjectToController(const JBMetaVec3D<float>& v);

    RUDOSteerBehaviourGroup* mParent = nullptr;  // not held here (the retains are mutual)
    float mWeight = 1.0f;
    bool mEnabled = true;
};
