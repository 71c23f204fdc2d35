// A mouse or joystick button: is down, and the marks went down / went up of
// the current update. Every record counts, repeats included.
// Script face: RUDOButtonSensorLua.cpp.
#pragma once

#include <cstdint>

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOButtonSensor : public RUDOSensor {
public:
    enum : uint32_t { IS_DOWN = 1, WENT_DOWN = 2, WENT_UP = 4 };

    RUDO_LUA_ENGINE_CLASS(RUDOButtonSensor)
    RUDOButtonSensor() { JB_RTTI_INIT(RUDOSensor); }

    static bool EnqueueButtonEvent(uint8_t deviceID, uint8_t sensorID, bool down);

    void Reset() override { mState = 0; }
    void ParseEvent(JBStream& stream) override;
    void ClearState() override { mState &= ~(WENT_DOWN | WENT_UP); }

    uint32_t mState = 0;
    RUDOLuaStrongRef mCallback;
};
