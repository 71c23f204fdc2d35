/*
 * Produces accelerations from values that scripts set. The constant behaviour picks at most one
 * linear and one angular quantity by its mode bits, clamps each through the limiter and answers
 * true even with no bit set, leaving the output as it came. The script behaviour first runs its
 * Lua function, if it has one, and copies the stored accelerations out afterwards, so values set
 * during the call count in the same step.
 */
#include "rudo-steer/RUDOSteerBehaviourConstant.h"

#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-steer/RUDOSteerController.h"
#include "rudo-steer/RUDOSteerLimiter.h"

bool RUDOSteerBehaviourConstant::CalculateSteering(RUDOSteerOutput& out, double, double step) {
    RUDOSteerController* c = GetController();
    if (!c) return false;
    RUDOSteerLimiter* limiter = GetLimiter();
    bool linear = true;
    // With several bits set, acceleration wins over velocity and velocity over speed.
    if (mModes & MODE_LINEAR_ACCELERATION) {
        out.mLinear = mLinearAcceleration;
    } else if (mModes & MODE_LINEAR_VELOCITY) {
        out.mLinear = (mLinearVelocity - c->GetLinearVelocity()) * static_cast<float>(1.0 / step);
    } else if (mModes & MODE_LINEAR_SPEED) {
        RUDOSteerVec v = c->GetLinearVelocity();
        float s = v.Length();
        out.mLinear = RUDOSteerVec{0.0f, 0.0f, 0.0f};
        // A body at rest has no direction to speed up in, and s is a divisor below, so the result
        // stays zero.
        if (s != 0.0f) {
            float k = static_cast<float>((mLinearSpeed - s) / step);
            // The unit direction of motion times k (0 when the speed is reached).
            out.mLinear = v * (k / s);
        }
    } else {
        linear = false;
    }
    if (linear) limiter->ClampLinearAcceleration(out.mLinear);

    bool angular = true;
    // Speed mode takes its sign from w, zero counting as positive: w = -30, speed 45 and step 0.5
    // give (-45 + 30) / 0.5 = -30.
    float w = c->GetAngularVelocity();
    if (mModes & MODE_ANGULAR_ACCELERATION)
        out.mAngular = mAngularAcceleration;
    else if (mModes & MODE_ANGULAR_VELOCITY)
        out.mAngular = static_cast<float>((mAngularVelocity - w) / step);
    else if (mModes & MODE_ANGULAR_SPEED)
        out.mAngular = static_cast<float>(((w >= 0.0f ? mAngularSpeed : -mAngularSpeed) - w) / step);
    else
        angular = false;
    if (angular) limiter->ClampAngularAcceleration(out.mAngular);
    return true;
}

bool RUDOSteerBehaviourScript::CalculateSteering(RUDOSteerOutput& out, double total, double step) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!mFunction.IsEmpty() && runtime) {
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        if (mFunction.PushRef(state)) {
            RUDOSteerController* controller = GetController();
            PushLuaUserdata(state);
            if (controller)
                controller->PushLuaUserdata(state);
            else
                lua_pushnil(state);
            state.Push(total);
            state.Push(step);
            state.DebugCall(4, 1);
            // The default of true lets a function that returns nothing still steer.
            if (!state.GetValue<bool>(-1, true)) return false;
        }
    }
    out.mLinear = mLinearAcceleration;
    out.mAngular = mAngularAcceleration;
    return true;
}
