// RUDOShaderUniformFormat: an ordered list of uniform declarations and the
// memory layout that turns it into byte offsets inside one block. Default
// uniform values, uniform blocks and uniform buffers are sized and
// addressed by a format. The layout is computed once, by the first value
// block or buffer that takes the format; later declarations move nothing.
//
// STD140 follows the rules the drivers apply to std140 blocks: a 3-vector
// is aligned to 16 bytes but a following scalar may use its last four, and
// a 3x3 matrix takes three 16-byte columns. PACKED (and SHARED, and any
// other value) puts each declaration right after the one before.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "rudo-gfx/shaders/RUDOShaderUniform.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

struct RUDOShaderUniformHandle;

class RUDOShaderUniformFormat : public virtual RUDOLuaObject {
public:
    enum : uint32_t {
        MEMORY_LAYOUT_PACKED = 0x70000046,
        MEMORY_LAYOUT_SHARED = 0x70000047,
        MEMORY_LAYOUT_STD140 = 0x70000048,
    };

    RUDO_LUA_FACTORY_CLASS(RUDOShaderUniformFormat)
    RUDOShaderUniformFormat();
    ~RUDOShaderUniformFormat() override;

    // Entries that stay keep their declaration; new ones take the defaults.
    // An allocation failure leaves the list unchanged.
    void ReserveUniforms(uint64_t n);
    // The most uniforms a format declares (more than any device offers).
    static constexpr uint32_t kMaxUniforms = 1u << 16;
    void DeclareUniform(uint64_t index, const char* name, uint32_t type, uint32_t width, uint32_t count);
    RUDOShaderUniform* GetUniform(uint64_t index) const;
    void SetUniformLocation(uint64_t index, int32_t location);
    // The handle of element 0 of declaration `index` inside `memory` (owner
    // left empty); an empty handle when index is out of range.
    RUDOShaderUniformHandle GetUniformHandle(void* memory, uint64_t index) const;
    void ComputeLayout();

    uint64_t GetUniformCount() const { return mUniforms.Size(); }
    uint64_t GetTotalSize() const { return mTotalSize; }
    uint32_t GetMemoryLayout() const { return mMemoryLayout; }
    void SetMemoryLayout(uint32_t layout) { mMemoryLayout = layout; }
    bool IsLaidOut() const { return mLaidOut != 0; }

private:
    uint64_t mTotalSize = 0;
    uint32_t mMemoryLayout = MEMORY_LAYOUT_STD140;
    uint8_t mLaidOut = 0;
    JBLeanArray<RUDOShaderUniform> mUniforms;
};
