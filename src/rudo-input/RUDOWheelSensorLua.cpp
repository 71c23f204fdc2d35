#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOWheelSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOWheelSensor) {
    face.Methods({
        {"getValue", "U", [](RUDOWheelSensor& self, RUDOLuaCall& call) { call.Return(self.mValue); }},
        {"getDelta", "U", [](RUDOWheelSensor& self, RUDOLuaCall& call) { call.Return(self.mDelta); }},
        {"setCallback", "U*",
         [](RUDOWheelSensor& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mCallback, call, call.Position()); }},
    });
}
