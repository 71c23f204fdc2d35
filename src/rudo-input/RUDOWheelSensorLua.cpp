#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOWheelSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local wheel = RUDOInputMgr.device.mouseWheel
/// local delta = wheel:getDelta()   -- this update's movement, 0 without one
RUDO_LUA_FACE(RUDOWheelSensor) {
    face.Methods({
        /// () -> value: number
        /// The sum of every wheel movement so far (it survives pauses).
        {"getValue", "U", [](RUDOWheelSensor& self, RUDOLuaCall& call) { call.Return(self.mValue); }},
        /// () -> delta: number
        /// The movement read in this update (the last record's, when several came); 0 in an update without one.
        {"getDelta", "U", [](RUDOWheelSensor& self, RUDOLuaCall& call) { call.Return(self.mDelta); }},
        /// (callback: function or nil) -> nothing
        /// Called as callback(delta) for each wheel record as it is read; nil removes it.
        {"setCallback", "U*",
         [](RUDOWheelSensor& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mCallback, call, call.Position()); }},
    });
}
