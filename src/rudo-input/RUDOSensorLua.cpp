// The row every sensor class's interface opens with.
#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOSensor) {
    face.Methods({
        /// () -> seconds: number
        /// When the sensor's last event arrived.
        {"getTimestamp", "U", [](RUDOSensor& self, RUDOLuaCall& call) { call.Return(self.mTimestamp); }},
    });
}
