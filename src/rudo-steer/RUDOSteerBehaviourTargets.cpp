/*
 * Turns a target's location or velocity into a linear acceleration for the steered body, leaving
 * the angular part alone. Without a controller or a target, a behaviour answers false before
 * touching the output. Seek, flee, pursue and evade need only a direction, which FullAlongSteer
 * stretches to the full acceleration; arrive and match velocity work out the acceleration from a
 * velocity difference and pass it through the limiter's clamp instead.
 */
#include "rudo-steer/RUDOSteerBehaviourTargets.h"

#include "rudo-steer/RUDOSteerLimiter.h"

namespace {

// The target's world location in the controller's plane.
RUDOSteerVec TargetLocSteer(RUDOSteerBehaviour& self, RUDOTransformBase* target) {
    return self.ProjectToController(target->GetWorldLoc());
}

// Full acceleration along `d` into the output's linear part.
bool FullAlongSteer(RUDOSteerBehaviour& self, RUDOSteerOutput& out, RUDOSteerVec d) {
    // Scales the by-value copy, so only the direction of the caller's vector matters, not its
    // length.
    self.GetLimiter()->ScaleToMaxLinearAcceleration(d);
    out.mLinear = d;
    return true;
}

// How long to look ahead: the maximum, or less when the body would cover
// the distance sooner at its own speed.
float PredictionTimeSteer(float maxTime, const RUDOSteerVec& toTarget, const RUDOSteerVec& velocity) {
    float t = maxTime;
    float speed2 = velocity.LengthSquared();
    // A body at rest would divide by zero here; it keeps the maximum time.
    if (speed2 > 0.0f) {
        float q = toTarget.LengthSquared() / speed2;
        // Compares squares so that the root is taken only when it is needed. At distance 50 and
        // speed 100, q is 0.25; a maximum of 1 is then cut to 0.5.
        if (t * t > q) t = std::sqrt(q);
    }
    return t;
}

}  // namespace

bool RUDOSteerBehaviourSeek::CalculateSteering(RUDOSteerOutput& out, double, double) {
    RUDOSteerController* c = GetController();
    if (!mTarget || !c) return false;
    return FullAlongSteer(*this, out, TargetLocSteer(*this, mTarget.Get()) - c->GetLoc());
}

bool RUDOSteerBehaviourFlee::CalculateSteering(RUDOSteerOutput& out, double, double) {
    RUDOSteerController* c = GetController();
    if (!mTarget || !c) return false;
    return FullAlongSteer(*this, out, c->GetLoc() - TargetLocSteer(*this, mTarget.Get()));
}

bool RUDOSteerBehaviourArrive::CalculateSteering(RUDOSteerOutput& out, double, double step) {
    RUDOSteerController* c = GetController();
    if (!mTarget || !c) return false;
    RUDOSteerLimiter* limiter = GetLimiter();
    RUDOSteerVec toTarget = TargetLocSteer(*this, mTarget.Get()) - c->GetLoc();
    float distance = toTarget.Length();
    RUDOSteerVec velocity = c->GetLinearVelocity();
    RUDOSteerVec a;
    // The separate zero test matters for a negative tolerance, where the other branch would divide
    // by a distance of 0.
    if (distance <= mArrivalTolerance || distance == 0.0f) {
        // Arrived: the acceleration that stops the body within this step.
        float f = static_cast<float>(1.0 / step);
        a = (RUDOSteerVec{0.0f, 0.0f, 0.0f} - velocity) * f;
    } else {
        float speed = limiter->mMaxLinearSpeed;
        float r = distance - mArrivalTolerance;
        // The slowdown is measured from the edge of the tolerance, not from the target, so the
        // speed runs down to 0 where the arrived branch takes over. With tolerance 5, radius 20
        // and distance 15, r is 10 and the speed is halved.
        if (r <= mDecelerationRadius) speed = speed * (r / mDecelerationRadius);
        // Dividing by the distance makes toTarget a unit direction, so the desired velocity has
        // exactly the chosen speed.
        RUDOSteerVec desired = toTarget * (speed / distance);
        float f = static_cast<float>((1.0f / RUDOSteerTimeToTarget(mTimeToTarget, step)) / step);
        a = (desired - velocity) * f;
    }
    limiter->ClampLinearAcceleration(a);
    out.mLinear = a;
    return true;
}

bool RUDOSteerBehaviourPursue::CalculateSteering(RUDOSteerOutput& out, double, double) {
    RUDOSteerController* c = GetController();
    if (!c || (!mTargetController && !mTargetTransform)) return false;
    // The target controller wins when both kinds are set. Its location is used as it is, while a
    // transform's is first projected to the controller's plane.
    RUDOSteerVec target =
        mTargetController ? mTargetController->GetLoc() : TargetLocSteer(*this, mTargetTransform.Get());
    RUDOSteerVec own = c->GetLoc();
    RUDOSteerVec velocity = c->GetLinearVelocity();
    float t = PredictionTimeSteer(mMaxPredictionTime, target - own, velocity);
    return FullAlongSteer(*this, out, target + velocity * t - own);
}

bool RUDOSteerBehaviourEvade::CalculateSteering(RUDOSteerOutput& out, double, double) {
    RUDOSteerController* c = GetController();
    if (!mTarget || !c) return false;
    RUDOSteerVec target = mTarget->GetLoc();
    RUDOSteerVec own = c->GetLoc();
    RUDOSteerVec velocity = c->GetLinearVelocity();
    float t = PredictionTimeSteer(mMaxPredictionTime, target - own, velocity);
    // The reverse of pursue's direction: from the predicted point towards the body.
    return FullAlongSteer(*this, out, own - (target + velocity * t));
}

bool RUDOSteerBehaviourMatchVelocity::CalculateSteering(RUDOSteerOutput& out, double, double step) {
    RUDOSteerController* c = GetController();
    if (!mTarget || !c) return false;
    // Spreads the velocity difference over the time to target: a difference of 10 with a time of
    // 0.5 asks for 20. Equal velocities give a zero acceleration, still answered with true.
    RUDOSteerVec a =
        (mTarget->GetLinearVelocity() - c->GetLinearVelocity()) * (1.0f / RUDOSteerTimeToTarget(mTimeToTarget, step));
    GetLimiter()->ClampLinearAcceleration(a);
    out.mLinear = a;
    return true;
}
