// Positions past 2 GiB, over a synthetic stream that makes its bytes from
// their position (so nothing large is allocated).
#include <gtest/gtest.h>

#include <cstring>

#include "jb-stream/JBBase64.h"
#include "jb-stream/JBStream.h"

namespace {

constexpr uint64_t kFar = (uint64_t(1) << 32) + 8;

// Below kFar every byte is '!'; from kFar on the text "Zm9v" repeats.
class FarTextStream : public virtual JBStream {
public:
    uint32_t GetCaps() override { return JB_STREAM_CAN_READ | JB_STREAM_CAN_WRITE | JB_STREAM_CAN_SEEK; }
    uint64_t GetCursor() override { return cursor; }
    uint64_t GetLength() override { return length; }
    uint32_t SetCursor(uint64_t p) override {
        if (p > length) return JB_STREAM_ERROR;
        cursor = p;
        return JB_STREAM_OK;
    }
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override {
        auto* out = static_cast<char*>(buffer);
        uint64_t n = 0;
        for (; n < size && cursor < length; ++n, ++cursor) out[n] = cursor < kFar ? '!' : "Zm9v"[(cursor - kFar) % 4];
        return {JB_STREAM_OK, n};
    }
    JBStreamResult WriteBytes(const void*, uint64_t size) override { return {JB_STREAM_OK, size}; }
    uint64_t cursor = 0;
    uint64_t length = kFar + 1000000;
};

}  // namespace

TEST(LargePositions, Base64ReaderSeeksPast4GiB) {
    FarTextStream text;
    text.SetCursor(kFar);
    JBBase64Reader r;
    ASSERT_EQ(0u, r.Open(&text));
    r.SetCursor(3 * 1000 + 1);
    char buf[5];
    JBStreamResult res = r.ReadBytes(buf, 5);
    EXPECT_EQ(0u, res.code);
    ASSERT_EQ(5u, res.size);
    EXPECT_EQ(0, memcmp(buf, "oofoo", 5));
    EXPECT_EQ(kFar + 4 * 1002, text.GetCursor());
}

TEST(LargePositions, CountedSelfCopyMovesForwardOnly) {
    FarTextStream s;
    s.SetCursor(10);
    const uint64_t size = uint64_t(3) << 30;  // 3 GiB: negative as a 32-bit offset
    JBStreamResult r = s.WriteStream(s, size);
    EXPECT_EQ(0u, r.code);
    EXPECT_EQ(size, r.size);
    EXPECT_EQ(10 + size, s.GetCursor());
    // Past the end the stream refuses and nothing moves.
    r = s.WriteStream(s, s.GetLength());
    EXPECT_EQ(0u, r.size);
    EXPECT_EQ(10 + size, s.GetCursor());
}
