// The joystick manager's script face: class functions of the singleton.
#include <SDL2/SDL_joystick.h>

#include "rudo-input/RUDOInputCall.h"
#include "rudo-joystick/RUDOJoystickManagerSDL.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local pads = {}
/// RUDOJoystickManagerSDL.setJoystickDeviceCallback(function(what, pad)
///     if what == "add" then pads[#pads + 1] = pad:getInputDevice() end   -- its buttons, a0.., h0.. and FFB sensors
/// end)
RUDO_LUA_FACE(RUDOJoystickManagerSDL) {
    using M = RUDOJoystickManagerSDL;
    face.Methods({
        /// () -> count: number
        /// How many joysticks and pads are plugged in now.
        {"getJoystickCount", "", [](M&, RUDOLuaCall& call) { call.Return(SDL_NumJoysticks()); }},
        /// (index: number = 0) -> nothing
        /// Answers nothing: reach a pad's input device through the device callback's instance (getInputDevice) or RUDOInputMgr.
        {"getJoystickInputDevice", "", [](M&, RUDOLuaCall& call) { call.Next(0.0); }},
        /// (callback: function or nil) -> nothing
        /// Called as callback("add", instance) when a pad is plugged in (and "remove" when it goes); the instance's getInputDevice gives its buttons, h0.., a0.. and FFB sensors. nil removes it.
        {"setJoystickDeviceCallback", "",
         [](M& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mDeviceCallback, call, call.Position()); }},
    });
}
