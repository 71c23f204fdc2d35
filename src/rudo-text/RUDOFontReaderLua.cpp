// Script faces of the font readers: the operations every reader has (flags
// returned are true on failure), the FreeType reader's switches, pen and
// stroke, and the bitmap reader's page loading.
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDOBitmapFontReader.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"

RUDO_LUA_FACE(RUDOFontReader) {
    face.Methods({
        /// () -> failed: boolean
        /// Closes the font file (unless setKeepOpen holds it open); answers true on failure, as every reader flag does.
        {"close", "U", [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.Close() != 0); }},
        /// () -> height, ascent: number [pixels] or nothing
        /// The line height and the ascent (baseline to top) at the selected size; nothing without a face or size selected.
        {"getFaceMetrics", "U",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             RUDOGlyphSet set;
             if (self.GetFaceMetrics(set) == 0) call.Return(set.mHeight, set.mAscent);
         }},
        /// () -> width, height, advanceX, bearingX, bearingY: number [pixels] or nothing
        /// The selected glyph's ink size, how far the pen moves after it, and where its ink starts from the pen (bearingY up from the baseline); nothing without a selected glyph.
        {"getGlyphMetrics", "U",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             RUDOGlyph g;
             if (self.GetGlyphMetrics(g) == 0) call.Return(g.mWidth, g.mHeight, g.mAdvanceX, g.mBearingX, g.mBearingY);
         }},
        /// (code: integer) -> x, y: number [pixels] or nothing
        /// The kerning between the selected glyph and the glyph of this character code (Unicode); nothing when the pair has none.
        {"getKernVec", "UN",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             RUDOKernVec v;
             if (self.GetKernVec(call.Next<uint32_t>(0xFFFFFFFF), v) == 0) call.Return(v.mX, v.mY);
         }},
        /// () -> kerning: boolean
        /// Whether the open font has kerning pairs.
        {"hasKerning", "U", [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.HasKerning()); }},
        /// (path: string) -> failed: boolean
        /// Opens a font file (TrueType, OpenType); true when it failed (reported). A reader held open by setKeepOpen keeps its face whatever the path.
        {"open", "US", [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.Open(call.Next<const char*>("")) != 0); }},
        /// (image: RUDOImage, x: number [pixels] = 0, y: number [pixels] = 0) -> failed: boolean
        /// Draws the selected glyph into a true-colour image with its pen (baseline origin) at (x, y), y running down; true on failure, also without an image.
        {"renderGlyph", "UU**",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             RUDOImage* image = call.NextObject<RUDOImage>();
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             call.Return(!image || self.RenderGlyph(*image, x, y) != 0);
         }},
        /// (size: number [pixels] = 0) -> failed: boolean
        /// Selects the size glyphs are read and drawn at (points at 72 dpi, so one point is one pixel); true on failure (no face open, or for a bitmap reader no page of that size).
        {"selectFace", "U*",
         [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.SelectFace(call.Next(0.0f)) != 0); }},
        /// (code: integer) -> failed: boolean
        /// Selects the glyph of a character code (Unicode) for the metrics and drawing calls; true when the font has none.
        {"selectGlyph", "UN",
         [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.SelectGlyph(call.Next<uint32_t>(0xFFFFFFFF)) != 0); }},
        /// (equation: number = BLEND_EQ_NONE, source: number = BLEND_FACTOR_ZERO, destination: number = BLEND_FACTOR_ZERO) -> nothing
        /// How drawn glyphs mix with the image's pixels (RUDOImage's BLEND_* constants; the default replaces them).
        {"setBlendMode", "U***",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             const int32_t eq = call.Next<int32_t>(JBColorBlendFunc::EQ_NONE);
             const int32_t src = call.Next<int32_t>(JBColorBlendFunc::FACTOR_ZERO);
             const int32_t dst = call.Next<int32_t>(JBColorBlendFunc::FACTOR_ZERO);
             self.mBlendMode.Init(src, dst, eq);
         }},
    });
}

