// The value records through which shader programs and uniform formats
// describe their uniforms and uniform blocks, and the sending of one
// uniform's values to the active command interface.
#pragma once

#include <cstdint>
#include <string>

#include "jb-core/JBStrongPtr.h"

class RUDOShaderUniformFormat;

class RUDOShaderUniform {
public:
    enum : uint32_t { UNIFORM_TYPE_FLOAT = 0, UNIFORM_TYPE_INT = 1 };
    enum : uint32_t {
        UNIFORM_WIDTH_VEC_2 = 2,
        UNIFORM_WIDTH_VEC_3 = 3,
        UNIFORM_WIDTH_VEC_4 = 4,
        UNIFORM_WIDTH_MATRIX_3X3 = 9,
        UNIFORM_WIDTH_MATRIX_4X4 = 16,
    };

    void Init(uint32_t type, uint32_t width, uint32_t count);
    // Bytes the uniform takes in its format's memory.
    uint64_t GetSize() const { return static_cast<uint64_t>(mCount) * mRowSize * mRows; }
    // Sends the values; nothing while the location is unknown (-1).
    void Bind(const void* values) const;

    uint32_t mType = UNIFORM_TYPE_FLOAT;
    uint32_t mWidth = 1;
    uint64_t mRows = 1;
    uint64_t mRowSize = 4;
    std::string mName;
    uint32_t mCount = 0;
    int32_t mLocation = -1;
    uint64_t mOffset = 0;
};

// The uniform record of a light format: the same first four fields.
struct RUDOLightFormatUniform {
    uint32_t mType = RUDOShaderUniform::UNIFORM_TYPE_FLOAT;
    uint32_t mWidth = 1;
    uint64_t mRows = 1;
    uint64_t mRowSize = 4;
};

class RUDOShaderUniformBlock {
public:
    // Replaces the format laid out in the block (reference counted).
    void SetFormat(RUDOShaderUniformFormat* format);
    RUDOShaderUniformFormat* GetFormat() const { return mFormat.Get(); }

    std::string mName;
    int32_t mBlockIndex = -1;
    // -1: the block's own index is used.
    int32_t mBindingPoint = -1;
    // The usage hint of uniform buffers made for the block (0: theirs).
    uint32_t mUsage = 0;
    JBStrongPtr<RUDOShaderUniformFormat> mFormat;
};

// Last, so that either header may be included first.
#include "rudo-gfx/shaders/RUDOShaderUniformFormat.h"
