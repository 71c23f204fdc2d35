/*
 * Holds vectors and rates, passed by reference, to the limiter's maximums. Accelerations are cut
 * at once, but excess speed is braked off by at most the maximum acceleration per step, so a fast
 * body slows without a jump.
 */
#include "rudo-steer/RUDOSteerLimiter.h"

#include <algorithm>

void RUDOSteerLimiter::ScaleToMaxLinearAcceleration(JBMetaVec3D<float>& v) const {
    float length = v.Length();
    // Shorter vectors are lengthened too; zero has no direction and stays zero.
    if (length > 0.0f) v = v * (mMaxLinearAcceleration / length);
}

void RUDOSteerLimiter::ClampLinearAcceleration(JBMetaVec3D<float>& v) const {
    float length = v.Length();
    if (length > mMaxLinearAcceleration) v = v * (1.0f / length) * mMaxLinearAcceleration;
}

void RUDOSteerLimiter::ClampAngularAcceleration(float& value) const {
    if (value > 0.0f) {
        if (value > mMaxAngularAcceleration) value = mMaxAngularAcceleration;
    } else if (value < -mMaxAngularAcceleration) {
        value = -mMaxAngularAcceleration;
    }
}

void RUDOSteerLimiter::LimitLinearSpeed(JBMetaVec3D<float>& velocity, float step) const {
    float length = velocity.Length();
    if (!(length > mMaxLinearSpeed)) return;
    // With maximum speed 100, acceleration 10 and step 0.5, 130 drops to 125, while 102 stops at
    // 100.
    float speed = std::max(mMaxLinearSpeed, length - step * mMaxLinearAcceleration);
    velocity = velocity * (1.0f / length) * speed;
}

void RUDOSteerLimiter::LimitAngularSpeed(float& w, float step) const {
    if (w > 0.0f) {
        if (w > mMaxAngularSpeed) w = std::max(mMaxAngularSpeed, w - step * mMaxAngularAcceleration);
    } else if (-w > mMaxAngularSpeed) {
        w = -std::max(mMaxAngularSpeed, -w - step * mMaxAngularAcceleration);
    }
}
