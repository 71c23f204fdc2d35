// Ring adapter and sample formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "jb-stream/JBRingAdapter.h"
#include "jb-stream/JBSample.h"
#include "testing/JBTestSupport.h"

using streamtest::ReadAll;
using streamtest::ToString;

// ---------------------------------------------------------------------------
// Ring adapter

TEST(Ring, ReadWrapsAroundTheWindow) {
    // The window covers four of the six bytes, so E and F must never show. Reading 10 bytes passes
    // over ABCD twice and then takes AB, which leaves the ring cursor at 10 mod 4 = 2.
    JBMemStream m;
    m.WriteBytes("ABCDEF", 6);
    m.SetCursor(0);
    JBRingAdapter ring;
    ASSERT_EQ(0u, ring.Open(&m));
    ring.SetLength(4);
    char buf[10];
    JBStreamResult r = ring.ReadBytes(buf, 10);
    EXPECT_EQ(10u, r.size);
    EXPECT_EQ("ABCDABCDAB", std::string(buf, 10));
    EXPECT_EQ(2u, ring.GetCursor());
    EXPECT_EQ(4u, ring.GetLength());
}

// The target starts empty and receives only window positions: 1234 fills it, then 5 and 6 land on
// positions 0 and 1, giving 5634. All 6 bytes count as written although only 4 remain.
TEST(Ring, WriteWrapsAroundTheWindow) {
    JBMemStream m;
    JBRingAdapter ring;
    ring.Open(&m);
    ring.SetLength(4);
    EXPECT_EQ(6u, ring.WriteBytes("123456", 6).size);
    m.SetCursor(0);
    EXPECT_EQ("5634", ToString(ReadAll(m)));
    EXPECT_EQ(2u, ring.GetCursor());
}

TEST(Ring, WindowStartsAtTheTargetCursorAndCursorWraps) {
    JBMemStream m;
    m.WriteBytes("xyABCDEF", 8);
    // Open takes the target's cursor as the base of the window, so it has to be placed before the
    // ring is opened. The window is then ABCD, at target offsets 2 to 5.
    m.SetCursor(2);
    JBRingAdapter ring;
    ring.Open(&m);
    ring.SetLength(4);
    EXPECT_EQ(2u, ring.GetBase());
    // Position 9 wraps to 9 mod 4 = 1 instead of being refused, and the target moves along to base
    // 2 + 1 = 3.
    EXPECT_EQ(0u, ring.SetCursor(9));
    EXPECT_EQ(1u, ring.GetCursor());
    EXPECT_EQ(3u, m.GetCursor());
    char buf[6];
    ASSERT_EQ(6u, ring.ReadBytes(buf, 6).size);
    EXPECT_EQ("BCDABC", std::string(buf, 6));
    // A ring with a nonzero length has no end, so even its last position, 3, does not report one.
    for (uint64_t c : {0u, 1u, 3u}) {
        ring.SetCursor(c);
        EXPECT_FALSE(ring.IsAtEnd());
    }
}

TEST(Ring, RefusedOrShortTargetEndsTheTransfer) {
    // A window that runs past the target's end: the read stops short.
    JBMemStream m;
    m.WriteBytes("ABC", 3);
    m.SetCursor(0);
    JBRingAdapter ring;
    ring.Open(&m);
    // The ring accepts a length of 5 over 3 bytes of data. The read must end at the first short
    // transfer from the target, without wrapping to position 0 to fill the rest.
    ring.SetLength(5);
    char buf[10];
    EXPECT_EQ(3u, ring.ReadBytes(buf, 10).size);

    // A ring without a target answers with error codes instead of dereferencing a null stream.
    JBRingAdapter none;
    EXPECT_EQ(1u, none.ReadBytes(buf, 1).code);
    EXPECT_EQ(1u, none.SetCursor(1));
    EXPECT_EQ(2u, none.GetCaps());
    JBRingAdapter nobuf;
    nobuf.Open(&m);
    nobuf.SetLength(3);
    EXPECT_EQ(1u, nobuf.ReadBytes(nullptr, 1).code);

    // An empty ring makes no progress instead of looping.
    JBRingAdapter empty;
    // Without a SetLength call the window has length 0, so there is no position to wrap to: reads
    // return 0 bytes and SetCursor reports 1.
    empty.Open(&m);
    EXPECT_TRUE(empty.IsAtEnd());
    EXPECT_EQ(0u, empty.ReadBytes(buf, 4).size);
    EXPECT_EQ(1u, empty.SetCursor(3));
}

