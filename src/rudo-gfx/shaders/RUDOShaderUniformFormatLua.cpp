// Script face of the uniform format: reservation, declaration and layout.
#include "rudo-gfx/shaders/RUDOShaderUniformFormat.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local params = RUDOShaderUniformFormat.new()
/// params:reserveUniforms(1)
/// params:declareUniform(1, "tint", RUDOShaderProgram.UNIFORM_TYPE_FLOAT, RUDOShaderProgram.UNIFORM_WIDTH_VEC_4)
/// -- program:reserveUniformBlocks(1); program:declareUniformBlock(1, "Params", params)
RUDO_LUA_FACE(RUDOShaderUniformFormat) {
    face.Methods({
        /// (index: integer [1-based] = 1, name: string = "", type: number = UNIFORM_TYPE_FLOAT, width: number = 1, count: integer = 1) -> nothing
        /// Declares the uniform at this index by its name in the shader source, type, width (1 for a scalar, UNIFORM_WIDTH_*) and array length; reserveUniforms first, as an index beyond them is ignored. Nothing declared after the format's first use moves any value.
        {"declareUniform", "UNSN**",
         [](RUDOShaderUniformFormat& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const char* name = call.Next("");
             const uint32_t type = call.Next(0u);
             const uint32_t width = call.Next(1u);
             const uint32_t count = call.Next(1u);
             if (index >= 1) self.DeclareUniform(index - 1, name, type, width, count);
         }},
        /// (count: integer = 0) -> nothing
        /// Makes room for this many uniforms, keeping those declared; a count over the limit is refused with a report.
        {"reserveUniforms", "UN",
         [](RUDOShaderUniformFormat& self, RUDOLuaCall& call) {
             uint32_t n;
             if (call.NextCount(n, RUDOShaderUniformFormat::kMaxUniforms, "count")) self.ReserveUniforms(n);
         }},
        /// (layout: number = 0) -> nothing
        /// How the values are laid out in memory (RUDOShaderProgram's MEMORY_LAYOUT_*; std140 by default, which a shader's std140 block expects); any other value lays out as packed. Set before first use.
        {"setMemoryLayout", "UN",
         [](RUDOShaderUniformFormat& self, RUDOLuaCall& call) { self.SetMemoryLayout(call.Next(0u)); }},
    });
}
