// A heading source. The desktop has none: its records come only from
// recordings played back into a slot that holds one; the heading stays
// until the next record. Script face: RUDOCompassSensorLua.cpp.
#pragma once

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOCompassSensor : public RUDOSensor {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOCompassSensor)
    RUDOCompassSensor() { JB_RTTI_INIT(RUDOSensor); }

    // Payload: f32 heading.
    void ParseEvent(JBStream& stream) override;

    float mHeading = 0;
    RUDOLuaStrongRef mCallback;
};