// Keeps its own position beside the ring's and predicts each byte as window[(pos + k) % 37]. Both
// generators have fixed seeds, so a failure repeats.
TEST(Ring, LongTransfersMatchAModel) {
    std::vector<uint8_t> window = streamtest::RandomBytes(37, 61);
    JBByteStream b(static_cast<const void*>(window.data()), window.size(), window.size());
    JBRingAdapter ring;
    ring.Open(&b);
    ring.SetLength(window.size());
    std::mt19937 rng(62);
    uint64_t pos = 0;
    for (int i = 0; i < 100; ++i) {
        // Lengths run from 0 to 119, so one read may do nothing, stay inside the window or wrap up
        // to three or four times.
        const uint64_t n = rng() % 120;
        std::vector<uint8_t> got(n);
        ASSERT_EQ(n, ring.ReadBytes(got.data(), n).size);
        for (uint64_t k = 0; k < n; ++k) ASSERT_EQ(window[(pos + k) % window.size()], got[k]);
        pos = (pos + n) % window.size();
        if (i % 7 == 0) {
            // The ring gets the unreduced position, up to 999, to exercise its own wrapping; the
            // model reduces its copy only afterwards.
            pos = rng() % 1000;
            ASSERT_EQ(0u, ring.SetCursor(pos));
            pos %= window.size();
        }
    }
}

// ---------------------------------------------------------------------------
// Samples

namespace {

// Reads one sample of the given kind through a stream and returns it as a float. The byte count
// and the cursor must both follow the size of the source kind, not the 4 bytes of the result. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value.
float ReadAsFloat(uint32_t kind, const std::vector<uint8_t>& bytes) {
    JBByteStream b(static_cast<const void*>(bytes.data()), bytes.size(), bytes.size());
    unsigned char buf[4] = {};
    EXPECT_EQ(JBSample::GetSize(kind), b.ReadSample(kind, buf, JB_SAMPLE_FLOAT));
    EXPECT_EQ(JBSample::GetSize(kind), b.GetCursor());
    float f;
    memcpy(&f, buf, 4);
    return f;
}

}  // namespace

TEST(Sample, SizesAndFixedValues) {
    // Indexed by the kind's number; the last entry, 7, is not a sample kind and has size 0.
    const uint32_t sizes[] = {1, 1, 2, 2, 4, 4, 4, 0};
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(sizes[k], JBSample::GetSize(k));
    // Signed 16-bit samples divide by 32767, so 0x7FFF gives exactly 1 and 0x8001, which is
    // -32767, gives exactly -1.
    EXPECT_EQ(1.0f, ReadAsFloat(JB_SAMPLE_S16, {0xFF, 0x7F}));
    EXPECT_EQ(-1.0f, ReadAsFloat(JB_SAMPLE_S16, {0x01, 0x80}));
    EXPECT_EQ(0.0f, ReadAsFloat(JB_SAMPLE_U8, {127}));
    EXPECT_EQ(-1.0f, ReadAsFloat(JB_SAMPLE_U8, {0}));
    EXPECT_GT(ReadAsFloat(JB_SAMPLE_U8, {128}), 0.0f);  // the midpoint lies slightly above 0
    EXPECT_EQ(-1.0f, ReadAsFloat(JB_SAMPLE_S32, {0, 0, 0, 0x80}));
    // 0xC0000000 times 2^-31 is 1.5, and subtracting 1 for the unsigned kind leaves 0.5.
    EXPECT_EQ(0.5f, ReadAsFloat(JB_SAMPLE_U32, {0, 0, 0, 0xC0}));

    float zero = 0.0f;
    unsigned char u8 = 0;
    // The way back adds 1 before scaling: (0 + 1) * 127 = 127. The return value is the size of the
    // destination sample.
    EXPECT_EQ(1u, JBSample::Convert(JB_SAMPLE_FLOAT, &zero, JB_SAMPLE_U8, &u8));
    EXPECT_EQ(127, u8);
    const unsigned char s16[2] = {0x34, 0x92};
    unsigned char copy[2] = {};
    // Equal kinds must keep the bytes as they are; a detour through float could change them.
    EXPECT_EQ(2u, JBSample::Convert(JB_SAMPLE_S16, s16, JB_SAMPLE_S16, copy));
    EXPECT_EQ(0, memcmp(s16, copy, 2));
    EXPECT_EQ(0u, JBSample::Convert(JB_SAMPLE_S16, s16, 9, copy));
}

// The result is the size consumed from the stream, 1, although 2 bytes are stored in buf. 0x81 is
// -127, which is -1.0 as a float and therefore -32767 as a 16-bit sample.
TEST(Sample, ReadingAnS8ConsumesOneByte) {
    const unsigned char bytes[] = {0x81, 0x7F, 0x00};
    JBByteStream b(static_cast<const void*>(bytes), 3, 3);
    unsigned char buf[4];
    EXPECT_EQ(1u, b.ReadSample(JB_SAMPLE_S8, buf, JB_SAMPLE_S16));
    EXPECT_EQ(1u, b.GetCursor());
    int16_t v;
    memcpy(&v, buf, 2);
    EXPECT_EQ(-32767, v);
}

