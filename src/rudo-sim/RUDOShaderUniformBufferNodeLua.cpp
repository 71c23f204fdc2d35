// The uniform buffer node's script face: its buffer, and the attribute ids
// of the buffer's uniforms (block 0 of the 16-bit id).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOShaderUniformBufferNode.h"

/// local format = RUDOShaderUniformFormat.new()
/// format:reserveUniforms(1)
/// format:declareUniform(1, "uGlow", RUDOShaderProgram.UNIFORM_TYPE_FLOAT)
/// local buffer = RUDOShaderUniformBuffer.new()
/// buffer:setFormat(format)
/// local node = RUDOShaderUniformBufferNode.new()
/// node:setBuffer(buffer)
/// local driver = node:moveAttr(node:getAttributeID(1), 1, 2)   -- uGlow grows by 1 over 2 seconds
RUDO_LUA_FACE(RUDOShaderUniformBufferNode) {
    using T = RUDOShaderUniformBufferNode;
    face.Methods({
        /// (uniform: number = 1, item: number = 1) -> id: number
        /// The attribute id that links or setAttr use for that uniform's item (both 1-based) of the buffer; 0 without a buffer.
        /// Uniforms are written, never read back: setAttr, moveAttr and links serve the id, getAttr and seekAttr do not.
        {"getAttributeID", "UN*",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t uniform = call.Next(1u), item = call.Next(1u);
             call.Return(self.mBuffer.Get() ? RUDOShaderUniformSchema::GetAttributeID(0, uniform - 1, item - 1) : 0u);
         }},
        /// () -> buffer: RUDOShaderUniformBuffer or nil
        /// The uniform buffer whose values the node's attributes reach.
        {"getBuffer", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.mBuffer.Get())); }},
        /// (buffer: RUDOShaderUniformBuffer) -> nothing
        /// The uniform buffer this node drives (another object is reported and counts as none).
        {"setBuffer", "U*",
         [](T& self, RUDOLuaCall& call) { self.mBuffer.Set(&self, call.NextObject<RUDOShaderUniformBuffer>()); }},
    });
}
