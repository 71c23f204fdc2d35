#include "rudo-input/RUDOButtonSensor.h"
#include "rudo-input/RUDOInputCall.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOButtonSensor) {
    using B = RUDOButtonSensor;
    face.Methods({
        {"down", "U", [](B& self, RUDOLuaCall& call) { call.Return((self.mState & B::WENT_DOWN) != 0); }},
        {"isDown", "U", [](B& self, RUDOLuaCall& call) { call.Return((self.mState & B::IS_DOWN) != 0); }},
        {"isUp", "U", [](B& self, RUDOLuaCall& call) { call.Return((self.mState & B::IS_DOWN) == 0); }},
        {"up", "U", [](B& self, RUDOLuaCall& call) { call.Return((self.mState & B::WENT_UP) != 0); }},
        {"setCallback", "U",
         [](B& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mCallback, call, call.Position()); }},
    });
}
