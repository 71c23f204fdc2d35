/*
 * Turns what a proximity, a ray cast or a path finds into a linear acceleration: each behaviour
 * builds a vector between the body and a point, passes it through the limiter and writes it out.
 * Collision avoidance works in two parts that share its fields: CalculateSteering resets them and
 * hands itself to the proximity, whose reports reach ReportNeighbor, then steers from the
 * candidate left there.
 */
#include "rudo-steer/RUDOSteerBehaviourAvoid.h"

#include <cfloat>
#include <cmath>

#include "rudo-steer/RUDOSteerController.h"
#include "rudo-steer/RUDOSteerLimiter.h"

bool RUDOSteerBehaviourCollisionAvoidance::CalculateSteering(RUDOSteerOutput& out, double, double) {
    RUDOSteerController* c = GetController();
    if (!mProximity || !c) return false;
    mShortestTime = FLT_MAX;
    mFirstNeighbor = nullptr;
    mFirstMinSeparation = 0.0f;
    mFirstDistance = 0.0f;
    uint32_t count = mProximity->FindNeighbors(this);
    RUDOSteerController* first = mFirstNeighbor;
    // Cleared at once, so the unretained pointer does not outlast this call.
    mFirstNeighbor = nullptr;
    if (count == 0 || !first) return false;
    RUDOSteerVec relative;
    // An exact head-on course predicts an offset of zero, which gives no direction to flee, so the
    // present offset serves there and for bodies already overlapping.
    if (mFirstMinSeparation <= 0.0f || mFirstDistance < c->GetRadius() + first->GetRadius())
        relative = first->GetLoc() - c->GetLoc();
    else
        relative = mFirstRelativePosition + mFirstRelativeVelocity * mShortestTime;
    RUDOSteerVec away = RUDOSteerVec{0.0f, 0.0f, 0.0f} - relative;
    GetLimiter()->ScaleToMaxLinearAcceleration(away);
    out.mLinear = away;
    return true;
}

bool RUDOSteerBehaviourCollisionAvoidance::ReportNeighbor(RUDOSteerController* neighbor) {
    RUDOSteerController* c = GetController();
    RUDOSteerVec p = neighbor->GetLoc() - c->GetLoc();
    RUDOSteerVec v = neighbor->GetLinearVelocity() - c->GetLinearVelocity();
    float s = v.LengthSquared();
    if (s == 0.0f) return true;
    // Time of closest approach: p = (10, 0, 0) and v = (-2, 0, 0) give 20 / 4 = 5 seconds.
    float t = ((-p.x * v.x + -p.y * v.y) + -p.z * v.z) / s;
    // Zero or less means the two are not closing in; on equal times the neighbour accepted first
    // stays.
    if (t <= 0.0f || t >= mShortestTime) return true;
    float distance = p.Length();
    float minSeparation = distance - std::sqrt(s) * t;
    if (minSeparation > c->GetRadius() + neighbor->GetRadius()) return true;
    mShortestTime = t;
    mFirstMinSeparation = minSeparation;
    mFirstDistance = distance;
    mFirstNeighbor = neighbor;
    mFirstRelativePosition = p;
    mFirstRelativeVelocity = v;
    return true;
}

bool RUDOSteerBehaviourRaycastObstacleAvoidance::CalculateSteering(RUDOSteerOutput& out, double, double) {
    RUDOSteerController* c = GetController();
    if (!mRayCast || !mRayConfiguration || !c) return false;
    RUDOSteerVec own = c->GetLoc();
    RUDOSteerRayConfiguration* rays = mRayConfiguration.Get();
    if (!rays->UpdateRays(c) || rays->mRays.empty()) return false;
    float best = FLT_MAX;
    RUDOSteerRayCollision nearest;
    for (const RUDOSteerRay& ray : rays->mRays) {
        RUDOSteerRayCollision hit;
        if (!mRayCast->FindCollision(hit, c, ray)) continue;
        float d = (own - hit.mPoint).LengthSquared();
        // Squared distances order the hits just as well; without a hit, best stays FLT_MAX.
        if (d < best) {
            best = d;
            nearest = hit;
        }
    }
    if (best == FLT_MAX) return false;
    RUDOSteerVec target = nearest.mPoint + nearest.mNormal * (c->GetRadius() + mDistanceFromBoundary);
    RUDOSteerVec d = target - own;
    GetLimiter()->ScaleToMaxLinearAcceleration(d);
    out.mLinear = d;
    return true;
}

bool RUDOSteerBehaviourPathFollow::CalculateSteering(RUDOSteerOutput& out, double, double) {
    RUDOSteerController* c = GetController();
    if (!mPath || !c) return false;
    RUDOSteerVec own = c->GetLoc();
    float distance = 0.0f;
    // Sets distance to the nearest point's place along the path; at 30, an offset of 20 aims at
    // 50.
    mPath->FindNearestPoint(own, distance);
    RUDOSteerVec d = mPath->FindPointOnPath(distance + mPathOffset) - own;
    GetLimiter()->ScaleToMaxLinearAcceleration(d);
    out.mLinear = d;
    return true;
}
