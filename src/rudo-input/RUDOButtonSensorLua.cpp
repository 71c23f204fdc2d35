#include "rudo-input/RUDOButtonSensor.h"
#include "rudo-input/RUDOInputCall.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local button = RUDOInputMgr.device.mouseLeft
/// local clicked = button:down()   -- went down this step
/// local held = button:isDown()
RUDO_LUA_FACE(RUDOButtonSensor) {
    using B = RUDOButtonSensor;
    face.Methods({
        /// () -> pressed: boolean
        /// Whether the button went down this step.
        {"down", "U", [](B& self, RUDOLuaCall& call) { call.Return((self.mState & B::WENT_DOWN) != 0); }},
        /// () -> down: boolean
        /// Whether the button is held down now.
        {"isDown", "U", [](B& self, RUDOLuaCall& call) { call.Return((self.mState & B::IS_DOWN) != 0); }},
        /// () -> up: boolean
        /// Whether the button is up now.
        {"isUp", "U", [](B& self, RUDOLuaCall& call) { call.Return((self.mState & B::IS_DOWN) == 0); }},
        /// () -> released: boolean
        /// Whether the button was released this step.
        {"up", "U", [](B& self, RUDOLuaCall& call) { call.Return((self.mState & B::WENT_UP) != 0); }},
        /// (callback: function = nil) -> nothing
        /// Calls callback(down) on every press and release.
        {"setCallback", "U*",
         [](B& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mCallback, call, call.Position()); }},
    });
}
