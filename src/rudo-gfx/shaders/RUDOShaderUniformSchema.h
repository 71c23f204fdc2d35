// The addressing of uniform values: the schema every owner of values
// answers (block, uniform, array item), the handle through which every
// value is written with its conversions, the value blocks laid out by a
// uniform format, and the 16-bit uniform attribute ids.
//
// Handle writes store matrices in their column-major order, column by
// column at the declaration's column stride; nothing is transposed. Every
// write marks the owning block dirty.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/shaders/RUDOShaderUniformFormat.h"

struct JBColorVec;
struct JBMatrix3x3;
struct JBMatrix4x4;
template <typename T>
struct JBMetaAffine2D;
template <typename T>
struct JBMetaAffine3D;
class RUDOLuaState;
class RUDOShaderUniformBufferBase;

struct RUDOShaderUniformHandle {
    uint32_t mType = 0;
    uint32_t mWidth = 0;
    uint64_t mColumns = 0;
    uint64_t mColumnSize = 0;
    uint8_t* mData = nullptr;
    RUDOShaderUniformBufferBase* mOwner = nullptr;

    bool IsValid() const { return mData != nullptr; }
    // The handle of array element k of the same declaration.
    RUDOShaderUniformHandle Element(uint64_t k) const;

    void SetValue(float x) const;
    void SetValue(int32_t n) const;
    // A four-component vector.
    void SetValue(const float v[4]) const;
    void SetValue(const JBColorVec& c) const;
    void SetValue(const JBMatrix3x3& m) const;
    void SetValue(const JBMatrix4x4& m) const;
    void SetValue(const JBMetaAffine2D<float>& a) const;
    void SetValue(const JBMetaAffine3D<float>& a) const;
    // `columns` columns of `perColumn` floats each, taken one after another.
    void SetArray(const float* floats, uint64_t perColumn, uint64_t columns) const;

    // Component 0 read as a float or as an integer, whatever the type.
    float GetFloat() const;
    int32_t GetInt() const;

private:
    void Touch() const;
    void StoreComponent(uint64_t at, float x) const;
};

class RUDOShaderUniformSchema {
public:
    // 16-bit id: block in bits 12-15, uniform in 6-11, array item in 0-5.
    static uint32_t GetAttributeID(uint32_t block, uint32_t uniform, uint32_t item) {
        return (block & 0xFu) << 12 | (uniform & 0x3Fu) << 6 | (item & 0x3Fu);
    }

    virtual RUDOShaderUniformHandle GetUniformHandle(uint32_t block, uint32_t uniform);
    virtual ~RUDOShaderUniformSchema() = default;

    // Element `item` of the answer above; empty past the declaration's count.
    RUDOShaderUniformHandle GetUniformHandle(uint32_t block, uint32_t uniform, uint32_t item);
    // Writes the values on the Lua stack from `first` to the top: up to four
    // numbers as a vector, 6 an affine 2D, 9 a 3x3, 12 an affine 3D, 16 a
    // 4x4 (given row by row); any other count is reported.
    void SetUniformFromLua(RUDOLuaState& state, int first, uint32_t block, uint32_t uniform, uint32_t item);
};

class RUDOShaderUniformBufferBase : public RUDOShaderUniformSchema {
public:
    // Takes the format (laying it out the first time) and re-creates the
    // memory, every byte 0xFF.
    void SetFormat(RUDOShaderUniformFormat* format);
    RUDOShaderUniformFormat* GetFormat() const { return mFormat; }
    bool IsDirty() const { return mDirty != 0; }
    void SetDirty(bool dirty) { mDirty = dirty ? 1 : 0; }

protected:
    virtual void InitMemory(RUDOShaderUniformFormat& format) = 0;

    uint8_t mDirty = 0;
    JBStrongPtr<RUDOShaderUniformFormat> mFormat;
};

// The default-uniform values of one shader, sent by location.
class RUDOShaderProgramUniformBuffer : public RUDOShaderUniformBufferBase {
public:
    RUDOShaderUniformHandle GetUniformHandle(uint32_t block, uint32_t uniform) override;
    using RUDOShaderUniformSchema::GetUniformHandle;
    // Every declaration with a known location to the active interface.
    void UploadUniforms();
    const uint8_t* GetMemory() const { return mMemory.Data(); }
    uint64_t GetMemorySize() const { return mMemory.Size(); }

protected:
    void InitMemory(RUDOShaderUniformFormat& format) override;

private:
    JBLeanArray<uint8_t> mMemory;
};
