#include "rudo-audio/RUDOFMODStudioSystemObject.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOFMODStudioSystemObject) {
    face.Methods({
        // Asks nothing of the layer: an unloaded or released object still answers true.
        {"isValid", "U",
         [](RUDOFMODStudioSystemObject& self, RUDOLuaCall& call) { call.Return(self.mHandle != nullptr); }},
    });
}
