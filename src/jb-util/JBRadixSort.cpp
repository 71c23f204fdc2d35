#include "jb-util/JBRadixSort.h"

JBRadixRecord32* JBRadixSort32(JBRadixRecord32* records, JBRadixRecord32* scratch, uint32_t count) {
    if (count == 0) return records;

    // One read pass: the four byte histograms, and whether the keys are
    // already in order (the common case, which then costs nothing more).
    uint16_t histograms[4][256] = {};
    bool sorted = true;
    uint32_t previous = records[0].key;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t key = records[i].key;
        if (key < previous) sorted = false;
        previous = key;
        ++histograms[0][key & 0xFF];
        ++histograms[1][(key >> 8) & 0xFF];
        ++histograms[2][(key >> 16) & 0xFF];
        ++histograms[3][key >> 24];
    }
    if (sorted) return records;

    JBRadixRecord32* from = records;
    JBRadixRecord32* to = scratch;
    const uint32_t firstKey = records[0].key;
    for (uint32_t b = 0; b < 4; ++b) {
        const uint32_t shift = b * 8;
        uint16_t* histogram = histograms[b];
        // Every record has the same value in this byte: the pass would not move anything.
        if (histogram[(firstKey >> shift) & 0xFF] == count) continue;

        uint16_t offset = 0;
        for (uint32_t v = 0; v < 256; ++v) {
            const uint16_t n = histogram[v];
            histogram[v] = offset;
            offset = static_cast<uint16_t>(offset + n);
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = (from[i].key >> shift) & 0xFF;
            std::memcpy(&to[histogram[v]++], &from[i], sizeof(JBRadixRecord32));
        }
        JBRadixRecord32* t = from;
        from = to;
        to = t;
    }
    return from;
}
