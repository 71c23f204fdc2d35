// Script faces of the font readers: the operations every reader has (flags
// returned are true on failure), the FreeType reader's switches, pen and
// stroke, and the bitmap reader's page loading.
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDOBitmapFontReader.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"

RUDO_LUA_FACE(RUDOFontReader) {
    face.Methods({
        {"close", "U", [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.Close() != 0); }},
        {"getFaceMetrics", "U",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             RUDOGlyphSet set;
             if (self.GetFaceMetrics(set) == 0) call.Return(set.mHeight, set.mAscent);
         }},
        {"getGlyphMetrics", "U",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             RUDOGlyph g;
             if (self.GetGlyphMetrics(g) == 0) call.Return(g.mWidth, g.mHeight, g.mAdvanceX, g.mBearingX, g.mBearingY);
         }},
        {"getKernVec", "UN",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             RUDOKernVec v;
             if (self.GetKernVec(call.Next<uint32_t>(0xFFFFFFFF), v) == 0) call.Return(v.mX, v.mY);
         }},
        {"hasKerning", "U", [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.HasKerning()); }},
        {"open", "US", [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.Open(call.Next<const char*>("")) != 0); }},
        {"renderGlyph", "UU**",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             RUDOImage* image = call.NextObject<RUDOImage>();
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             call.Return(!image || self.RenderGlyph(*image, x, y) != 0);
         }},
        {"selectFace", "U*",
         [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.SelectFace(call.Next(0.0f)) != 0); }},
        {"selectGlyph", "UN",
         [](RUDOFontReader& self, RUDOLuaCall& call) { call.Return(self.SelectGlyph(call.Next<uint32_t>(0xFFFFFFFF)) != 0); }},
        {"setBlendMode", "U***",
         [](RUDOFontReader& self, RUDOLuaCall& call) {
             const int32_t eq = call.Next<int32_t>(JBColorBlendFunc::EQ_NONE);
             const int32_t src = call.Next<int32_t>(JBColorBlendFunc::FACTOR_ZERO);
             const int32_t dst = call.Next<int32_t>(JBColorBlendFunc::FACTOR_ZERO);
             self.mBlendMode.Init(src, dst, eq);
         }},
    });
}

RUDO_LUA_FACE(RUDOFreeTypeFontReader) {
    face.Constants({
        {"STROKER_CAP_STYLE_BUTT", RUDOFreeTypeFontReader::STROKER_CAP_STYLE_BUTT},
        {"STROKER_CAP_STYLE_ROUND", RUDOFreeTypeFontReader::STROKER_CAP_STYLE_ROUND},
        {"STROKER_CAP_STYLE_SQUARE", RUDOFreeTypeFontReader::STROKER_CAP_STYLE_SQUARE},
        {"STROKER_JOIN_STYLE_ROUND", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_ROUND},
        {"STROKER_JOIN_STYLE_BEVEL", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_BEVEL},
        {"STROKER_JOIN_STYLE_MITER_VARIABLE", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_MITER_VARIABLE},
        {"STROKER_JOIN_STYLE_MITER", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_MITER},
        {"STROKER_JOIN_STYLE_MITER_FIXED", RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_MITER_FIXED},
    });
    face.Methods({
        {"enableAntiAliasing", "U*",
         [](RUDOFreeTypeFontReader& self, RUDOLuaCall& call) { self.mAntiAliasing = call.Next(false); }},
        {"setKeepOpen", "U*",
         [](RUDOFreeTypeFontReader& self, RUDOLuaCall& call) { self.mKeepOpen = call.Next(true); }},
        {"setPenColor", "U****",
         [](RUDOFreeTypeFontReader& self, RUDOLuaCall& call) { self.mPenColor = call.NextColor(1, 1, 1, 1); }},
        {"strokeGlyph", "U*******",
         [](RUDOFreeTypeFontReader& self, RUDOLuaCall& call) {
             RUDOImage* image = call.NextObject<RUDOImage>();
             const float x = call.Next(0.0f), y = call.Next(0.0f), width = call.Next(0.0f);
             const uint32_t cap = call.Next<uint32_t>(2), join = call.Next<uint32_t>(2);
             const float miter = call.Next(width * 100);
             call.Return(!image || self.StrokeGlyph(*image, x, y, width, cap, join, miter) != 0);
         }},
    });
    face.Functions({{"extractSystemFont", "S", [](RUDOLuaCall&) {}}});
}

RUDO_LUA_FACE(RUDOBitmapFontReader) {
    face.Methods({
        {"loadPage", "USSN*",
         [](RUDOBitmapFontReader& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             const char* characters = call.Next<const char*>("");
             const float points = call.Next(0.0f), dpi = call.Next(72.0f);
             self.LoadPage(path, characters, points * dpi / 72.0f);
         }},
    });
}
