#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOLocationSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOLocationSensor) {
    using L = RUDOLocationSensor;
    face.Methods({
        /// () -> c1, c2, e1, c3, e2, e3: number
        /// The last location read, in this order (zeros before any; the desktop host has no such source, only played-back recordings fill it).
        {"getLocation", "U",
         [](L& self, RUDOLuaCall& call) { call.Return(self.mC1, self.mC2, self.mE1, self.mC3, self.mE2, self.mE3); }},
        /// (callback: function or nil) -> nothing
        /// Called as callback(c1, c2, e1, c3, e2, e3) for each record; nil removes it.
        {"setCallback", "U*",
         [](L& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mCallback, call, call.Position()); }},
    });
}
