// A location source: three f64 coordinates and three f32 values beside
// them. The desktop has none: its records come only from recordings played
// back into a slot that holds one. Scripts get the six values interleaved
// (c1, c2, e1, c3, e2, e3). Script face: RUDOLocationSensorLua.cpp.
#pragma once

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOLocationSensor : public RUDOSensor {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOLocationSensor)
    RUDOLocationSensor() { JB_RTTI_INIT(RUDOSensor); }

    // Payload: f64 c1, f64 c2, f64 c3, f32 e1, f32 e2, f32 e3.
    void ParseEvent(JBStream& stream) override;

    double mC1 = 0, mC2 = 0, mC3 = 0;
    float mE1 = 0, mE2 = 0, mE3 = 0;
    RUDOLuaStrongRef mCallback;
};
