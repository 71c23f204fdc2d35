// Script face of text styles: font, size in points at a dpi, scale, colour,
// glyph padding and shader.
#include "jb-math/JBColor.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOTextStyle.h"

/// local style = RUDOTextStyle.new()
/// style:setFont(RUDOFont.new())   -- a font loaded from a file: font:load(path)
/// style:setSize(24)               -- 24-pixel text
/// style:setColor(1, 0.8, 0)
RUDO_LUA_FACE(RUDOTextStyle) {
    using T = RUDOTextStyle;
    face.Methods({
        /// () -> r, g, b, a: number [0..1]
        /// The style's text colour.
        {"getColor", "U",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t c = self.mColor;
             call.Return((c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c >> 16 & 0xFF) / 255.0, (c >> 24 & 0xFF) / 255.0);
         }},
        /// () -> font: RUDOFont or nothing
        /// The style's font.
        {"getFont", "U",
         [](T& self, RUDOLuaCall& call) {
             if (self.mFont) call.Return(static_cast<RUDOLuaObject*>(self.mFont));
         }},
        /// () -> x, y: number
        /// The style's glyph scale.
        {"getScale", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.x, self.mScale.y); }},
        /// () -> size: number [pixels]
        /// The style's text size.
        {"getSize", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mSize); }},
        /// (r: number [0..1] = 0, g: number = 0, b: number = 0, a: number = 1) -> nothing
        /// The text colour (white until set); a missing alpha means opaque.
        {"setColor", "UNNN*",
         [](T& self, RUDOLuaCall& call) {
             const float r = call.Next(0.0f), g = call.Next(0.0f), b = call.Next(0.0f), a = call.Next(1.0f);
             self.mColor = JBColor::PackRGBA(r, g, b, a);
         }},
        /// (font: RUDOFont) -> nothing
        /// The font the style draws with; a label with a style without a font draws nothing.
        {"setFont", "U*",
         [](T& self, RUDOLuaCall& call) {
             self.SetFont(call.NextObject<RUDOFont>());
             self.ScheduleUpdate();
         }},
        /// (xMin: number, yMin: number, xMax: number, yMax: number) or (width: number = 0, height: number = width) -> nothing
        /// Space added around each glyph's box.
        {"setPadding", "U****",
         [](T& self, RUDOLuaCall& call) {
             if (call.CheckParams(call.Position(), "NNNN", false)) {
                 const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 self.mPadding.Init(x0, y0, x1, y1);
             } else {
                 const float width = call.Next(0.0f);
                 self.SetPadding(width, call.Next(width));
             }
         }},
        /// (x: number = 1, y: number = x) -> nothing
        /// Scales the glyphs without changing the size they are made at.
        {"setScale", "U**",
         [](T& self, RUDOLuaCall& call) {
             const float x = call.Next(1.0f);
             self.mScale = JBMetaVec2D<float>{x, call.Next(x)};
         }},
        /// (shader: RUDOShader or number = nil) -> shader: RUDOShader or nil
        /// The shader text of this style draws with.
        {"setShader", "U*",
         [](T& self, RUDOLuaCall& call) {
             RUDOShader* shader = call.GetShader(call.Position());
             self.SetShader(shader);
             call.Return(static_cast<RUDOLuaObject*>(shader));
         }},
        /// (points: number = 0, dpi: number = 72) -> nothing
        /// The text size as points at a resolution: setSize(16) makes 16-pixel text.
        {"setSize", "UN*",
         [](T& self, RUDOLuaCall& call) {
             const float points = call.Next(0.0f), dpi = call.Next(72.0f);
             self.mSize = points * dpi / 72.0f;
             self.ScheduleUpdate();
         }},
    });
}
