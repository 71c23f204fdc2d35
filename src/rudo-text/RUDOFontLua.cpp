// Script face of fonts: files, readers and caches, sizes, preloading,
// kerning rebuilds, page images and BMFont descriptions.
#include <vector>

#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDOFont.h"

namespace {

// The page textures of the table at `index`, one per entry up to its
// length (taken as a 16-bit count); an entry that is no texture is
// reported and left null.
std::vector<RUDOTexture*> FontReadTextures(RUDOLuaCall& call, int index) {
    const uint16_t n = static_cast<uint16_t>(lua_objlen(call, index));
    std::vector<RUDOTexture*> textures(n, nullptr);
    for (uint16_t i = 0; i < n; ++i) {
        lua_rawgeti(call, index, i + 1);
        textures[i] = call.GetLuaObject<RUDOTexture>(-1, true);
        lua_pop(call, 1);
    }
    return textures;
}

}  // namespace

/// local font = RUDOFont.new()
/// font:load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")   -- an outline font file
/// -- style:setFont(font)
RUDO_LUA_FACE(RUDOFont) {
    face.Constants({
        /// A glyph is about to be drawn into the glyph cache (for fonts that draw their own glyphs).
        {"EVENT_RENDER_GLYPH", RUDOFont::EVENT_RENDER_GLYPH},
        /// The font's default flags: FONT_AUTOLOAD_KERNING.
        {"DEFAULT_FLAGS", RUDOFont::DEFAULT_FLAGS},
        /// Flag: read the font's kerning pairs as glyphs are loaded.
        {"FONT_AUTOLOAD_KERNING", RUDOFont::FONT_AUTOLOAD_KERNING},
    });
    face.Methods({
        /// () -> cache: RUDOGlyphCache or nil
        /// The glyph cache the font's glyphs are drawn into.
        {"getCache", "U",
         [](RUDOFont& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetCache())); }},
        /// () -> size: number [pixels]
        /// The size text labels use when their style gives none.
        {"getDefaultSize", "U", [](RUDOFont& self, RUDOLuaCall& call) { call.Return(self.mDefaultSize); }},
        /// () -> path: string
        /// The font file.
        {"getFilename", "U", [](RUDOFont& self, RUDOLuaCall& call) { call.Return(self.mFilename); }},
        /// () -> flags: number
        /// The font's flags.
        {"getFlags", "U", [](RUDOFont& self, RUDOLuaCall& call) { call.Return(self.mFlags); }},
        /// () -> image: RUDOImage or nothing
        /// The image the glyph cache holds the glyphs in.
        {"getImage", "U",
         [](RUDOFont& self, RUDOLuaCall& call) {
             RUDOGlyphCache* cache = self.GetCache();
             RUDOImage* image = cache ? cache->GetImage() : nullptr;
             if (image) call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        /// () -> reader: RUDOFontReader or nil
        /// The reader that turns the font file into glyphs.
        {"getReader", "U",
         [](RUDOFont& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetReader())); }},
        /// (path: string) -> nothing
        /// Loads a TrueType or OpenType font file and gives the font a FreeType reader and a dynamic glyph cache if it has none: after load a text label can draw it. A font set up by hand draws nothing without both a reader and a cache.
        {"load", "US", [](RUDOFont& self, RUDOLuaCall& call) { self.Load(call.Next<const char*>("")); }},
        /// (path: string, textures: table = none) -> nothing
        /// Loads a bitmap font (a .fnt file and its page images, or the page textures given in order).
        {"loadFromBMFont", "US*",
         [](RUDOFont& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             const int last = lua_gettop(call);
             const std::vector<RUDOTexture*> textures = last >= 3 && lua_type(call, last) == LUA_TTABLE
                                                            ? FontReadTextures(call, last)
                                                            : std::vector<RUDOTexture*>();
             self.LoadFromBMFont(path, textures.data(), static_cast<uint32_t>(textures.size()));
         }},
        /// (characters: string, points: number, dpi: number = 72, render: boolean = true) -> nothing
        /// Makes the glyphs of these characters at this size ahead of time, so that the first frame that shows them does not stall.
        {"preloadGlyphs", "U****",
         [](RUDOFont& self, RUDOLuaCall& call) {
             const char* characters = call.Next<const char*>("");
             const float points = call.Next(0.0f), dpi = call.Next(72.0f);
             self.PreloadGlyphs(characters, points, dpi, call.Next(true));
         }},
        /// (points: number = all sizes, dpi: number = 72) -> nothing
        /// Reads the kerning pairs again for one size, or for every loaded size.
        {"rebuildKerningTables", "U**",
         [](RUDOFont& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TNUMBER) {
                 const float points = call.Next(0.0f), dpi = call.Next(72.0f);
                 self.RebuildKerning(points * dpi / 72.0f);
             } else {
                 self.RebuildKerning();
             }
         }},
        /// (cache: RUDOGlyphCache = nil) -> nothing
        /// The glyph cache glyphs are drawn into: a RUDODynamicGlyphCache (made as needed) or a RUDOStaticGlyphCache (fixed image).
        {"setCache", "U*", [](RUDOFont& self, RUDOLuaCall& call) { self.SetCache(call.NextObject<RUDOGlyphCache>()); }},
        /// (points: number = 0, dpi: number = 72) -> nothing
        /// The size used when a label's style gives none, as points at a resolution (points × dpi / 72 pixels).
        {"setDefaultSize", "U**",
         [](RUDOFont& self, RUDOLuaCall& call) {
             const float points = call.Next(0.0f), dpi = call.Next(72.0f);
             self.mDefaultSize = points * dpi / 72.0f;
         }},
        /// (min: number = GL_LINEAR, mag: number = min) -> nothing
        /// How the glyph textures are sampled (RUDOTextureBase GL_NEAREST for crisp pixel fonts).
        {"setFilter", "U**",
         [](RUDOFont& self, RUDOLuaCall& call) {
             const uint32_t min = call.Next<uint32_t>(JGL_SAMPLE_LINEAR);
             self.mMinFilter = static_cast<JGLEnum>(min);
             self.mMagFilter = static_cast<JGLEnum>(call.Next<uint32_t>(min));
         }},
        /// (flags: number = DEFAULT_FLAGS) -> nothing
        /// The font's flags (FONT_AUTOLOAD_KERNING).
        {"setFlags", "U*",
         [](RUDOFont& self, RUDOLuaCall& call) { self.mFlags = call.Next<uint32_t>(RUDOFont::DEFAULT_FLAGS); }},
        /// (image: RUDOImage) -> nothing
        /// Uses a ready image of glyphs (with a static glyph cache).
        {"setImage", "UU", [](RUDOFont& self, RUDOLuaCall& call) { self.SetImage(call.NextObject<RUDOImage>()); }},
        /// (reader: RUDOFontReader = nil) -> nothing
        /// The reader that makes glyphs from the font file (RUDOFreeTypeFontReader or RUDOBitmapFontReader); without one the font draws nothing.
        {"setReader", "U*",
         [](RUDOFont& self, RUDOLuaCall& call) { self.SetReader(call.NextObject<RUDOFontReader>()); }},
        /// (shader: RUDOShader or number = nil) -> shader: RUDOShader or nil
        /// The shader the font's text is drawn with (a RUDOShader or a RUDOShaderMgr constant).
        {"setShader", "U*",
         [](RUDOFont& self, RUDOLuaCall& call) {
             RUDOShader* shader = call.GetShader(call.Position());
             self.SetShader(shader);
             call.Return(static_cast<RUDOLuaObject*>(shader));
         }},
    });
}
