// RUDOShaderUniformBuffer: the values of one uniform block in a GPU buffer,
// laid out by the block's uniform format. Writes go into the buffer's own
// bytes and mark it dirty; binding to a point uploads the whole block first
// when it changed.
#pragma once

#include <cstdint>

#include "rudo-gfx/vertices/RUDOGfxBuffer.h"
#include "rudo-gfx/shaders/RUDOShaderUniformSchema.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOShaderUniformBuffer : public RUDOGfxBuffer, public RUDOShaderUniformBufferBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOShaderUniformBuffer)
    RUDOShaderUniformBuffer();

    // Uploads the block when it is dirty, creates the native buffer when it
    // is not ready, then binds it to the binding point.
    void BindToPoint(uint32_t point);

    // Schema: the block is ignored; handles point into the buffer's bytes.
    RUDOShaderUniformHandle GetUniformHandle(uint32_t block, uint32_t uniform) override;
    using RUDOShaderUniformSchema::GetUniformHandle;

protected:
    void InitMemory(RUDOShaderUniformFormat& format) override;
};
