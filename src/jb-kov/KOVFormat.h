// Layout constants of the packed asset archive ("kov").
//
// A file is a fixed 8-byte header (signature "7j", version 0, one reserved
// byte, u32 entry count), then one row per entry (zero-terminated path, u32
// data offset, u32 kind, u32 size, u32 stored size), then the entries' stored
// bytes. All integers are little-endian.
#pragma once

#include <cstdint>

namespace KOV {

constexpr uint16_t kSignature = 0x6A37;  // the bytes '7' 'j' read little-endian
constexpr uint8_t kVersion = 0;
constexpr uint32_t kHeaderSize = 8;     // signature, version, reserved, count
constexpr uint32_t kRowFixedSize = 16;  // the four u32 fields after the path

// Compression kinds of an entry. Kinds 2 and 3 are both one zstd frame.
enum Kind : uint32_t {
    kKindStored = 0,
    kKindLZ4 = 1,
    kKindZSTD = 2,
    kKindZSTDAlt = 3,
};

constexpr int kLZ4Level = 9;
// An LZ4 block expands at most about 255 times (one length byte adds at most
// 255 bytes of output), so a row claiming more than this for its stored
// bytes is refused before anything is allocated for it.
constexpr uint64_t kLZ4MaxExpansion = 255;  // high-compression default level
constexpr int kZSTDLevel = 1;
// A zstd block decodes to at most 128 KiB and takes at least 4 bytes (its
// 3-byte header and one byte of a run), so no frame expands more than this.
constexpr uint64_t kZSTDMaxExpansion = 32768;

// Chunk sizes of the entry streams, and the most compressed input read at once.
// Stored chunks are 64 KiB: large enough that the file is read in few
// calls, small enough that entries up to it are kept whole in memory.
constexpr uint64_t kFileChunkSize = 65536;
constexpr uint64_t kZSTDChunkSize = 131072;
constexpr uint64_t kZSTDInputSize = 8192;

inline bool IsZSTDKind(uint32_t kind) { return kind == kKindZSTD || kind == kKindZSTDAlt; }

// False when an LZ4 block of storedSize bytes cannot decode to size bytes.
inline bool LZ4SizeIsPossible(uint32_t storedSize, uint32_t size) {
    return uint64_t(size) <= uint64_t(storedSize) * kLZ4MaxExpansion;
}

// False when a zstd frame of storedSize bytes cannot decode to size bytes.
inline bool ZSTDSizeIsPossible(uint32_t storedSize, uint32_t size) {
    return uint64_t(size) <= uint64_t(storedSize) * kZSTDMaxExpansion;
}

}  // namespace KOV
