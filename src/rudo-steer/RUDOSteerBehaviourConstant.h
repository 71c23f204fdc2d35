// Behaviours steered from outside. The constant behaviour turns the
// quantities a script switched on (a linear and an angular acceleration,
// velocity or speed) into accelerations each step, within the limiter's
// maxima: an acceleration is passed on, a velocity or a speed is aimed at
// within one step. The script behaviour calls a Lua function each step
// and outputs the accelerations that the function (or an earlier step)
// stored in it, unlimited.
#pragma once

#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-steer/RUDOSteerBehaviour.h"

class RUDOSteerBehaviourConstant : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourConstant)
    RUDOSteerBehaviourConstant() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    enum : uint32_t {
        MODE_LINEAR_VELOCITY = 1u << 0,
        MODE_LINEAR_ACCELERATION = 1u << 1,
        MODE_LINEAR_SPEED = 1u << 2,
        MODE_ANGULAR_VELOCITY = 1u << 3,
        MODE_ANGULAR_ACCELERATION = 1u << 4,
        MODE_ANGULAR_SPEED = 1u << 5,
    };

    RUDOSteerVec mLinearVelocity{0.0f, 0.0f, 0.0f};
    RUDOSteerVec mLinearAcceleration{0.0f, 0.0f, 0.0f};
    float mLinearSpeed = 0.0f;
    float mAngularVelocity = 0.0f;
    float mAngularAcceleration = 0.0f;
    float mAngularSpeed = 0.0f;
    uint32_t mModes = 0;  // MODE_ bits: the quantities that take part
};

class RUDOSteerBehaviourScript : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourScript)
    RUDOSteerBehaviourScript() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    // function(behaviour, controller, total, step); false from it: no
    // steering this step. An error is logged and counts as success.
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    RUDOLuaOwnedRef mFunction;
    RUDOSteerVec mLinearAcceleration{0.0f, 0.0f, 0.0f};
    float mAngularAcceleration = 0.0f;
};
