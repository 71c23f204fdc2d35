// RUDOVertexFormat: the byte layout of one vertex: attributes packed in
// declaration order, each bound to an attribute location of the shader
// program. Every format gets a process-wide serial number at construction,
// which the vertex cache keys its batch buffers by.
#pragma once

#include <cstdint>
#include <vector>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class JBSharedConstBuffer;

struct RUDOVertexAttribute {
    uint32_t mIndex = 0;
    uint32_t mSize = 0;
    uint32_t mType = 0;
    uint32_t mUse = 0;
    bool mNormalized = false;
    uint32_t mOffset = 0;
    uint32_t mSizeInBytes = 0;
};

class RUDOVertexFormat : public virtual RUDOLuaObject {
public:
    enum : uint32_t {
        ATTRIBUTE_BONE_INDICES = 0,
        ATTRIBUTE_BONE_WEIGHTS = 1,
        ATTRIBUTE_BONE_COUNT = 2,
        ATTRIBUTE_COLOR = 3,
        ATTRIBUTE_COORD = 4,
        ATTRIBUTE_NORMAL = 5,
        ATTRIBUTE_TEX_COORD = 6,
        ATTRIBUTE_USER = 7,
        TOTAL_ATTRIBUTE_USES = 8,
    };

    RUDO_LUA_FACTORY_CLASS(RUDOVertexFormat)
    RUDOVertexFormat();

    // Appends one attribute; index -1 binds it to its own attribute number.
    void DeclareAttribute(int32_t index, uint32_t type, uint32_t size, uint32_t use, bool normalized);
    void Clear();
    uint32_t CountAttributesByUse(uint32_t use) const;
    const RUDOVertexAttribute* GetAttributeByUse(uint32_t use, uint32_t n) const;

    // Enables and points every attribute array of the format at the bound
    // vertex buffer (`buffer`: its client bytes, or null for a GPU buffer).
    void Bind(JBSharedConstBuffer* buffer) const;
    void Unbind() const;

    static uint32_t TypeWidth(uint32_t type);

    uint32_t mId = 0;
    std::vector<RUDOVertexAttribute> mAttributes;
    std::vector<uint32_t> mAttributeUseTable[TOTAL_ATTRIBUTE_USES];
    uint32_t mTotalAttributes = 0;
    uint32_t mVertexSize = 0;
};
