// Runs of values packed at 1, 4, 8, 16, 24 or 32 bits in caller-owned bytes.
// Depth 1 puts the first value in the lowest bit of a byte, depth 4 in the low
// nibble; depths 16 to 32 are little-endian. Other depths are no packing:
// reads give 0 and writes, copies and clears do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

struct JBBitBuffer {
    static bool IsValidDepth(uint32_t depth);
    // Bytes for count values (depth 1 and 4 round up; others count * (depth / 8)).
    static size_t GetRowSize(uint32_t depth, size_t count);
    static uint32_t GetValue(const void* buffer, size_t index, uint32_t depth);
    // Stores the low depth bits of value; other bits of a shared byte stay.
    static void SetValue(void* buffer, uint32_t value, size_t index, uint32_t depth);
    // Copies count values; destination bits outside the run never change.
    // Overlapping runs are copied as if through a temporary.
    static void Copy(void* dst, size_t dstIndex, const void* src, size_t srcIndex, size_t count, uint32_t depth);
    static void Clear(void* buffer, size_t index, size_t count, uint32_t depth);
};
