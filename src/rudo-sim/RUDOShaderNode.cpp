/*
 * Routes attribute operations to the shader's uniforms once it has a program, and supplies the
 * function that builds such shaders.
 */
#include "rudo-sim/RUDOShaderNode.h"

#include "rudo-sim/RUDOUniformAttribute.h"

namespace {
RUDOShader* MakeShaderNode() { return new RUDOShaderNode(); }
}  // namespace

void RUDOShaderNode::InstallAsShaderMaker() { RUDOShader::SetMaker(&MakeShaderNode); }

bool RUDOShaderNode::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    return GetProgram() && RUDOUniformAttrOp(*this, attrID, attr, op);
}
