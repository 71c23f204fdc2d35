// Stand-in for the touch sensor until the touch subsystem is built: it
// writes touch records and reads their payload, so the queue and recordings
// stay in step; it keeps no touch state.
#pragma once

#include <cstdint>

#include "rudo-input/RUDOSensor.h"

class RUDOTouchSensor : public RUDOSensor {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOTouchSensor)
    RUDOTouchSensor() { JB_RTTI_INIT(RUDOSensor); }

    // Payload: u32 kind (0 down, 2 lifted), u32 touch id, f32 x, f32 y,
    // f32 device clock.
    static bool EnqueueTouchEvent(uint8_t deviceID, uint8_t sensorID, uint32_t touchID, bool down, float x, float y);

    void ParseEvent(JBStream& stream) override;
};
