#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOPointerSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOPointerSensor) {
    face.Methods({
        {"getLoc", "U", [](RUDOPointerSensor& self, RUDOLuaCall& call) { call.Return(self.mX, self.mY); }},
        {"setCallback", "U",
         [](RUDOPointerSensor& self, RUDOLuaCall& call) {
             RUDOInputSetCallback(self.mCallback, call, call.Position());
         }},
    });
}
