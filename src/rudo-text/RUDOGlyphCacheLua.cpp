// Script faces of the glyph caches: both are factories; only the dynamic
// cache has methods (colour format and padding of its pages).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDODynamicGlyphCache.h"

/// local cache = RUDOStaticGlyphCache.new()
/// local font = RUDOFont.new()
/// font:setCache(cache)   -- glyphs from a ready image: font:setImage(image)
RUDO_LUA_FACE(RUDOStaticGlyphCache) {}

/// local cache = RUDODynamicGlyphCache.new()
/// cache:setPadding(2)    -- pixels around each glyph, room for an outline
/// local font = RUDOFont.new()
/// font:setCache(cache)   -- before font:load(path), which otherwise makes one
RUDO_LUA_FACE(RUDODynamicGlyphCache) {
    face.Methods({
        /// (format: number = COLOR_FMT_A_8) -> nothing
        /// The colour format (RUDOImage's COLOR_FMT_*) of the cache pages made from now on: A_8 for plain glyphs, RGBA_8888 for coloured ones.
        {"setColorFormat", "UN",
         [](RUDODynamicGlyphCache& self, RUDOLuaCall& call) { self.mColorFormat = call.Next<uint32_t>(2); }},
        /// (xMin: number [pixels], yMin: number, xMax: number, yMax: number) -> nothing, or (width: number = 0, height: number = width) -> nothing
        /// Room left around each glyph in the cache pages (for outlines or glows drawn later); the two-number form pads by half on each side.
        {"setPadding", "U****",
         [](RUDODynamicGlyphCache& self, RUDOLuaCall& call) {
             if (call.CheckParams(call.Position(), "NNNN", false)) {
                 const float xMin = call.Next(0.0f), yMin = call.Next(0.0f), xMax = call.Next(0.0f);
                 self.SetPadding(xMin, yMin, xMax, call.Next(0.0f));
                 return;
             }
             const float w = call.Next(0.0f), h = call.Next(w);
             self.SetPaddingSize(w, h);
         }},
    });
}
