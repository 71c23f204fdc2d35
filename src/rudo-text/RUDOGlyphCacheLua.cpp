// Script faces of the glyph caches: both are factories; only the dynamic
// cache has methods (colour format and padding of its pages).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDODynamicGlyphCache.h"

RUDO_LUA_FACE(RUDOStaticGlyphCache) {}

RUDO_LUA_FACE(RUDODynamicGlyphCache) {
    face.Methods({
        {"setColorFormat", "UN",
         [](RUDODynamicGlyphCache& self, RUDOLuaCall& call) { self.mColorFormat = call.Next<uint32_t>(2); }},
        {"setPadding", "U****",
         [](RUDODynamicGlyphCache& self, RUDOLuaCall& call) {
             const int at = call.Position();
             bool four = true;
             for (int i = 0; i < 4; ++i) four = four && lua_type(call, at + i) == LUA_TNUMBER;
             if (four) {
                 const float xMin = call.Next(0.0f), yMin = call.Next(0.0f), xMax = call.Next(0.0f),
                             yMax = call.Next(0.0f);
                 self.SetPadding(xMin, yMin, xMax, yMax);
             } else {
                 const float w = call.Next(0.0f), h = call.Next(w);
                 self.SetPadding(-w / 2, -h / 2, w / 2, h / 2);
             }
         }},
    });
}
