// Index buffers: index access, the converting copy, the debug print and
// the stored index width.
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

#include "jb-gfx/JGLEnum.h"
#include "rudo-lua/RUDOLuaState.h"

namespace {
// Larger copies are refused rather than attempted.
constexpr uint64_t kIndexCopyLimit = uint64_t(1) << 32;
}  // namespace

// Returns 0 when there are no bytes or the index doesn't fit entirely, which looks the same as a
// stored 0. The offset is computed in 64 bits so that a large i can't wrap: at width 2, i = 3
// starts at byte 6 and needs a length of 8.
uint32_t RUDOIndexBuffer::GetIndex(uint32_t i) {
    const uint8_t* bytes = static_cast<const uint8_t*>(GetBuffer());
    const uint64_t at = static_cast<uint64_t>(i) * mIndexSize;
    if (!bytes || at + mIndexSize > GetLength()) return 0;
    if (mIndexSize == 4) {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, bytes + at, 2);
    return v;
}

// Writes at the cursor in the buffer's own width. Two-byte buffers keep the low 16 bits, so 65537
// is stored as 1.
void RUDOIndexBuffer::WriteIndex(uint32_t value) {
    if (mIndexSize == 4) {
        WriteBytes(&value, 4);
        return;
    }
    const uint16_t narrow = static_cast<uint16_t>(value);
    WriteBytes(&narrow, 2);
}

// Turns the result into a message: null means success, otherwise a string literal the caller must
// not free.
const char* RUDOIndexBuffer::CopyIndicesFrom(JBStream& stream, uint64_t length, uint32_t sourceSize) {
    const char* error = nullptr;
    return CopyFromStream(stream, length, sourceSize, &error) ? nullptr : error;
}

uint64_t RUDOIndexBuffer::BytesLeft(JBStream& stream) {
    const uint64_t length = stream.GetLength(), cursor = stream.GetCursor();
    // A cursor at or past the end gives 0; the plain unsigned subtraction would wrap to a huge
    // count.
    return length > cursor ? length - cursor : 0;
}

// Converts between index widths while copying. With length 12 and sourceSize 2 it reads 6 indices,
// and a four-byte buffer reserves 24 bytes for them. Both refusals come before Reserve, so a
// failed call leaves the present contents alone.
bool RUDOIndexBuffer::CopyFromStream(JBStream& stream, uint64_t length, uint32_t sourceSize, const char** error) {
    if (sourceSize == 0) return true;  // nothing to copy
    const uint32_t from = sourceSize == 4 ? 4 : 2;
    // A trailing partial index is dropped: 7 bytes at width 2 give 3 indices.
    const uint64_t count = length / sourceSize;
    const uint64_t have = stream.GetLength();
    const uint64_t cursor = stream.GetCursor();
    const uint64_t available = have > cursor ? have - cursor : 0;
    if (count > kIndexCopyLimit / 4) {
        if (error) *error = "too many indices for one buffer";
        return false;
    }
    if (count * from > available) {
        if (error) *error = "the stream ends before the indices asked for";
        return false;
    }
    Reserve(count * mIndexSize);
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t value = 0;
        if (from == 4) {
            // A short read stores 0, so the number of indices written still matches the storage
            // reserved.
            if (stream.ReadBytes(&value, 4).size != 4) value = 0;
        } else {
            uint16_t narrow = 0;
            if (stream.ReadBytes(&narrow, 2).size != 2) narrow = 0;
            value = narrow;
        }
        WriteIndex(value);
    }
    // The writes left the cursor behind the last index, so this update covers the whole copy.
    ScheduleForGPUUpdate();
    return true;
}

// Prints the indices before the cursor, those written since the last upload, by rewinding and
// reading them back through the stream.
void RUDOIndexBuffer::PrintIndices() {
    const uint64_t b = GetCursor();
    const uint64_t n = b / mIndexSize;
    if (n == 0) return;
    SetCursor(0);
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t value = 0;
        if (mIndexSize == 4) {
            if (ReadBytes(&value, 4).size != 4) value = 0;
        } else {
            uint16_t narrow = 0;
            if (ReadBytes(&narrow, 2).size != 2) narrow = 0;
            value = narrow;
        }
        std::printf("%d: %d\n", static_cast<int>(i), static_cast<int>(value));
    }
    // Reading moved the cursor. Restoring the exact byte position, including any partial index,
    // keeps the pending upload at its full size.
    SetCursor(b);
}

void RUDOIndexBuffer::SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) {
    RUDOGfxBuffer::SerializeOut(state, serializer);
    lua_State* L = state;
    if (lua_type(L, -1) != LUA_TTABLE) return;
    lua_pushnumber(L, mIndexSize);
    lua_setfield(L, -2, "mIndexSize");
}

void RUDOIndexBuffer::SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) {
    // The base restores raw bytes, so it doesn't need the width first, and it leaves the table on
    // top for the lookup below.
    RUDOGfxBuffer::SerializeIn(state, serializer);
    lua_State* L = state;
    const int table = lua_gettop(L);
    if (table == 0 || lua_type(L, table) != LUA_TTABLE) return;
    lua_getfield(L, table, "mIndexSize");
    // Indices are two bytes wide or four; any other stored number (NaN and
    // negatives too) reads as four, as an unknown width always has.
    const double size = lua_tonumber(L, -1);
    // A missing field reads as 0 and so gives four.
    SetIndexSize(size >= 2 && size < 3 ? 2 : 4);
    lua_pop(L, 1);
}

// Counts from the reserved length, not the cursor, and drops incomplete primitives. 36 bytes at
// width 2 are 18 indices: 9 lines, 6 triangles, or 18 for any other type.
uint64_t RUDOIndexBuffer::CountElements(uint32_t primType) {
    const uint64_t n = mIndexSize ? GetLength() / mIndexSize : 0;
    return primType == JGL_PRIM_LINES ? n / 2 : primType == JGL_PRIM_TRIANGLES ? n / 3 : n;
}
