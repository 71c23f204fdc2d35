// Script faces of the plugin base ("getSize") and of the callback plugin,
// which adds nothing of its own.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticlePlugin.h"

RUDO_LUA_FACE(RUDOParticlePlugin) {
    face.Methods({
        {"getSize", "U",
         [](RUDOParticlePlugin& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mSize)); }},
    });
}

RUDO_LUA_FACE(RUDOParticleCallbackPlugin) {}
