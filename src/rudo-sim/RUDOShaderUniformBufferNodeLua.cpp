// The uniform buffer node's script face: its buffer, and the attribute ids
// of the buffer's uniforms (block 0 of the 16-bit id).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOShaderUniformBufferNode.h"

RUDO_LUA_FACE(RUDOShaderUniformBufferNode) {
    using T = RUDOShaderUniformBufferNode;
    face.Methods({
        {"getAttributeID", "UN*",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t uniform = call.Next(1u), item = call.Next(1u);
             call.Return(self.mBuffer.Get() ? RUDOShaderUniformSchema::GetAttributeID(0, uniform - 1, item - 1) : 0u);
         }},
        {"getBuffer", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.mBuffer.Get())); }},
        {"setBuffer", "U*",
         [](T& self, RUDOLuaCall& call) { self.mBuffer.Set(&self, call.NextObject<RUDOShaderUniformBuffer>()); }},
    });
}
