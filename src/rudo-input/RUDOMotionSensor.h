// A motion-level source (x, y, z). The desktop has none: its records come
// only from recordings played back into a slot that holds one; the level
// stays until the next record. Script face: RUDOMotionSensorLua.cpp.
#pragma once

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOMotionSensor : public RUDOSensor {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOMotionSensor)
    RUDOMotionSensor() { JB_RTTI_INIT(RUDOSensor); }

    // Payload: f32 x, f32 y, f32 z.
    void ParseEvent(JBStream& stream) override;

    float mX = 0, mY = 0, mZ = 0;
    RUDOLuaStrongRef mCallback;
};
