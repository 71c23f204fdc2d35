// JBRadixSort32: a stable radix sort of records by an unsigned 32-bit key.
//
//   JBRadixRecord32* sorted = JBRadixSort32 (records, scratch, count);
//
// A record is the key followed directly by a 64-bit payload, packed (12
// bytes). The scratch buffer holds `count` records. The result is whichever
// of the two buffers received the last pass (the input when no pass was
// needed): always use the returned pointer. At most 65535 records (the
// histograms count in 16 bits). Nothing is allocated.
//
// Sorting floats: key = JBRadixFloatKey (f), which orders keys as numbers.
#pragma once

#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
struct JBRadixRecord32 {
    uint32_t key;
    uint64_t payload;
};
#pragma pack(pop)
static_assert(sizeof(JBRadixRecord32) == 12, "radix records are packed");

constexpr uint32_t JB_RADIX_SORT_MAX_COUNT = 65535;

JBRadixRecord32* JBRadixSort32(JBRadixRecord32* records, JBRadixRecord32* scratch, uint32_t count);

// The float's bits turned into a key that sorts as the number does.
inline uint32_t JBRadixFloatKey(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}
