// RUDOIndexBuffer: a GPU buffer of 16- or 32-bit vertex indices, stored in
// the machine's byte order. The width is always 2 or 4 so that writing,
// copying and drawing agree on it.
#pragma once

#include <cstdint>

#include "rudo-gfx/vertices/RUDOGfxBuffer.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOIndexBuffer : public RUDOGfxBuffer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOIndexBuffer)
    RUDOIndexBuffer() {
        JB_RTTI_INIT(RUDOGfxBuffer);
        SetTarget(INDEX_BUFFER);
    }

    // Bytes per index: 2, or 4 for any other value.
    void SetIndexSize(uint32_t bytes) { mIndexSize = bytes == 2 ? 2 : 4; }
    uint32_t GetIndexSize() const { return mIndexSize; }
    // The whole primitives of that type (lines, triangles; any other type
    // counts indices) the indices written make.
    uint64_t CountElements(uint32_t primType);

    // Index i from the bytes (no cursor); 0 past the end.
    uint32_t GetIndex(uint32_t i);
    // One index at the cursor, which advances (the low 16 bits when narrow).
    void WriteIndex(uint32_t value);
    // Replaces the bytes with `length` bytes of `sourceSize`-byte indices
    // read from the stream's cursor, converted to this buffer's width.
    // Refused, with `error` set and nothing changed, when the stream holds
    // fewer bytes than asked for or the converted size does not fit.
    bool CopyFromStream(JBStream& stream, uint64_t length, uint32_t sourceSize, const char** error = nullptr);
    // The same, answering the refusal's reason, or null when copied.
    const char* CopyIndicesFrom(JBStream& stream, uint64_t length, uint32_t sourceSize);
    // The bytes from the stream's cursor to its end.
    static uint64_t BytesLeft(JBStream& stream);
    // "%d: %d\n" for every index before the cursor; the cursor stays.
    void PrintIndices();

    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

    uint32_t mIndexSize = 2;
};
