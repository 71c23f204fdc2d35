// Packed bit buffers: every depth, every bit phase, checked against a naive
// value-by-value model; buffers are sized exactly so the address sanitizer
// sees any byte touched beyond the run.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "JBOracleTable.h"
#include "jb-math/JBBitBuffer.h"

namespace {

// The depths that pack values. OtherDepthsAreNoPacking covers some that do not.
const uint32_t kDepths[] = {1, 4, 8, 16, 24, 32};

// Depth 32 is split off because shifting a 32-bit value by 32 is undefined.
uint32_t Mask(uint32_t depth) { return depth == 32 ? 0xffffffffu : ((1u << depth) - 1u); }

// Random contents make a stray write visible, where a buffer of zeros could hide a wrongly cleared
// bit.
std::vector<uint8_t> RandomBytes(size_t n, std::mt19937& gen) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = (uint8_t)gen();
    return v;
}

// The naive model: values read and written one at a time.
std::vector<uint32_t> Values(const std::vector<uint8_t>& buf, size_t n, uint32_t depth) {
    // The model reads through GetValue, so it rests on the layouts that ExplicitLayouts pins down
    // by hand.
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(JBBitBuffer::GetValue(buf.data(), i, depth));
    return out;
}

}  // namespace

// Sizes round up to whole bytes: 9 one-bit values need 2, and 3 nibbles are 12 bits and also need
// 2. The unsupported depth 2 gives 0.
TEST(JBBitBuffer, RowSizes) {
    EXPECT_EQ(JBBitBuffer::GetRowSize(1, 9), 2u);
    EXPECT_EQ(JBBitBuffer::GetRowSize(1, 8), 1u);
    EXPECT_EQ(JBBitBuffer::GetRowSize(1, 0), 0u);
    EXPECT_EQ(JBBitBuffer::GetRowSize(4, 3), 2u);
    EXPECT_EQ(JBBitBuffer::GetRowSize(8, 3), 3u);
    EXPECT_EQ(JBBitBuffer::GetRowSize(16, 3), 6u);
    EXPECT_EQ(JBBitBuffer::GetRowSize(24, 3), 9u);
    EXPECT_EQ(JBBitBuffer::GetRowSize(32, 3), 12u);
    EXPECT_EQ(JBBitBuffer::GetRowSize(2, 3), 0u);
}

TEST(JBBitBuffer, ExplicitLayouts) {
    uint8_t b[4] = {0xff, 0x00, 0xff, 0x00};
    // Index 9 is bit 1 of byte 1, counted from the lowest bit, hence 0x02. Byte 0 must keep its
    // ones.
    JBBitBuffer::SetValue(b, 1, 9, 1);
    EXPECT_EQ(b[1], 0x02);
    EXPECT_EQ(b[0], 0xff);
    EXPECT_EQ(JBBitBuffer::GetValue(b, 9, 1), 1u);
    // Storing 0 has to clear the bit too: 0xff without bit 3 is 0xf7.
    JBBitBuffer::SetValue(b, 0, 3, 1);
    EXPECT_EQ(b[0], 0xf7);

    uint8_t n[2] = {0, 0};
    // Even indices take the low nibble and odd ones the high, so 0xa and then 0x5 make 0x5a.
    JBBitBuffer::SetValue(n, 0xa, 0, 4);
    JBBitBuffer::SetValue(n, 0x5, 1, 4);
    JBBitBuffer::SetValue(n, 0x3c, 2, 4);  // only the low nibble is stored
    EXPECT_EQ(n[0], 0x5a);
    EXPECT_EQ(n[1], 0x0c);

    uint8_t t[6] = {9, 9, 9, 9, 9, 9};
    // Index 1 starts at byte 3. The top byte 0xaa does not fit in 24 bits and is dropped, and the
    // rest is stored lowest byte first.
    JBBitBuffer::SetValue(t, 0xaabbccdd, 1, 24);
    EXPECT_EQ(t[0], 9);
    EXPECT_EQ(t[3], 0xdd);
    EXPECT_EQ(t[4], 0xcc);
    EXPECT_EQ(t[5], 0xbb);
    EXPECT_EQ(JBBitBuffer::GetValue(t, 1, 24), 0xbbccddu);

    uint8_t w[4];
    JBBitBuffer::SetValue(w, 0x11223344, 0, 32);
    EXPECT_EQ(w[0], 0x44);
    EXPECT_EQ(w[3], 0x11);
    // Index 1 covers bytes 2 and 3, so it replaces the upper half of the word just written.
    JBBitBuffer::SetValue(w, 0xbeef, 1, 16);
    EXPECT_EQ(w[2], 0xef);
    EXPECT_EQ(w[3], 0xbe);
}

