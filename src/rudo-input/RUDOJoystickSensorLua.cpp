#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOJoystickSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOJoystickSensor) {
    face.Methods({
        /// () -> x, y: number
        /// The stick's last position read (zeros before any; nothing on the desktop fills this sensor but played-back recordings; game pads come through RUDOJoystickManagerSDL).
        {"getVector", "U", [](RUDOJoystickSensor& self, RUDOLuaCall& call) { call.Return(self.mX, self.mY); }},
        /// (callback: function or nil) -> nothing
        /// Called as callback(x, y) for each record; nil removes it.
        {"setCallback", "U*",
         [](RUDOJoystickSensor& self, RUDOLuaCall& call) {
             RUDOInputSetCallback(self.mCallback, call, call.Position());
         }},
    });
}
