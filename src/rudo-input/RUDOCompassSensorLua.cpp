#include "rudo-input/RUDOCompassSensor.h"
#include "rudo-input/RUDOInputCall.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOCompassSensor) {
    face.Methods({
        {"getHeading", "U", [](RUDOCompassSensor& self, RUDOLuaCall& call) { call.Return(self.mHeading); }},
        {"setCallback", "U*",
         [](RUDOCompassSensor& self, RUDOLuaCall& call) {
             RUDOInputSetCallback(self.mCallback, call, call.Position());
         }},
    });
}
