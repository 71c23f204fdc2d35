// A mouse wheel or a joystick axis: the running sum of every record's value
// since creation, and the value of the last record of the current update.
// Joystick axes send positions, not differences, so for them the sum is
// not a position. Script face: RUDOWheelSensorLua.cpp.
#pragma once

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOWheelSensor : public RUDOSensor {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOWheelSensor)
    RUDOWheelSensor() { JB_RTTI_INIT(RUDOSensor); }

    static bool EnqueueWheelEvent(uint8_t deviceID, uint8_t sensorID, float value);

    // The sum survives pauses: Reset keeps the default.
    void ParseEvent(JBStream& stream) override;
    void ClearState() override { mDelta = 0; }

    float mValue = 0;
    float mDelta = 0;
    RUDOLuaStrongRef mCallback;
};
