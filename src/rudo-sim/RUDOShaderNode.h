// RUDOShaderNode: the shader scripts see, published as "RUDOShader": a
// graphics shader (its program, own values and block buffers, drawn by the
// GPU state cache) that is also a node, so attribute links and ease drivers
// drive its uniforms every simulation step. The graphics area's shader
// stays below the nodes; this class joins the two and takes over the
// script name, and InstallAsShaderMaker makes the engine's own shaders
// (the built-ins) of this class too.
//
// Attribute ids are the 16-bit uniform ids (block, uniform, item; see
// RUDOShaderUniformSchema::GetAttributeID). Without a program no attribute
// is handled.
#pragma once

#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-sim/RUDONode.h"

class RUDOShaderNode : public virtual RUDONode, public RUDOShader {
public:
    RUDO_LUA_FACTORY_CLASS_AS(RUDOShaderNode, RUDOShader)
    RUDOShaderNode() { JB_RTTI_INIT(RUDONode, RUDOShader); }

    // Makes RUDOShader::Make answer shaders of this class.
    static void InstallAsShaderMaker();

    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override {}
};
