#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOLocationSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOLocationSensor) {
    using L = RUDOLocationSensor;
    face.Methods({
        {"getLocation", "U",
         [](L& self, RUDOLuaCall& call) { call.Return(self.mC1, self.mC2, self.mE1, self.mC3, self.mE2, self.mE3); }},
        {"setCallback", "U*",
         [](L& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mCallback, call, call.Position()); }},
    });
}
