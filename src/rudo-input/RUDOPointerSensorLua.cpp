#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOPointerSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local pointer = RUDOInputMgr.device.pointer
/// local x, y = pointer:getLoc()   -- window pixels, y down
RUDO_LUA_FACE(RUDOPointerSensor) {
    face.Methods({
        /// () -> x, y: number [window pixels]
        /// Where the pointer is on the window (y down); turn it into world units with a layer's wndToWorld.
        {"getLoc", "U", [](RUDOPointerSensor& self, RUDOLuaCall& call) { call.Return(self.mX, self.mY); }},
        /// (callback: function = nil) -> nothing
        /// Calls callback(x, y) whenever the pointer moves.
        {"setCallback", "U*",
         [](RUDOPointerSensor& self, RUDOLuaCall& call) {
             RUDOInputSetCallback(self.mCallback, call, call.Position());
         }},
    });
}
