// Script face of light formats: textures and uniforms, 1-based uniform indices.
#include "rudo-gfx/shaders/RUDOLightFormat.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {
// A count or index from a number; negative numbers and others give `def`.
uint32_t LightFormatCount(RUDOLuaCall& call, uint32_t def) {
    const double v = call.Next(-1.0);
    return v >= 0 && v < 4294967296.0 ? static_cast<uint32_t>(v) : def;
}
}  // namespace

/// local format = RUDOLightFormat.new()
/// format:reserveUniform(1)
/// format:setUniform(1, RUDOShaderProgram.UNIFORM_TYPE_FLOAT, RUDOShaderProgram.UNIFORM_WIDTH_VEC_4)   -- a colour
/// -- light:setFormat(format)
RUDO_LUA_FACE(RUDOLightFormat) {
    face.Methods({
        /// (count: integer = 0) -> nothing
        /// How many textures a light of this format has; a count over the limit is refused with a report. Lights keep their format only as material state: nothing draws with it.
        {"reserveTextures", "U*",
         [](RUDOLightFormat& self, RUDOLuaCall& call) {
             uint32_t n;
             if (call.NextCount(n, RUDOLightFormat::kMaxEntries, "count")) self.ReserveTextures(n);
         }},
        /// (count: integer = 0) -> nothing
        /// Makes room for this many uniform declarations, keeping those already set; a count over the limit is refused with a report.
        {"reserveUniform", "U*",
         [](RUDOLightFormat& self, RUDOLuaCall& call) {
             uint32_t n;
             if (call.NextCount(n, RUDOLightFormat::kMaxEntries, "count")) self.ReserveUniforms(n);
         }},
        /// (index: integer [1-based] = 1, type: number = UNIFORM_TYPE_FLOAT, width: number = 1) -> nothing
        /// Declares the type and width (RUDOShaderProgram's UNIFORM_* constants) of one uniform; an index outside the reserved ones is ignored.
        {"setUniform", "U***",
         [](RUDOLightFormat& self, RUDOLuaCall& call) {
             const uint32_t index = LightFormatCount(call, 1);
             const uint32_t type = LightFormatCount(call, 0);
             const uint32_t width = LightFormatCount(call, 1);
             if (index >= 1) self.SetUniform(index - 1, type, width);
         }},
    });
}
