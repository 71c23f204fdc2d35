// Script face of text styles: font, size in points at a dpi, scale, colour,
// glyph padding and shader.
#include "jb-math/JBColor.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOTextStyle.h"

RUDO_LUA_FACE(RUDOTextStyle) {
    using T = RUDOTextStyle;
    face.Methods({
        {"getColor", "U",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t c = self.mColor;
             call.Return((c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c >> 16 & 0xFF) / 255.0, (c >> 24 & 0xFF) / 255.0);
         }},
        {"getFont", "U",
         [](T& self, RUDOLuaCall& call) {
             if (self.mFont) call.Return(static_cast<RUDOLuaObject*>(self.mFont));
         }},
        {"getScale", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.x, self.mScale.y); }},
        {"getSize", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mSize); }},
        {"setColor", "UNNN",
         [](T& self, RUDOLuaCall& call) {
             const float r = call.Next(0.0f), g = call.Next(0.0f), b = call.Next(0.0f), a = call.Next(1.0f);
             self.mColor = JBColor::PackRGBA(r, g, b, a);
         }},
        {"setFont", "U",
         [](T& self, RUDOLuaCall& call) {
             self.SetFont(call.NextObject<RUDOFont>());
             self.ScheduleUpdate();
         }},
        {"setPadding", "U",
         [](T& self, RUDOLuaCall& call) {
             if (call.CheckParams(call.Position(), "NNNN", false)) {
                 const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 self.mPadding.Init(x0, y0, x1, y1);
             } else {
                 const float width = call.Next(0.0f);
                 self.SetPadding(width, call.Next(width));
             }
         }},
        {"setScale", "U",
         [](T& self, RUDOLuaCall& call) {
             const float x = call.Next(1.0f);
             self.mScale = JBMetaVec2D<float>{x, call.Next(x)};
         }},
        {"setShader", "U",
         [](T& self, RUDOLuaCall& call) {
             RUDOShader* shader = call.GetShader(call.Position());
             self.SetShader(shader);
             call.Return(static_cast<RUDOLuaObject*>(shader));
         }},
        {"setSize", "UN",
         [](T& self, RUDOLuaCall& call) {
             const float points = call.Next(0.0f), dpi = call.Next(72.0f);
             self.mSize = points * dpi / 72.0f;
             self.ScheduleUpdate();
         }},
    });
}
