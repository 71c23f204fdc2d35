// RUDOVertexFormat: the byte layout of one vertex: attributes packed in
// declaration order, each bound to an attribute location of the shader
// program. Every format gets a process-wide serial number at construction,
// which the vertex cache keys its batch buffers by.
#pragma once

#include <cstdint>
#include <vector>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class JBSharedConstBuffer;
class JBStream;
struct JBBox;
struct JBColorVec;

// One attribute's value as the reading and writing routines pass it.
struct RUDOVertexValue {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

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

    // The highest attribute location a script names (more than the vertex
    // inputs any device offers).
    static constexpr uint32_t kMaxLocations = 1u << 16;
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

    // Single vertices in a stream whose cursor stands at the vertex's first
    // byte; the cursor is unchanged afterwards. Reads past the end of the
    // stream give zero components.
    RUDOVertexValue ReadAttribute(JBStream& stream, uint32_t attribute, float y, float z, float w) const;
    RUDOVertexValue ReadAttributeByUse(JBStream& stream, uint32_t use, uint32_t n, float y, float z, float w) const;
    JBColorVec ReadColor(JBStream& stream, uint32_t n) const;
    RUDOVertexValue ReadCoord(JBStream& stream, uint32_t n) const;
    RUDOVertexValue ReadNormal(JBStream& stream, uint32_t n) const;
    void WriteAttribute(JBStream& stream, uint32_t attribute, float x, float y, float z, float w) const;
    void WriteColor(JBStream& stream, uint32_t n, uint32_t rgba) const;
    void WriteColor(JBStream& stream, uint32_t n, float r, float g, float b, float a) const;
    void WriteCoord(JBStream& stream, uint32_t n, float x, float y, float z, float w) const;
    void WriteNormal(JBStream& stream, uint32_t n, float x, float y, float z) const;
    // Zeroes one vertex at the cursor (growing a growable stream) and puts
    // the cursor back at its start.
    void ClearVertex(JBStream& stream) const;
    uint64_t SeekVertex(JBStream& stream, uint64_t base, uint64_t vertex) const;

    // The bounds of the whole vertices in `length` bytes from the cursor,
    // padded by 1e-7; false (box untouched) without whole vertices or
    // without a coordinate attribute.
    bool ComputeBounds(JBBox& box, JBStream& stream, uint64_t length) const;
    bool ComputeBounds(JBBox& box, const void* vertices, uint64_t length) const;
    // A three-way order of two vertices for de-duplication: floats within
    // `tolerance` and normals whose dot product is at least
    // 1 - `normalTolerance` count as equal.
    int CompareVertices(const void* a, const void* b, float tolerance, float normalTolerance) const;
    void PrintVertices(JBStream& stream, uint64_t length) const;

    // Packing of one attribute into at most 16 bytes; the byte count.
    static uint32_t PackAttribute(const RUDOVertexAttribute& a, const RUDOVertexValue& v, uint8_t* out);
    static RUDOVertexValue UnpackAttribute(const RUDOVertexAttribute& a, const uint8_t* in, float y, float z, float w);

    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

    uint32_t mId = 0;
    std::vector<RUDOVertexAttribute> mAttributes;
    std::vector<uint32_t> mAttributeUseTable[TOTAL_ATTRIBUTE_USES];
    uint32_t mTotalAttributes = 0;
    uint32_t mVertexSize = 0;
};
