// Script faces of the plugin base ("getSize") and of the callback plugin,
// which adds nothing of its own.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticlePlugin.h"

RUDO_LUA_FACE(RUDOParticlePlugin) {
    face.Methods({
        /// () -> registers: number
        /// How many particle registers the plugin uses: give reserveParticles at least this many, or the plugin does
        /// not run.
        {"getSize", "U",
         [](RUDOParticlePlugin& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mSize)); }},
    });
}

RUDO_LUA_FACE(RUDOParticleCallbackPlugin) {}
