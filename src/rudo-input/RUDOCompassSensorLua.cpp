#include "rudo-input/RUDOCompassSensor.h"
#include "rudo-input/RUDOInputCall.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOCompassSensor) {
    face.Methods({
        /// () -> heading: number
        /// The last heading read (0 before any; the desktop host has no such source, only played-back recordings fill it).
        {"getHeading", "U", [](RUDOCompassSensor& self, RUDOLuaCall& call) { call.Return(self.mHeading); }},
        /// (callback: function or nil) -> nothing
        /// Called as callback(heading) for each record; nil removes it.
        {"setCallback", "U*",
         [](RUDOCompassSensor& self, RUDOLuaCall& call) {
             RUDOInputSetCallback(self.mCallback, call, call.Position());
         }},
    });
}