/// local reader = RUDOFreeTypeFontReader.new()
/// reader:open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
/// reader:selectFace(32)                -- 32-pixel glyphs
/// reader:selectGlyph(string.byte("A"))
/// local width, height, advance = reader:getGlyphMetrics()   -- pixels
RUDO_LUA_FACE(RUDOFreeTypeFontReader) {
    face.Constants({
        /// Stroke line cap: flat at the end point.
        {"STROKER_CAP_STYLE_BUTT", RUDOFreeTypeFontReader::STROKER_CAP_STYLE_BUTT},
        /// Stroke line cap: a half circle.
        {"STROKER_CAP_STYLE_ROUND", RUDOFreeTypeFontReader::STROKER_CAP_STYLE_ROUND},
        /// Stroke line cap: a half square past the end point.
        {"STROKER_CAP_STYLE_SQUARE", RUDOFreeTypeFontReader::STROKER_CAP_STYLE_SQUARE},
        /// Stroke corner join: rounded.
        {"STROKER_JOIN_STYLE_ROUND", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_ROUND},
        /// Stroke corner join: cut off.
        {"STROKER_JOIN_STYLE_BEVEL", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_BEVEL},
        /// Stroke corner join: pointed, cut at the miter limit (the same value as STROKER_JOIN_STYLE_MITER).
        {"STROKER_JOIN_STYLE_MITER_VARIABLE", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_MITER_VARIABLE},
        /// Stroke corner join: pointed, cut at the miter limit.
        {"STROKER_JOIN_STYLE_MITER", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_MITER},
        /// Stroke corner join: pointed, cut square at the miter limit.
        {"STROKER_JOIN_STYLE_MITER_FIXED", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_MITER_FIXED},
    });
    face.Methods({
        /// (enable: boolean = false) -> nothing
        /// Whether glyphs are drawn with smooth edges (on until switched off; the default argument switches it off).
        {"enableAntiAliasing", "U*",
         [](RUDOFreeTypeFontReader& self, RUDOLuaCall& call) { self.mAntiAliasing = call.Next(false); }},
        /// (keep: boolean = true) -> nothing
        /// Keeps the font file open across close and open calls, so a font read often need not reopen it.
        {"setKeepOpen", "U*",
         [](RUDOFreeTypeFontReader& self, RUDOLuaCall& call) { self.mKeepOpen = call.Next(true); }},
        /// (r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// The colour glyphs are drawn in.
        {"setPenColor", "U****",
         [](RUDOFreeTypeFontReader& self, RUDOLuaCall& call) { self.mPenColor = call.NextColor(1, 1, 1, 1); }},
        /// (image: RUDOImage, x: number [pixels] = 0, y: number = 0, width: number [pixels] = 0, cap: number = STROKER_CAP_STYLE_SQUARE, join: number = STROKER_JOIN_STYLE_MITER, miterLimit: number = width * 100) -> failed: boolean
        /// Draws the outline of the selected glyph, `width` wide, into the image with its pen at (x, y), for outlined text; true on failure, also without an image.
        {"strokeGlyph", "U*******",
         [](RUDOFreeTypeFontReader& self, RUDOLuaCall& call) {
             RUDOImage* image = call.NextObject<RUDOImage>();
             const float x = call.Next(0.0f), y = call.Next(0.0f), width = call.Next(0.0f);
             const uint32_t cap = call.Next<uint32_t>(2), join = call.Next<uint32_t>(2);
             const float miter = call.Next(width * 100);
             call.Return(!image || self.StrokeGlyph(*image, x, y, width, cap, join, miter) != 0);
         }},
    });
    face.Functions({
        /// (name: string) -> nothing
        /// Does nothing (kept so scripts that call it run).
        {"extractSystemFont", "S", [](RUDOLuaCall&) {}},
    });
}

/// local reader = RUDOBitmapFontReader.new()
/// -- reader:loadPage("digits.png", "0123456789", 16)   -- cells marked in the key colour, 16 pixels tall
/// local font = RUDOFont.new()
/// font:setReader(reader)
RUDO_LUA_FACE(RUDOBitmapFontReader) {
    face.Methods({
        /// (imagePath: string, characters: string, points: number = 0, dpi: number = 72) -> nothing
        /// Loads one size of a bitmap font from an image whose cells are marked in a key colour (pixel (0, 0) the background key, a marker in column 0 for each baseline row), giving the cells the characters of the string (UTF-8) in reading order.
        {"loadPage", "USSN*",
         [](RUDOBitmapFontReader& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             const char* characters = call.Next<const char*>("");
             const float points = call.Next(0.0f), dpi = call.Next(72.0f);
             self.LoadPage(path, characters, points * dpi / 72.0f);
         }},
    });
}