// An unsupported depth must read as 0 and leave memory alone in all three writing calls, which the
// compare with orig checks for each depth.
TEST(JBBitBuffer, OtherDepthsAreNoPacking) {
    uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t orig[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (uint32_t depth : {0u, 2u, 3u, 12u, 64u}) {
        EXPECT_EQ(JBBitBuffer::GetValue(b, 1, depth), 0u);
        JBBitBuffer::SetValue(b, 0xffffffff, 1, depth);
        JBBitBuffer::Copy(b, 0, b, 1, 3, depth);
        JBBitBuffer::Clear(b, 0, 3, depth);
        EXPECT_EQ(0, memcmp(b, orig, 8));
    }
}

TEST(JBBitBuffer, SetThenGetAtEveryDepth) {
    std::mt19937 gen(3);
    for (uint32_t depth : kDepths) {
        // 37 values leave part of the last byte unused at depths 1 and 4: 3 spare bits and one
        // spare nibble.
        const size_t n = 37;
        std::vector<uint8_t> buf(JBBitBuffer::GetRowSize(depth, n), 0);
        std::vector<uint32_t> want(n);
        for (size_t i = 0; i < n; ++i) {
            // The value goes in with all 32 bits, so SetValue itself must drop those above the
            // depth. The expected value is masked to match.
            uint32_t v = (uint32_t)gen();
            JBBitBuffer::SetValue(buf.data(), v, i, depth);
            want[i] = v & Mask(depth);
        }
        // Overwrite in a scrambled order: neighbours sharing a byte must survive.
        for (size_t i = 0; i < n; i += 3) {
            // A step of 3 shares no factor with 8 or 2, so the rewrites reach all eight bit
            // positions and both nibbles.
            uint32_t v = (uint32_t)gen();
            JBBitBuffer::SetValue(buf.data(), v, i, depth);
            want[i] = v & Mask(depth);
        }
        EXPECT_EQ(Values(buf, n, depth), want) << "depth " << depth;
    }
}

TEST(JBBitBuffer, StatedCopyAndClearCases) {
    // 23 one-bit values from source index 8 to destination index 3 over ones.
    uint8_t src[4] = {0x00, 0x00, 0x00, 0x00};
    uint8_t dst[4] = {0xff, 0xff, 0xff, 0xff};
    JBBitBuffer::Copy(dst, 3, src, 8, 23, 1);
    // Joined lowest byte first, value i is bit i. The 23 copied zeros fill bits 3 to 25, which
    // leaves 0xfc000007.
    uint32_t bits = dst[0] | (dst[1] << 8) | (dst[2] << 16) | ((uint32_t)dst[3] << 24);
    EXPECT_EQ(bits, ~(((1u << 23) - 1u) << 3));

    uint8_t s2[1] = {0x00}, d2[1] = {0xff};
    // The run starts and ends inside one byte: only bits 3 and 4 are cleared, and 0xff becomes
    // 0xe7.
    JBBitBuffer::Copy(d2, 3, s2, 3, 2, 1);
    EXPECT_EQ(d2[0], 0xe7);

    uint8_t c[2] = {0xff, 0xff};
    // Values 6 to 10 span two bytes: the top two bits of the first and the low three of the
    // second.
    JBBitBuffer::Clear(c, 6, 5, 1);
    EXPECT_EQ(c[0], 0x3f);
    EXPECT_EQ(c[1], 0xf8);

    uint8_t z[2] = {0xff, 0xff};
    // An empty run that starts in mid-byte must not touch that byte.
    JBBitBuffer::Clear(z, 3, 0, 1);
    EXPECT_EQ(z[0], 0xff);
}

TEST(JBBitBuffer, CopyEveryPhaseAndLengthMatchesModel) {
    std::mt19937 gen(11);
    for (uint32_t depth : kDepths) {
        // At depth 1, offsets up to 15 pair each source bit phase with each destination phase, and
        // 40 values are enough for runs over several whole bytes.
        const size_t maxCount = depth == 1 ? 40 : 20;
        const size_t maxOffset = depth == 1 ? 16 : 5;
        for (size_t s = 0; s < maxOffset; ++s)
            for (size_t d = 0; d < maxOffset; ++d)
                for (size_t count = 0; count <= maxCount; ++count) {
                    // The row ends with the last copied value, so a read past it leaves the
                    // allocation. With offset and count both 0 the vector is empty and its data
                    // pointer may be null.
                    std::vector<uint8_t> src = RandomBytes(JBBitBuffer::GetRowSize(depth, s + count), gen);
                    std::vector<uint8_t> dst = RandomBytes(JBBitBuffer::GetRowSize(depth, d + count), gen);
                    size_t dstN = d + count;
                    // Spare values in the last destination byte are outside the run too.
                    size_t dstAll = depth < 8 ? dst.size() * 8 / depth : dstN;
                    // At depth 1 with d + count = 9, dst has 2 bytes, so 16 values are compared
                    // and the 7 past the run must keep their random bits.
                    std::vector<uint32_t> want = Values(dst, dstAll, depth);
                    for (size_t i = 0; i < count; ++i) want[d + i] = JBBitBuffer::GetValue(src.data(), s + i, depth);
                    JBBitBuffer::Copy(dst.data(), d, src.data(), s, count, depth);
                    ASSERT_EQ(Values(dst, dstAll, depth), want)
                        << "depth " << depth << " src " << s << " dst " << d << " count " << count;
                }
    }
}

TEST(JBBitBuffer, OverlappingCopyActsThroughTemporary) {
    std::mt19937 gen(5);
    for (uint32_t depth : {1u, 4u, 8u, 24u}) {
        const size_t n = 64;
        for (size_t s = 0; s < 20; ++s)
            for (size_t d = 0; d < 20; ++d) {
                // The larger offset limits the count so that both runs stay within n: s = 5 and d
                // = 2 give 59.
                size_t count = n - (s > d ? s : d);
                std::vector<uint8_t> buf = RandomBytes(JBBitBuffer::GetRowSize(depth, n), gen);
                std::vector<uint32_t> want = Values(buf, n, depth);
                // The source values come from this untouched copy. Reading them from want would
                // pick up values already replaced when d is greater than s.
                std::vector<uint32_t> before = want;
                for (size_t i = 0; i < count; ++i) want[d + i] = before[s + i];
                JBBitBuffer::Copy(buf.data(), d, buf.data(), s, count, depth);
                ASSERT_EQ(Values(buf, n, depth), want) << "depth " << depth << " src " << s << " dst " << d;
            }
    }
}

TEST(JBBitBuffer, ClearEveryPhaseAndLengthMatchesModel) {
    std::mt19937 gen(13);
    for (uint32_t depth : kDepths) {
        // Starts up to 16 and counts up to 33 reach each bit phase, with runs inside one byte as
        // well as over several.
        for (size_t at = 0; at < 17; ++at)
            for (size_t count = 0; count <= 33; ++count) {
                std::vector<uint8_t> buf = RandomBytes(JBBitBuffer::GetRowSize(depth, at + count), gen);
                // Spare values in the last byte are compared too, as in the copy test.
                size_t all = depth < 8 ? buf.size() * 8 / depth : at + count;
                std::vector<uint32_t> want = Values(buf, all, depth);
                for (size_t i = 0; i < count; ++i) want[at + i] = 0;
                JBBitBuffer::Clear(buf.data(), at, count, depth);
                ASSERT_EQ(Values(buf, all, depth), want) << "depth " << depth << " at " << at << " count " << count;
            }
    }
}

TEST(JBBitBufferOracle, PackingMatchesNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy");
    // Values written one by one must give the bytes numpy packs the same
    // values into (bit order little for depth 1, low nibble first for depth 4,
    // little-endian words).
    std::mt19937 gen(17);
    // A table line holds the depth, the count, that many values and then the packed bytes, all in
    // decimal.
    std::string code =
        "import sys, numpy as np\n"
        "fails = 0\n"
        "for line in open(sys.argv[1]):\n"
        "    p = line.split(); depth = int(p[0]); n = int(p[1])\n"
        "    vals = np.array([int(x) for x in p[2:2 + n]], dtype=np.uint64)\n"
        "    got = bytes(int(x) for x in p[2 + n:])\n"
        "    if depth == 1: want = np.packbits(vals.astype(np.uint8), bitorder='little').tobytes()\n"
        "    elif depth == 4:\n"
        "        v = np.concatenate([vals, np.zeros(n % 2, np.uint64)]).astype(np.uint8)\n"
        "        want = (v[0::2] | (v[1::2] << 4)).astype(np.uint8).tobytes()\n"
        "    elif depth == 24:\n"
        "        want = b''.join(int(x).to_bytes(3, 'little') for x in vals)\n"
        "    else: want = vals.astype({8: '<u1', 16: '<u2', 32: '<u4'}[depth]).tobytes()\n"
        "    if got != want: fails += 1; print('FAIL depth', depth, got.hex(), want.hex())\n"
        "print('ok'); sys.exit(1 if fails else 0)\n";
    std::string table;
    for (uint32_t depth : kDepths)
        for (size_t n : {1u, 7u, 9u, 33u}) {
            // The counts are all odd, so depths 1 and 4 leave unused bits in the last byte. numpy
            // pads those with zeros, so the buffer must start at zero.
            std::vector<uint8_t> buf(JBBitBuffer::GetRowSize(depth, n), 0);
            table += std::to_string(depth) + " " + std::to_string(n);
            for (size_t i = 0; i < n; ++i) {
                // Masked before it is written to the table, because to_bytes(3) raises an error on
                // a value wider than 24 bits.
                uint32_t v = (uint32_t)gen() & Mask(depth);
                JBBitBuffer::SetValue(buf.data(), v, i, depth);
                table += " " + std::to_string(v);
            }
            for (uint8_t b : buf) table += " " + std::to_string(b);
            table += "\n";
        }
    jbtest::TempDir dir;
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("t.txt"), table));
    std::string out;
    // The exit code carries the verdict. The script prints ok even after failed rows, so the
    // second check only shows that it reached its end.
    EXPECT_EQ(jbtest::RunPythonCode(code, {dir.file("t.txt")}, &out), 0) << out;
    EXPECT_NE(out.find("ok"), std::string::npos) << out;
}
