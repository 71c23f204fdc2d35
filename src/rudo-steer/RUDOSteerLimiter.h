// RUDOSteerLimiter: the largest linear and angular speeds and accelerations
// of a steered body, and the clamps that behaviours and controllers apply
// with them. Several controllers may share one.
#pragma once

#include "jb-math/JBMetaVec3D.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOSteerLimiter : public RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerLimiter)
    RUDOSteerLimiter() { JB_RTTI_INIT(RUDOLuaObject); }

    // The vector's direction at full acceleration (a zero vector stays zero).
    void ScaleToMaxLinearAcceleration(JBMetaVec3D<float>& v) const;
    // Shortened to the largest acceleration when longer.
    void ClampLinearAcceleration(JBMetaVec3D<float>& v) const;
    void ClampAngularAcceleration(float& value) const;
    // A body faster than allowed slows down at most at the largest
    // acceleration over `step` seconds, never below the largest speed.
    void LimitLinearSpeed(JBMetaVec3D<float>& velocity, float step) const;
    void LimitAngularSpeed(float& velocity, float step) const;

    float mMaxLinearSpeed = 100.0f;         // world units / s
    float mMaxAngularSpeed = 100.0f;        // degrees / s
    float mMaxLinearAcceleration = 10.0f;   // world units / s²
    float mMaxAngularAcceleration = 10.0f;  // degrees / s²
};
