/*
 * Compares the radix sort with std::stable_sort and checks which of its two buffers holds the
 * result. Each record carries its original index as payload, so equal keys that swap places show
 * up as a payload mismatch. The shared helper sizes the scratch buffer, sorts, compares, and hands
 * back the sort's pointer for the caller to test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "jb-util/JBRadixSort.h"

namespace {

std::vector<JBRadixRecord32> Records(const std::vector<uint32_t>& keys) {
    std::vector<JBRadixRecord32> r(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) r[i] = {keys[i], static_cast<uint64_t>(i)};
    return r;
}

// Sorts and checks against std::stable_sort on the same records; returns
// the pointer the sort gave.
JBRadixRecord32* SortAndCheck(std::vector<JBRadixRecord32>& records, std::vector<JBRadixRecord32>& scratch) {
    // Copied before the sort, which may overwrite the input buffer with the output of a later
    // pass.
    std::vector<JBRadixRecord32> expected = records;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const JBRadixRecord32& a, const JBRadixRecord32& b) { return a.key < b.key; });
    scratch.resize(records.size());
    JBRadixRecord32* sorted = JBRadixSort32(records.data(), scratch.data(), static_cast<uint32_t>(records.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        // The casts make copies: EXPECT_EQ takes its arguments by reference, and fields of a
        // packed record may be misaligned.
        EXPECT_EQ(uint32_t(sorted[i].key), uint32_t(expected[i].key)) << i;
        EXPECT_EQ(uint64_t(sorted[i].payload), uint64_t(expected[i].payload)) << i;
    }
    return sorted;
}

TEST(RadixSort, MatchesStableSortOnRandomKeys) {
    std::mt19937 rng(12345);
    // 65535 is the largest count the sort's 16-bit histograms can hold.
    for (uint32_t count : {1u, 2u, 17u, 1000u, 65535u}) {
        for (uint32_t range : {0u, 4u, 300u, 0xFFFFFFFFu}) {
            std::vector<uint32_t> keys(count);
            // Range 0 gives all records the key 7, and range 4 only five different keys, so
            // stability is tested hard. The sum is 64-bit because 0xFFFFFFFF + 1 would wrap to 0
            // in 32 bits and make the modulo divide by zero.
            for (uint32_t& k : keys) k = range ? static_cast<uint32_t>(rng() % (uint64_t(range) + 1)) : 7;
            std::vector<JBRadixRecord32> records = Records(keys), scratch;
            SortAndCheck(records, scratch);
        }
    }
}

TEST(RadixSort, WhichBufferHoldsTheResult) {
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        bool inScratch;  // else in the input
    };
    // Each pass that runs swaps the buffers, and a byte that is equal in all keys costs no pass.
    // An odd number of passes therefore ends in scratch, an even number in the input.
    const Case cases[] = {
        {"already non-decreasing: untouched", {1, 2, 2, 0x01000000, 0xFFFFFFFF}, false},
        {"differ only in the lowest byte: one pass", {0xAB000003, 0xAB000001, 0xAB000002}, true},
        {"differ in two bytes: two passes", {0x0200, 0x0101, 0x0001}, false},
        {"differ in three bytes: three passes", {0x030000, 0x010100, 0x000001}, true},
        {"differ in all four bytes: four passes", {0x04000000, 0x01010101, 0x00000001}, false},
        {"differ only in the top byte: one pass", {0x03000000, 0x01000000, 0x02000000}, true},
    };
    for (const Case& c : cases) {
        std::vector<JBRadixRecord32> records = Records(c.keys), scratch;
        JBRadixRecord32* sorted = SortAndCheck(records, scratch);
        EXPECT_EQ(sorted, c.inScratch ? scratch.data() : records.data()) << c.name;
    }
}

TEST(RadixSort, EmptyAndEqualKeys) {
    JBRadixRecord32 one{5, 9};
    JBRadixRecord32 scratch[1];
    // With a count of 0 the input pointer comes back before any key is read.
    EXPECT_EQ(JBRadixSort32(&one, scratch, 0), &one);
    // Equal keys keep their input order (payloads stay 0, 1, 2, ...).
    std::vector<JBRadixRecord32> records = Records({9, 3, 9, 3, 9, 3}), s;
    JBRadixRecord32* sorted = SortAndCheck(records, s);
    // The keys 3 come first with payloads 1, 3, 5, then the keys 9 with 0, 2, 4.
    EXPECT_EQ(uint64_t(sorted[0].payload), 1u);
    EXPECT_EQ(uint64_t(sorted[3].payload), 0u);
}

TEST(RadixSort, FloatKeysOrderAsNumbers) {
    const std::vector<float> values = {3.5f, -0.0f, -7.25f, 0.0f, 1e-30f, -1e30f, 2.0f, -2.0f};
    std::vector<JBRadixRecord32> records(values.size()), scratch(values.size());
    for (size_t i = 0; i < values.size(); ++i) records[i] = {JBRadixFloatKey(values[i]), i};
    JBRadixRecord32* sorted = JBRadixSort32(records.data(), scratch.data(), static_cast<uint32_t>(values.size()));
    // Compares with less-or-equal because -0.0 and 0.0 get different keys, 0x7FFFFFFF and
    // 0x80000000, yet are equal as numbers.
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[sorted[i - 1].payload], values[sorted[i].payload]);
}

}  // namespace
