// Field reads and writes of input event records: little-endian, packed.
//
// A record is u8 device id, u8 sensor id, f64 time, then the payload of the
// sensor class in that slot. A read that gets fewer bytes than its width
// yields the default given (0 unless the sensor names another).
#pragma once

#include <cstdint>
#include <cstring>

#include "jb-stream/JBStream.h"

namespace rudo_input {

constexpr uint64_t RECORD_HEADER_SIZE = 10;

// Set when a field read got fewer bytes than its width, or a record claimed
// more bytes than its stream holds: a recording that ends inside a record.
// The drain clears it before each record (reads happen on the update thread).
inline bool& ShortReadFlag() {
    static thread_local bool flag = false;
    return flag;
}

template <class V>
inline V Read(JBStream& stream, V def = V()) {
    static_assert(sizeof(V) <= 8, "record fields are at most 8 bytes");
    unsigned char bytes[sizeof(V)];
    if (stream.ReadBytes(bytes, sizeof(V)).size != sizeof(V)) {
        ShortReadFlag() = true;
        return def;
    }
    // The engine runs on little-endian machines only, so the bytes are the value.
    V value;
    std::memcpy(&value, bytes, sizeof(V));
    return value;
}

template <class V>
inline void Write(JBStream& stream, V value) {
    stream.WriteBytes(&value, sizeof(V));
}

// Bytes left between the cursor and the end (0 when the length is unknown).
inline uint64_t Remaining(JBStream& stream) {
    const uint64_t length = stream.GetLength();
    const uint64_t cursor = stream.GetCursor();
    if (length == JB_STREAM_UNKNOWN_LENGTH || cursor >= length) return 0;
    return length - cursor;
}

}  // namespace rudo_input
