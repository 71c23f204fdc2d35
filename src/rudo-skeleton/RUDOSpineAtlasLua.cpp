// Script face of the script-built atlas.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-skeleton/RUDOSpineAtlas.h"

RUDO_LUA_FACE(RUDOSpineAtlas) {
    using T = RUDOSpineAtlas;
    face.Methods({
        {"addRegion", "USU",
         [](T& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             RUDOTexture* texture = call.NextObject<RUDOTexture>();
             if (!texture) return;
             float v[8];
             for (float& f : v) f = call.Next(0.0f);
             const int index = call.Next(-1);
             const bool rotate = call.Next(false);
             const float pw = call.Next(-1.0f), ph = call.Next(-1.0f);
             self.AddRegion(name, texture, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], index, rotate, pw, ph);
             call.Return(true);
         }},
    });
}
