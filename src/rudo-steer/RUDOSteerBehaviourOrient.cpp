/*
 * Turns a heading error in degrees into a limited angular acceleration, and for wander also
 * produces a linear one. The error is handled in one place, the reach orientation's
 * CalculateSteering: face, and wander when facing is on, first overwrite the inherited
 * mTargetOrientation and then call it on themselves. They therefore share its tolerance,
 * deceleration radius and time to target.
 */
#include "rudo-steer/RUDOSteerBehaviourOrient.h"

#include <cmath>
#include <cstdlib>

#include "jb-math/JBFloat.h"
#include "rudo-steer/RUDOSteerController.h"
#include "rudo-steer/RUDOSteerLimiter.h"

namespace {

constexpr double kDegToRadSteer = 0.017453292519943295;

}  // namespace

float RUDOSteerHeadingOf(const RUDOSteerVec& d) {
    return static_cast<float>(static_cast<double>(std::atan2(d.y, d.x)) * 57.29577951308232);
}

bool RUDOSteerBehaviourReachOrientation::CalculateSteering(RUDOSteerOutput& out, double, double step) {
    RUDOSteerController* c = GetController();
    if (!c) return false;
    RUDOSteerLimiter* limiter = GetLimiter();
    float e = mTargetOrientation - c->GetRot();
    // Wraps the error to the shorter way round: target 10 from rotation 350 gives -340, which
    // becomes 20; target 350 from 10 gives 340, then -20 below.
    e = e - std::floor(e / 360.0f) * 360.0f;
    if (e > 180.0f) e = e - 360.0f;
    float a = std::fabs(e);
    float desired = 0.0f;
    // Within the tolerance the desired speed stays 0, so the result brakes any turn still going
    // on. The test for a above 0 guards the division by a.
    if (!(mAlignmentTolerance >= a) && a > 0.0f) {
        desired = limiter->mMaxAngularSpeed;
        if (mDecelerationRadius >= a) desired = desired * (a / mDecelerationRadius);
        // e / a is only the sign. With a radius of 30, an error of -15 asks for half the maximum
        // speed, turning negative.
        desired = desired * (e / a);
    }
    float perTarget = (desired - c->GetAngularVelocity()) / RUDOSteerTimeToTarget(mTimeToTarget, step);
    float angular = static_cast<float>(perTarget / step);
    limiter->ClampAngularAcceleration(angular);
    out.mAngular = angular;
    return true;
}

bool RUDOSteerBehaviourFace::CalculateSteering(RUDOSteerOutput& out, double total, double step) {
    RUDOSteerController* c = GetController();
    if (!mTarget || !c) return false;
    RUDOSteerVec d = ProjectToController(mTarget->GetWorldLoc()) - c->GetLoc();
    // On top of the target there is no heading to face, so the output is left alone.
    if (d.LengthSquared() == 0.0f) return false;
    mTargetOrientation = RUDOSteerHeadingOf(d);
    return RUDOSteerBehaviourReachOrientation::CalculateSteering(out, total, step);
}

bool RUDOSteerBehaviourWander::CalculateSteering(RUDOSteerOutput& out, double total, double step) {
    RUDOSteerController* c = GetController();
    if (!c) return false;
    float r = mWanderRate;
    // A rate of 15 draws a change between -15 and 15. The changes add up from step to step, so the
    // point drifts along the circle instead of jumping about.
    float change = -r;
    // Fifteen bits of the C generator, whatever its own range.
    if (r != -r) change = static_cast<float>((std::rand() % 32768) / 32767.0) * (r - (-r)) + (-r);
    mWanderOrientation = mWanderOrientation + change;

    float rotation = c->GetRot();
    float h = static_cast<float>(rotation * kDegToRadSteer);
    RUDOSteerVec heading{JBFloat::Cos(h), JBFloat::Sin(h), 0.0f};
    RUDOSteerVec centre = c->GetLoc() + heading * mWanderOffset;
    // The wander angle is relative to the body's rotation, so the circle's point turns with the
    // body.
    float b = static_cast<float>((rotation + mWanderOrientation) * kDegToRadSteer);
    RUDOSteerVec point = centre + RUDOSteerVec{JBFloat::Cos(b), JBFloat::Sin(b), 0.0f} * mWanderRadius;

    RUDOSteerVec linear;
    if (mFaceEnabled) {
        RUDOSteerVec d = point - c->GetLoc();
        if (d.LengthSquared() > 0.0f) {
            mTargetOrientation = RUDOSteerHeadingOf(d);
            // Fills only the angular part; the linear part is set below even when this call is
            // skipped.
            RUDOSteerBehaviourReachOrientation::CalculateSteering(out, total, step);
        }
        linear = heading;
    } else {
        linear = point - c->GetLoc();
    }
    GetLimiter()->ScaleToMaxLinearAcceleration(linear);
    out.mLinear = linear;
    return true;
}
