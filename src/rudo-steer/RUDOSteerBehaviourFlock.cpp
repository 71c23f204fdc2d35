/*
 * Three neighbour searches that share one pattern: CalculateSteering sets up member state, passes
 * itself to the proximity's FindNeighbors, and ReportNeighbor gathers the neighbours into that
 * state. Separation and alignment gather straight into the caller's output, while cohesion sums
 * locations in a member and overwrites the output afterwards. A search that counts no neighbour
 * answers false.
 */
#include "rudo-steer/RUDOSteerBehaviourFlock.h"

#include <algorithm>
#include <cmath>

#include "rudo-steer/RUDOSteerController.h"
#include "rudo-steer/RUDOSteerLimiter.h"

bool RUDOSteerBehaviourSeparation::CalculateSteering(RUDOSteerOutput& out, double, double) {
    RUDOSteerController* c = GetController();
    if (!mProximity || !c) return false;
    mOwnLoc = c->GetLoc();
    mMaxAcceleration = GetLimiter()->mMaxLinearAcceleration;
    mOutput = &out;
    uint32_t count = mProximity->FindNeighbors(this);
    mOutput = nullptr;
    return count != 0;
}

bool RUDOSteerBehaviourSeparation::ReportNeighbor(RUDOSteerController* neighbor) {
    if (!mOutput) return true;
    RUDOSteerVec toAgent = mOwnLoc - neighbor->GetLoc();
    float d2 = toAgent.LengthSquared();
    // A neighbour at exactly the body's location gives no direction to push in, and would divide
    // by zero below.
    if (d2 == 0.0f) return true;
    // With a coefficient of 100, a neighbour 20 away gives 100 / 400, a quarter of the maximum;
    // one 5 away gives 4, capped to 1.
    float strength = std::min(mDecayCoefficient / d2, 1.0f) * mMaxAcceleration;
    mOutput->mLinear = mOutput->mLinear + toAgent * (strength / std::sqrt(d2));
    return true;
}

bool RUDOSteerBehaviourCohesion::CalculateSteering(RUDOSteerOutput& out, double, double) {
    RUDOSteerController* c = GetController();
    if (!mProximity || !c) return false;
    // The sum must restart here, or the previous step's locations would stay in the mean.
    mCentreOfMass = RUDOSteerVec{0.0f, 0.0f, 0.0f};
    uint32_t count = mProximity->FindNeighbors(this);
    if (count == 0) return false;
    RUDOSteerVec d = mCentreOfMass * (1.0f / static_cast<float>(count)) - c->GetLoc();
    GetLimiter()->ScaleToMaxLinearAcceleration(d);
    out.mLinear = d;
    return true;
}

bool RUDOSteerBehaviourCohesion::ReportNeighbor(RUDOSteerController* neighbor) {
    mCentreOfMass = mCentreOfMass + neighbor->GetLoc();
    return true;
}

bool RUDOSteerBehaviourAlignment::CalculateSteering(RUDOSteerOutput& out, double, double) {
    if (!mProximity || !GetController()) return false;
    mOutput = &out;
    uint32_t count = mProximity->FindNeighbors(this);
    mOutput = nullptr;
    if (count == 0) return false;
    // Scales whatever the output holds, so it must arrive zeroed for this to be a mean.
    out.mLinear = out.mLinear * (1.0f / static_cast<float>(count));
    return true;
}

bool RUDOSteerBehaviourAlignment::ReportNeighbor(RUDOSteerController* neighbor) {
    if (mOutput) mOutput->mLinear = mOutput->mLinear + neighbor->GetLinearVelocity();
    return true;
}
