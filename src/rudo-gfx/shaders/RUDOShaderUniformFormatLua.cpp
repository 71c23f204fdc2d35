// Script face of the uniform format: reservation, declaration and layout.
#include "rudo-gfx/shaders/RUDOShaderUniformFormat.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOShaderUniformFormat) {
    face.Methods({
        {"declareUniform", "UNSN**",
         [](RUDOShaderUniformFormat& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const char* name = call.Next("");
             const uint32_t type = call.Next(0u);
             const uint32_t width = call.Next(1u);
             const uint32_t count = call.Next(1u);
             if (index >= 1) self.DeclareUniform(index - 1, name, type, width, count);
         }},
        {"reserveUniforms", "UN",
         [](RUDOShaderUniformFormat& self, RUDOLuaCall& call) {
             uint32_t n;
             if (call.NextCount(n, RUDOShaderUniformFormat::kMaxUniforms, "count")) self.ReserveUniforms(n);
         }},
        {"setMemoryLayout", "UN",
         [](RUDOShaderUniformFormat& self, RUDOLuaCall& call) { self.SetMemoryLayout(call.Next(0u)); }},
    });
}
