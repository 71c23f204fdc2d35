/*
 * Passes a node's attribute operations on to its buffer's uniforms.
 */
#include "rudo-sim/RUDOShaderUniformBufferNode.h"

#include "rudo-sim/RUDOUniformAttribute.h"

bool RUDOShaderUniformBufferNode::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    RUDOShaderUniformBuffer* buffer = mBuffer.Get();
    // The null test must come before the dereference.
    return buffer && RUDOUniformAttrOp(*buffer, attrID, attr, op);
}
