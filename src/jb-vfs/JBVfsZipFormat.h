// Little-endian field access and the record layouts of the zip format, shared
// by the zip reader and the timestamp strip.
#pragma once

#include <cstdint>
#include <cstdio>

namespace jbzip {

const uint32_t kEndSignature = 0x06054b50;
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kLocalSignature = 0x04034b50;
const size_t kEndSize = 22;
const size_t kCentralSize = 46;
const size_t kLocalSize = 30;

// Central-directory header field offsets.
const size_t kCenFlags = 8, kCenMethod = 10, kCenTime = 12, kCenDate = 14, kCenCrc = 16, kCenCompSize = 20,
             kCenSize = 24, kCenNameLen = 28, kCenExtraLen = 30, kCenCommentLen = 32, kCenLocalOffset = 42;
// Local header field offsets.
const size_t kLocFlags = 6, kLocMethod = 8, kLocTime = 10, kLocDate = 12, kLocCrc = 14, kLocCompSize = 18,
             kLocSize = 22, kLocNameLen = 26, kLocExtraLen = 28;

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Reads exactly n bytes at a file offset; false when the file is shorter.
inline bool ReadAt(FILE* f, uint64_t offset, void* out, size_t n) {
    if (offset > uint64_t(INT64_MAX)) return false;
    if (fseeko(f, off_t(offset), SEEK_SET) != 0) return false;
    return fread(out, 1, n, f) == n;
}

}  // namespace jbzip
