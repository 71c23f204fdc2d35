#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOJoystickSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOJoystickSensor) {
    face.Methods({
        {"getVector", "U", [](RUDOJoystickSensor& self, RUDOLuaCall& call) { call.Return(self.mX, self.mY); }},
        {"setCallback", "U*",
         [](RUDOJoystickSensor& self, RUDOLuaCall& call) {
             RUDOInputSetCallback(self.mCallback, call, call.Position());
         }},
    });
}
