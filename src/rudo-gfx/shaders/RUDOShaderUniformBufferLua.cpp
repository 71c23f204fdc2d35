// Script face of the uniform buffer: its format and its values.
#include "rudo-gfx/shaders/RUDOShaderUniformBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local params = RUDOShaderUniformFormat.new()
/// params:reserveUniforms(1)
/// params:declareUniform(1, "tint", RUDOShaderProgram.UNIFORM_TYPE_FLOAT, RUDOShaderProgram.UNIFORM_WIDTH_VEC_4)
/// local values = RUDOShaderUniformBuffer.new()
/// values:setFormat(params)
/// values:setUniform(1, 1, 0.5, 0.5, 1)   -- uniform 1: a vec4
/// -- shader:setUniformBuffer(1, values)
RUDO_LUA_FACE(RUDOShaderUniformBuffer) {
    face.Methods({
        // Only the buffer is checked: the getter takes no argument to check.
        /// () -> format: RUDOShaderUniformFormat or nothing
        /// The format that lays out the buffer's values.
        {"getFormat", "U",
         [](RUDOShaderUniformBuffer& self, RUDOLuaCall& call) {
             if (RUDOShaderUniformFormat* format = self.GetFormat()) call.Return(static_cast<RUDOLuaObject*>(format));
         }},
        /// (format: RUDOShaderUniformFormat) -> nothing
        /// Lays the buffer's values out by this format (all values start unset); the format is fixed from its first use on, so declare its uniforms first. Anything but a format does nothing.
        {"setFormat", "UU",
         [](RUDOShaderUniformBuffer& self, RUDOLuaCall& call) {
             if (call.NextType() != LUA_TUSERDATA) return;
             if (RUDOShaderUniformFormat* format = call.NextObject<RUDOShaderUniformFormat>()) self.SetFormat(format);
         }},
        /// (uniform: integer [1-based] = 1, values: number...) -> nothing
        /// Sets a uniform of the buffer: 1 to 4 numbers for a scalar or vector, 6, 9, 12 or 16 for a matrix (another count is reported); the buffer uploads at its next draw.
        {"setUniform", "U*",
         [](RUDOShaderUniformBuffer& self, RUDOLuaCall& call) {
             const uint32_t uniform = call.Next(1u) - 1;
             self.SetUniformFromLua(call, 3, 0, uniform, 0);
         }},
        /// (uniform: integer [1-based] = 1, item: integer [1-based] = 1, values: number...) -> nothing
        /// Sets one item of an array uniform, with the values as setUniform takes them.
        {"setUniformArrayItem", "U**",
         [](RUDOShaderUniformBuffer& self, RUDOLuaCall& call) {
             const uint32_t uniform = call.Next(1u) - 1;
             const uint32_t item = call.Next(1u) - 1;
             self.SetUniformFromLua(call, 4, 0, uniform, item);
         }},
    });
}
