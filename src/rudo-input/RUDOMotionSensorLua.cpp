#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOMotionSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOMotionSensor) {
    face.Methods({
        /// () -> x, y, z: number
        /// The last motion level read (zeros before any; the desktop host has no such source, only played-back recordings fill it).
        {"getLevel", "U", [](RUDOMotionSensor& self, RUDOLuaCall& call) { call.Return(self.mX, self.mY, self.mZ); }},
        /// (callback: function or nil) -> nothing
        /// Called as callback(x, y, z) for each record; nil removes it.
        {"setCallback", "U*",
         [](RUDOMotionSensor& self, RUDOLuaCall& call) {
             RUDOInputSetCallback(self.mCallback, call, call.Position());
         }},
    });
}
