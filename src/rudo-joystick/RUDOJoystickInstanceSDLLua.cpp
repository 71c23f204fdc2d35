#include "rudo-joystick/RUDOJoystickInstanceSDL.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOJoystickInstanceSDL) {
    using J = RUDOJoystickInstanceSDL;
    face.Methods({
        /// () -> count: number
        /// How many buttons the pad has (keys 0 up of its "buttons" keyboard sensor).
        {"getButtonCount", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetButtonCount()); }},
        /// () -> count: number
        /// How many axes the pad has (its wheel sensors "a0", "a1", ..., each from -1 to 1).
        {"getAxeCount", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetAxisCount()); }},
        /// () -> count: number
        /// How many hats the pad has (keyboard sensors "h0", ...: keys 0 up, 1 right, 2 down, 3 left).
        {"getHatCount", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetHatCount()); }},
        /// () -> name: string
        /// The pad's name as the system reports it.
        {"getName", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetName()); }},
        /// () -> guid: string
        /// The pad model's identifier, the same on every plug-in (to keep a player's button mapping).
        {"getGUID", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.GetGUID()); }},
        /// () -> rumble: boolean
        /// Whether the pad can rumble (through its "FFB" sensor).
        {"hasFFB", "U", [](J& self, RUDOLuaCall& call) { call.Return(self.HasFFB()); }},
        /// () -> device: RUDOInputDevice or nothing
        /// The input device that carries the pad's sensors; nothing once the pad is removed.
        {"getInputDevice", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOInputDevice* device = self.GetInputDevice()) call.Return(static_cast<RUDOLuaObject*>(device));
         }},
    });
}
