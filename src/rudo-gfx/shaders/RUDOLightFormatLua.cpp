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

RUDO_LUA_FACE(RUDOLightFormat) {
    face.Methods({
        {"reserveTextures", "U*",
         [](RUDOLightFormat& self, RUDOLuaCall& call) {
             uint32_t n;
             if (call.NextCount(n, RUDOLightFormat::kMaxEntries, "count")) self.ReserveTextures(n);
         }},
        {"reserveUniform", "U*",
         [](RUDOLightFormat& self, RUDOLuaCall& call) {
             uint32_t n;
             if (call.NextCount(n, RUDOLightFormat::kMaxEntries, "count")) self.ReserveUniforms(n);
         }},
        {"setUniform", "U***",
         [](RUDOLightFormat& self, RUDOLuaCall& call) {
             const uint32_t index = LightFormatCount(call, 1);
             const uint32_t type = LightFormatCount(call, 0);
             const uint32_t width = LightFormatCount(call, 1);
             if (index >= 1) self.SetUniform(index - 1, type, width);
         }},
    });
}
