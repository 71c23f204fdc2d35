// RUDOLightFormat: what a kind of light declares: how many textures it has
// and its uniforms (type and width, like a uniform declaration).
#pragma once

#include <cstdint>
#include <vector>

#include "rudo-gfx/shaders/RUDOShaderUniform.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOLightFormat : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOLightFormat)
    RUDOLightFormat() { JB_RTTI_INIT(RUDOLuaObject); }

    // The most textures and uniforms a light format declares (more than any
    // device offers).
    static constexpr uint32_t kMaxEntries = 1u << 16;

    void ReserveTextures(uint32_t n) { mTextureCount = n; }
    // Keeps the entries up to the smaller count; new ones are float, width 1.
    void ReserveUniforms(uint32_t n) { mUniforms.resize(n); }
    // 0-based; an index past the count changes nothing.
    void SetUniform(uint32_t index, uint32_t type, uint32_t width);

    uint32_t GetTextureCount() const { return mTextureCount; }
    uint32_t GetUniformCount() const { return static_cast<uint32_t>(mUniforms.size()); }
    const RUDOLightFormatUniform* GetUniform(uint32_t index) const {
        return index < mUniforms.size() ? &mUniforms[index] : nullptr;
    }

private:
    uint32_t mTextureCount = 0;
    std::vector<RUDOLightFormatUniform> mUniforms;
};
