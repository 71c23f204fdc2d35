// The joystick manager's script face: class functions of the singleton.
#include <SDL2/SDL_joystick.h>

#include "rudo-input/RUDOInputCall.h"
#include "rudo-joystick/RUDOJoystickManagerSDL.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOJoystickManagerSDL) {
    using M = RUDOJoystickManagerSDL;
    face.Methods({
        {"getJoystickCount", "", [](M&, RUDOLuaCall& call) { call.Return(SDL_NumJoysticks()); }},
        // Reads its index and gives nothing: devices are reached through the
        // instances ("getInputDevice") or the input manager.
        {"getJoystickInputDevice", "", [](M&, RUDOLuaCall& call) { call.Next(0.0); }},
        {"setJoystickDeviceCallback", "",
         [](M& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mDeviceCallback, call, call.Position()); }},
    });
}
