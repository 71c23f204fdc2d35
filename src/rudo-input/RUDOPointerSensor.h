// A pointer position (or the relative motion of one pump): the x and y of
// the last record, kept until the next. Script face: RUDOPointerSensorLua.cpp.
#pragma once

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOPointerSensor : public RUDOSensor {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOPointerSensor)
    RUDOPointerSensor() { JB_RTTI_INIT(RUDOSensor); }

    static bool EnqueuePointerEvent(uint8_t deviceID, uint8_t sensorID, float x, float y);

    void ParseEvent(JBStream& stream) override;

    float mX = 0;
    float mY = 0;
    RUDOLuaStrongRef mCallback;
};
