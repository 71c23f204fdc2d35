// Script face of the uniform buffer: its format and its values.
#include "rudo-gfx/shaders/RUDOShaderUniformBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOShaderUniformBuffer) {
    face.Methods({
        // Only the buffer is checked: the getter takes no argument to check.
        {"getFormat", "U",
         [](RUDOShaderUniformBuffer& self, RUDOLuaCall& call) {
             if (RUDOShaderUniformFormat* format = self.GetFormat()) call.Return(static_cast<RUDOLuaObject*>(format));
         }},
        {"setFormat", "UU",
         [](RUDOShaderUniformBuffer& self, RUDOLuaCall& call) {
             if (call.NextType() != LUA_TUSERDATA) return;
             if (RUDOShaderUniformFormat* format = call.NextObject<RUDOShaderUniformFormat>()) self.SetFormat(format);
         }},
        {"setUniform", "U*",
         [](RUDOShaderUniformBuffer& self, RUDOLuaCall& call) {
             const uint32_t uniform = call.Next(1u) - 1;
             self.SetUniformFromLua(call, 3, 0, uniform, 0);
         }},
        {"setUniformArrayItem", "U**",
         [](RUDOShaderUniformBuffer& self, RUDOLuaCall& call) {
             const uint32_t uniform = call.Next(1u) - 1;
             const uint32_t item = call.Next(1u) - 1;
             self.SetUniformFromLua(call, 4, 0, uniform, item);
         }},
    });
}