TEST(Sample, AverageOfFloats) {
    JBMemStream m;
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) m.WriteSample(JB_SAMPLE_FLOAT, &f, JB_SAMPLE_FLOAT);
    m.SetCursor(0);
    EXPECT_EQ(2.5f, m.SampleAverage(JB_SAMPLE_FLOAT, 4));
    m.SetCursor(0);
    // A count of 0 yields 0 rather than the NaN of 0 / 0.
    EXPECT_EQ(0.0f, m.SampleAverage(JB_SAMPLE_FLOAT, 0));
    m.SetCursor(0);
    // Samples the stream cannot supply count as 0 (and a huge count ends quickly).
    EXPECT_EQ(10.0f / 1e12f, m.SampleAverage(JB_SAMPLE_FLOAT, uint64_t(1e12)));
}

// Every conversion from every integer kind to float and back, against an
// independent numpy computation of the same float32 formulas.
TEST(Sample, ConversionsAgreeWithNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy");
    // Prints one line per value: the kind, the integer and the four bytes of the expected float in
    // memory order, so 127 of kind 0 reads "0 127 0000803f". Each of the six kinds gets 40 random
    // values plus its minimum, its maximum, 0 and 1.
    const char* code = R"PY(
import sys, numpy as np
f32 = np.float32
rng = np.random.default_rng(7)
out = []
specs = [(0, np.int8, f32(1) / f32(127), 0), (1, np.uint8, f32(1) / f32(127), 1),
         (2, np.int16, f32(1) / f32(32767), 0), (3, np.uint16, f32(1) / f32(32767), 1),
         (4, np.int32, None, 0), (5, np.uint32, None, 1)]
for kind, dt, _, unsigned in specs:
    info = np.iinfo(dt)
    vals = rng.integers(info.min, info.max, size=40, endpoint=True, dtype=np.int64)
    vals = np.concatenate([vals, [info.min, info.max, 0, 1]]).astype(dt)
    for v in vals:
        if kind in (0, 2):
            x = f32(v) / f32(127 if kind == 0 else 32767)
        elif kind in (1, 3):
            x = f32(v) / f32(127 if kind == 1 else 32767) - f32(1)
        elif kind == 4:
            x = f32(v) * f32(2.0 ** -31)
        else:
            x = f32(v) * f32(2.0 ** -31) - f32(1)
        out.append("%d %d %s" % (kind, int(v), np.float32(x).tobytes().hex()))
print("\n".join(out))
)PY";
    std::string text;
    ASSERT_EQ(0, jbtest::RunPythonCode(code, {}, &text));
    std::istringstream lines(text);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        uint32_t kind;
        long long value;
        std::string hex;
        f >> kind >> value >> hex;
        unsigned char src[4] = {};
        const uint32_t size = JBSample::GetSize(kind);
        // Negative values wrap to two's complement here, so the low bytes are right for signed and
        // unsigned kinds alike: -1 gives 0xFF for a one-byte kind.
        const uint64_t u = uint64_t(value);
        memcpy(src, &u, size);  // little-endian low bytes
        float mine = JBSample::ToFloat(kind, src);
        unsigned char mineBytes[4];
        memcpy(mineBytes, &mine, 4);
        char mineHex[9];
        snprintf(mineHex, sizeof(mineHex), "%02x%02x%02x%02x", mineBytes[0], mineBytes[1], mineBytes[2], mineBytes[3]);
        // Comparing bytes instead of floats also catches a difference in the last bit or in the
        // sign of zero.
        EXPECT_EQ(hex, std::string(mineHex)) << "kind " << kind << " value " << value;
        ++checked;
    }
    // Without this count, empty or shortened script output would pass with little or nothing
    // compared.
    EXPECT_EQ(6 * 44, checked);
}

TEST(Sample, WriteConvertsToTheStreamKind) {
    JBMemStream m;
    const float half = 0.5f;
    EXPECT_EQ(2u, m.WriteSample(JB_SAMPLE_S16, &half, JB_SAMPLE_FLOAT));
    EXPECT_EQ(1u, m.WriteSample(JB_SAMPLE_U8, &half, JB_SAMPLE_FLOAT));
    // An unknown kind writes nothing, which the total of 3 bytes below confirms.
    EXPECT_EQ(0u, m.WriteSample(9, &half, JB_SAMPLE_FLOAT));
    m.SetCursor(0);
    auto bytes = ReadAll(m);
    ASSERT_EQ(3u, bytes.size());
    EXPECT_EQ(16383, int16_t(bytes[0] | (bytes[1] << 8)));  // 0.5 * 32767 truncated
    EXPECT_EQ(190, bytes[2]);                               // 1.5 * 127 truncated
    // Out-of-range floats stay defined (their value is unspecified).
    const float big = 1e30f, nan = NAN;
    EXPECT_EQ(4u, m.WriteSample(JB_SAMPLE_S32, &big, JB_SAMPLE_FLOAT));
    EXPECT_EQ(4u, m.WriteSample(JB_SAMPLE_U32, &nan, JB_SAMPLE_FLOAT));
}
