// A two-axis stick: the x and y of its last record. Nothing on the desktop
// writes its records; it is parsed from recordings played back into a slot
// that holds one. Script face: RUDOJoystickSensorLua.cpp.
#pragma once

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOJoystickSensor : public RUDOSensor {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOJoystickSensor)
    RUDOJoystickSensor() { JB_RTTI_INIT(RUDOSensor); }

    // Payload: f32 x, f32 y.
    void ParseEvent(JBStream& stream) override;

    float mX = 0;
    float mY = 0;
    RUDOLuaStrongRef mCallback;
};
