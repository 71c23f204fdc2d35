#include "rudo-audio/RUDOFMODStudioSystemObject.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOFMODStudioSystemObject) {
    face.Methods({
        // Asks nothing of the layer: an unloaded or released object still answers true.
        /// () -> valid: boolean
        /// Whether the object was handed out by a studio system (true) or made by `new` (false); it asks nothing of the sound layer, so an unloaded bank or released object still answers true.
        {"isValid", "U",
         [](RUDOFMODStudioSystemObject& self, RUDOLuaCall& call) { call.Return(self.mHandle != nullptr); }},
    });
}
