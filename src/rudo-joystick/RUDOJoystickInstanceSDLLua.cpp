#include "rudo-joystick/RUDOJoystickInstanceSDL.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOJoystickInstanceSDL) {
    using J = RUDOJoystickInstanceSDL;
    face.Methods({
        {"getButtonCount", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetButtonCount()); }},
        {"getAxeCount", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetAxisCount()); }},
        {"getHatCount", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetHatCount()); }},
        {"getName", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetName()); }},
        {"getGUID", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetGUID()); }},
        {"hasFFB", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.HasFFB()); }},
        {"getInputDevice", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOInputDevice* device = self.GetInputDevice()) call.Return(static_cast<RUDOLuaObject*>(device));
         }},
    });
}
