// RUDOShaderUniformBufferNode: a node that writes into a free-standing
// uniform buffer, so that attribute links and ease drivers can drive the
// buffer's uniforms every simulation step. Without a buffer no attribute
// is handled.
#pragma once

#include "rudo-gfx/shaders/RUDOShaderUniformBuffer.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDONode.h"

class RUDOShaderUniformBufferNode : public virtual RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOShaderUniformBufferNode)
    RUDOShaderUniformBufferNode() { JB_RTTI_INIT(RUDONode); }
    ~RUDOShaderUniformBufferNode() override { mBuffer.Set(this, nullptr); }

    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override {}

    RUDOLuaSharedPtr<RUDOShaderUniformBuffer> mBuffer;
};
