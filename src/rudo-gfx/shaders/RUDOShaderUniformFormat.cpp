// Uniform formats: declarations and their memory layout.
#include "rudo-gfx/shaders/RUDOShaderUniformFormat.h"

#include "rudo-gfx/shaders/RUDOShaderUniform.h"
#include "rudo-gfx/shaders/RUDOShaderUniformSchema.h"

RUDOShaderUniformFormat::RUDOShaderUniformFormat() { JB_RTTI_INIT(RUDOLuaObject); }

RUDOShaderUniformFormat::~RUDOShaderUniformFormat() = default;

void RUDOShaderUniformFormat::ReserveUniforms(uint64_t n) {
    mUniforms.Resize(n);  // entries that stay are copied, new ones default
}

void RUDOShaderUniformFormat::DeclareUniform(uint64_t index, const char* name, uint32_t type, uint32_t width,
                                             uint32_t count) {
    if (index >= mUniforms.Size()) return;
    RUDOShaderUniform& u = mUniforms[index];
    u.mName = name ? name : "";
    u.Init(type, width, count);
}

RUDOShaderUniform* RUDOShaderUniformFormat::GetUniform(uint64_t index) const {
    return index < mUniforms.Size() ? &mUniforms.Data()[index] : nullptr;
}

void RUDOShaderUniformFormat::SetUniformLocation(uint64_t index, int32_t location) {
    if (index < mUniforms.Size()) mUniforms[index].mLocation = location;
}

RUDOShaderUniformHandle RUDOShaderUniformFormat::GetUniformHandle(void* memory, uint64_t index) const {
    RUDOShaderUniformHandle h;
    if (index >= mUniforms.Size() || !memory) return h;
    const RUDOShaderUniform& u = mUniforms[index];
    h.mType = u.mType;
    h.mWidth = u.mWidth;
    h.mColumns = u.mRows;
    h.mColumnSize = u.mRowSize;
    h.mData = static_cast<uint8_t*>(memory) + u.mOffset;
    return h;
}

namespace {

struct UniformFormatPlace {
    uint64_t columns;
    uint64_t columnSize;  // the stride from one column (or array element) to the next
    uint64_t align;
    uint64_t lastColumn;  // bytes the last column of the last element really takes
};

// Widths without a rule of their own (5, 7, ...) lay out as that many scalars.
UniformFormatPlace UniformFormatPlaceOf(uint32_t width, uint32_t count, bool std140) {
    if (!std140) {
        switch (width) {
            case 9: return {3, 12, 1, 12};
            case 16: return {4, 16, 1, 16};
            default: return {1, 4ull * (width ? width : 1), 1, 4ull * (width ? width : 1)};
        }
    }
    // std140: vectors align to their size (a 3-vector to 16); array elements
    // and matrix columns to 16 with a 16-byte stride.
    switch (width) {
        case 1: return count <= 1 ? UniformFormatPlace{1, 4, 4, 4} : UniformFormatPlace{1, 16, 16, 16};
        case 2: return count <= 1 ? UniformFormatPlace{1, 8, 8, 8} : UniformFormatPlace{1, 16, 16, 16};
        case 3: return count <= 1 ? UniformFormatPlace{1, 16, 16, 12} : UniformFormatPlace{1, 16, 16, 16};
        case 4: return {1, 16, 16, 16};
        case 9: return {3, 16, 16, 16};
        case 16: return {4, 16, 16, 16};
        default: return {1, 4ull * (width ? width : 1), 16, 4ull * (width ? width : 1)};
    }
}

}  // namespace

void RUDOShaderUniformFormat::ComputeLayout() {
    if (mLaidOut) return;
    const bool std140 = mMemoryLayout == MEMORY_LAYOUT_STD140;
    uint64_t position = 0;
    for (uint64_t i = 0; i < mUniforms.Size(); ++i) {
        RUDOShaderUniform& u = mUniforms[i];
        const UniformFormatPlace p = UniformFormatPlaceOf(u.mWidth, u.mCount, std140);
        u.mRows = p.columns;
        u.mRowSize = p.columnSize;
        u.mOffset = (position + p.align - 1) / p.align * p.align;
        const uint64_t columns = static_cast<uint64_t>(u.mCount) * p.columns;
        // A lone 3-vector leaves its last four bytes to what follows.
        position = columns ? u.mOffset + (columns - 1) * p.columnSize + p.lastColumn : u.mOffset;
    }
    mTotalSize = (position + 15) / 16 * 16;
    mLaidOut = 1;
}
