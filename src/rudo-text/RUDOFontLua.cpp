// Script face of fonts: files, readers and caches, sizes, preloading,
// kerning rebuilds, page images and BMFont descriptions.
#include <vector>

#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDOFont.h"

RUDO_LUA_FACE(RUDOFont) {
    face.Constants({
        {"EVENT_RENDER_GLYPH", RUDOFont::EVENT_RENDER_GLYPH},
        {"DEFAULT_FLAGS", RUDOFont::DEFAULT_FLAGS},
        {"FONT_AUTOLOAD_KERNING", RUDOFont::FONT_AUTOLOAD_KERNING},
    });
    face.Methods({
        {"getCache", "U", [](RUDOFont& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetCache())); }},
        {"getDefaultSize", "U", [](RUDOFont& self, RUDOLuaCall& call) { call.Return(self.mDefaultSize); }},
        {"getFilename", "U", [](RUDOFont& self, RUDOLuaCall& call) { call.Return(self.mFilename); }},
        {"getFlags", "U", [](RUDOFont& self, RUDOLuaCall& call) { call.Return(self.mFlags); }},
        {"getImage", "U",
         [](RUDOFont& self, RUDOLuaCall& call) {
             RUDOGlyphCache* cache = self.GetCache();
             RUDOImage* image = cache ? cache->GetImage() : nullptr;
             if (image) call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        {"getReader", "U", [](RUDOFont& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetReader())); }},
        {"load", "US", [](RUDOFont& self, RUDOLuaCall& call) { self.Load(call.Next<const char*>("")); }},
        {"loadFromBMFont", "US",
         [](RUDOFont& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             std::vector<RUDOTexture*> textures;
             const int last = lua_gettop(call);
             if (last >= 3 && lua_type(call, last) == LUA_TTABLE) {
                 const uint16_t n = static_cast<uint16_t>(lua_objlen(call, last));
                 textures.resize(n, nullptr);
                 for (uint16_t i = 0; i < n; ++i) {
                     lua_rawgeti(call, last, i + 1);
                     textures[i] = call.GetLuaObject<RUDOTexture>(-1, true);
                     lua_pop(call, 1);
                 }
             }
             self.LoadFromBMFont(path, textures.data(), static_cast<uint32_t>(textures.size()));
         }},
        {"preloadGlyphs", "U",
         [](RUDOFont& self, RUDOLuaCall& call) {
             const char* characters = call.Next<const char*>("");
             const float points = call.Next(0.0f), dpi = call.Next(72.0f);
             self.PreloadGlyphs(characters, points, dpi, call.Next(true));
         }},
        {"rebuildKerningTables", "U",
         [](RUDOFont& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TNUMBER) {
                 const float points = call.Next(0.0f), dpi = call.Next(72.0f);
                 self.RebuildKerning(points * dpi / 72.0f);
             } else {
                 self.RebuildKerning();
             }
         }},
        {"setCache", "U", [](RUDOFont& self, RUDOLuaCall& call) { self.SetCache(call.NextObject<RUDOGlyphCache>()); }},
        {"setDefaultSize", "U",
         [](RUDOFont& self, RUDOLuaCall& call) {
             const float points = call.Next(0.0f), dpi = call.Next(72.0f);
             self.mDefaultSize = points * dpi / 72.0f;
         }},
        {"setFilter", "U",
         [](RUDOFont& self, RUDOLuaCall& call) {
             const uint32_t min = call.Next<uint32_t>(JGL_SAMPLE_LINEAR);
             self.mMinFilter = static_cast<JGLEnum>(min);
             self.mMagFilter = static_cast<JGLEnum>(call.Next<uint32_t>(min));
         }},
        {"setFlags", "U", [](RUDOFont& self, RUDOLuaCall& call) { self.mFlags = call.Next<uint32_t>(RUDOFont::DEFAULT_FLAGS); }},
        {"setImage", "UU", [](RUDOFont& self, RUDOLuaCall& call) { self.SetImage(call.NextObject<RUDOImage>()); }},
        {"setReader", "U", [](RUDOFont& self, RUDOLuaCall& call) { self.SetReader(call.NextObject<RUDOFontReader>()); }},
        {"setShader", "U",
         [](RUDOFont& self, RUDOLuaCall& call) {
             RUDOShader* shader = call.GetShader(call.Position());
             self.SetShader(shader);
             call.Return(static_cast<RUDOLuaObject*>(shader));
         }},
    });
}
