#include "rudo-joystick/RUDOJoystickFFBSensorSDL.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOJoystickFFBSensorSDL) {
    using F = RUDOJoystickFFBSensorSDL;
    face.Constants({
        /// Names the left large rumble motor; no function takes it.
        {"LEFT_LARGE", F::LEFT_LARGE},
        /// Names the left small rumble motor; no function takes it.
        {"LEFT_SMALL", F::LEFT_SMALL},
        /// Names the right large rumble motor; no function takes it.
        {"RIGHT_LARGE", F::RIGHT_LARGE},
        /// Names the right small rumble motor; no function takes it.
        {"RIGHT_SMALL", F::RIGHT_SMALL},
    });
    face.Methods({
        /// () -> supported: boolean
        /// Whether the pad has a rumble device open (the sensor is the "FFB" sensor of a joystick's input device).
        {"isSupported", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.IsSupported()); }},
        /// (large: number = 1, small: number = 1) -> done: boolean
        /// Rumbles the large and small motors at these strengths (each clamped to 0..1) until the next call; (0, 0) stops.
        {"setVibration", "UNN",
         [](F& self, RUDOLuaCall& call) {
             const float large = call.Next(1.0f);
             const float small = call.Next(1.0f);
             call.Return(self.SetVibration(large, small));
         }},
        /// () -> large: number, small: number
        /// The strengths last set, after clamping.
        {"getVibration", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.GetLarge(), self.GetSmall()); }},
    });
}
