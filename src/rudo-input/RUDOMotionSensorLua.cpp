#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOMotionSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOMotionSensor) {
    face.Methods({
        {"getLevel", "U", [](RUDOMotionSensor& self, RUDOLuaCall& call) { call.Return(self.mX, self.mY, self.mZ); }},
        {"setCallback", "U*",
         [](RUDOMotionSensor& self, RUDOLuaCall& call) {
             RUDOInputSetCallback(self.mCallback, call, call.Position());
         }},
    });
}
