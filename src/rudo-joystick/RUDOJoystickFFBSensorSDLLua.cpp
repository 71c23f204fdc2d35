#include "rudo-joystick/RUDOJoystickFFBSensorSDL.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOJoystickFFBSensorSDL) {
    using F = RUDOJoystickFFBSensorSDL;
    face.Constants({{"LEFT_LARGE", F::LEFT_LARGE},
                    {"LEFT_SMALL", F::LEFT_SMALL},
                    {"RIGHT_LARGE", F::RIGHT_LARGE},
                    {"RIGHT_SMALL", F::RIGHT_SMALL}});
    face.Methods({
        {"isSupported", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.IsSupported()); }},
        {"setVibration", "UNN",
         [](F& self, RUDOLuaCall& call) {
             const float large = call.Next(1.0f);
             const float small = call.Next(1.0f);
             call.Return(self.SetVibration(large, small));
         }},
        {"getVibration", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.GetLarge(), self.GetSmall()); }},
    });
}
