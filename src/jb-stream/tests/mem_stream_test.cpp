// Memory and byte streams, and the shared operations every stream inherits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "jb-core/jb_alloc.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "jb-stream/JBStreamProxy.h"

using streamtest::RandomBytes;

namespace {

// Reads up to n bytes from an absolute position and shrinks the result to what was delivered.
// Callers often ask for more than the stream should hold, so that surplus bytes would show up as a
// longer vector. The cursor is left behind the last byte read, which matters to a test that writes
// next.
std::vector<uint8_t> ReadFrom(JBStream& s, uint64_t pos, uint64_t n) {
    std::vector<uint8_t> v(n);
    EXPECT_EQ(0u, s.SetCursor(pos));
    v.resize(s.ReadBytes(v.data(), n).size);
    return v;
}

// A stream of unknown length that can seek: answers positions but no end.
class UnknownLengthStream : public virtual JBStream {
public:
    // GetLength is not overridden, so the interface's JB_STREAM_UNKNOWN_LENGTH is what callers
    // see.
    uint32_t GetCaps() override { return JB_STREAM_CAN_READ | JB_STREAM_CAN_SEEK; }
    uint64_t GetCursor() override { return cursor; }
    uint32_t SetCursor(uint64_t p) override {
        // Counting the calls lets SeekRules tell a seek that was skipped from one that moved to
        // the same place.
        ++setCalls;
        cursor = p;
        return 0;
    }
    // The start is not 0, so that a seek to the current position differs from a seek to the
    // beginning.
    uint64_t cursor = 5;
    int setCalls = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// The interface's own behaviour

TEST(StreamBase, DefaultsOfTheInterface) {
    // Only GetCaps and GetCursor are supplied, so the calls below run the interface's own
    // versions.
    struct Bare : public virtual JBStream {
        uint32_t GetCaps() override { return 0; }
        uint64_t GetCursor() override { return 0; }
    } bare;
    char c = 0;
    EXPECT_EQ(4u, bare.ReadBytes(&c, 1).code);
    EXPECT_EQ(4u, bare.WriteBytes(&c, 1).code);
    EXPECT_EQ(4u, bare.SetLength(1).code);
    EXPECT_EQ(4u, bare.SetCursor(0));
    EXPECT_EQ(JB_STREAM_UNKNOWN_LENGTH, bare.GetLength());
    // With an unknown length the end can't be recognised, so the answer is no rather than yes.
    EXPECT_FALSE(bare.IsAtEnd());
    bare.Compact();
    bare.Flush();
    EXPECT_EQ(-1, bare.Seek(0, JB_SEEK_SET));
    // Print and ReadBoolean answer 1 where the raw WriteBytes and ReadBytes answer 4: the refusal
    // comes from the shared operation, not from the call beneath it.
    EXPECT_EQ(1u, bare.Print("x").code);
    EXPECT_EQ(1u, bare.ReadBoolean(true).code);
}

// ---------------------------------------------------------------------------
// JBMemStream

TEST(MemStream, NewStreamIsEmpty) {
    JBMemStream m;
    EXPECT_EQ(0u, m.GetLength());
    EXPECT_EQ(0u, m.GetCursor());
    EXPECT_EQ(15u, m.GetCaps());
    EXPECT_TRUE(m.IsAtEnd());
    char c;
    // Reading at the end is not an error: the code is 0 and only the size tells that nothing came.
    // A read loop has to test the size.
    JBStreamResult r = m.ReadBytes(&c, 1);
    EXPECT_EQ(0u, r.code);
    EXPECT_EQ(0u, r.size);
}

TEST(MemStream, WriteOfOneChunkKeepsASpareChunkAndReadsBackAcrossTheBoundary) {
    JBMemStream m;
    auto data = RandomBytes(2048, 1);
    EXPECT_EQ(2048u, m.WriteBytes(data.data(), data.size()).size);
    // The 2048 bytes fill the first chunk exactly, and the second one is the spare.
    EXPECT_EQ(2u, m.GetChunkCount());
    // The request covers both chunks but only 2048 bytes may come back, since spare storage is not
    // content.
    EXPECT_EQ(data, ReadFrom(m, 0, 4096));
    // A read that straddles the chunk boundary after more bytes arrive.
    auto more = RandomBytes(100, 2);
    // The read above left the cursor at 2048, the end, so this write appends without a seek.
    m.WriteBytes(more.data(), more.size());
    // Bytes 2040 to 2059 are 8 from the end of the first chunk and 12 from the start of the
    // second.
    auto got = ReadFrom(m, 2040, 20);
    std::vector<uint8_t> expect(data.begin() + 2040, data.end());
    expect.insert(expect.end(), more.begin(), more.begin() + 12);
    EXPECT_EQ(expect, got);
}

TEST(MemStream, DiscardFrontTwiceThenCompactKeepsTheRest) {
    JBMemStream m;
    auto data = RandomBytes(5000, 3);
    m.WriteBytes(data.data(), data.size());
    m.DiscardFront(1000);
    // Together the two calls drop 2000 bytes, still less than one 2048-byte chunk, so the stream
    // has to add up an offset inside its first chunk.
    m.DiscardFront(1000);
    EXPECT_EQ(3000u, m.GetLength());
    std::vector<uint8_t> expect(data.begin() + 2000, data.end());
    EXPECT_EQ(expect, ReadFrom(m, 0, 5000));
    // Compact may rearrange storage, but positions and bytes must read the same afterwards, even
    // with a partly discarded first chunk.
    m.Compact();
    EXPECT_EQ(expect, ReadFrom(m, 0, 5000));
}

TEST(MemStream, DiscardFrontRotatesChunksAndCursorFollows) {
    JBMemStream m;
    // The small chunk size is set before the first write, so that 100 bytes spread over several
    // chunks.
    m.SetChunkSize(16);
    auto data = RandomBytes(100, 4);
    m.WriteBytes(data.data(), data.size());
    const uint64_t chunks = m.GetChunkCount();
    m.SetCursor(50);
    m.DiscardFront(37);  // two whole chunks and 5 bytes
    // The cursor stays on the same byte, whose position drops from 50 to 50 - 37 = 13.
    EXPECT_EQ(13u, m.GetCursor());
    EXPECT_EQ(63u, m.GetLength());
    EXPECT_EQ(chunks, m.GetChunkCount());  // storage reused, nothing freed
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 37, data.end()), ReadFrom(m, 0, 200));
    m.SetCursor(3);
    m.DiscardFront(10);  // cursor below the discarded size goes to 0
    EXPECT_EQ(0u, m.GetCursor());
    // Only 53 bytes are left, so a larger discard empties the stream instead of failing.
    m.DiscardFront(1000);
    EXPECT_EQ(0u, m.GetLength());
    EXPECT_EQ(0u, m.GetCursor());
}

// The input queue pattern: append at the back, drain at the front, for many
// rounds; content must stay exact and the chunk table must not grow.
TEST(MemStream, QueueWrittenAtBackAndDrainedAtFrontReusesItsChunks) {
    JBMemStream m;
    m.SetChunkSize(64);
    // A plain vector receives the same appends and drains, and serves as the expected content in
    // every round.
    std::vector<uint8_t> model;
    std::mt19937 rng(5);
    uint64_t maxContent = 0;
    uint64_t counter = 0;
    for (int round = 0; round < 2000; ++round) {
        const size_t add = rng() % 150;
        std::vector<uint8_t> bytes(add);
        // The values count up and wrap at 256, so a lost, doubled or swapped byte breaks the
        // sequence.
        for (auto& b : bytes) b = uint8_t(counter++);
        // The drain of the previous round leaves the cursor at the front. Without this seek the
        // write would overwrite bytes still waiting in the queue.
        m.SetCursor(m.GetLength());
        ASSERT_EQ(add, m.WriteBytes(bytes.data(), add).size);
        model.insert(model.end(), bytes.begin(), bytes.end());
        // The peak is taken after the append and before the drain. It sets the chunk limit below:
        // a peak of 130 bytes allows (130 + 63) / 64 + 1 = 4 chunks.
        maxContent = std::max<uint64_t>(maxContent, model.size());
        // The drop never exceeds the content, so the read below must deliver exactly that many
        // bytes.
        const size_t drop = std::min<size_t>(model.size(), rng() % 150);
        m.SetCursor(0);
        std::vector<uint8_t> head(drop);
        ASSERT_EQ(drop, m.ReadBytes(head.data(), drop).size);
        ASSERT_TRUE(std::equal(head.begin(), head.end(), model.begin()));
        m.DiscardFront(drop);
        model.erase(model.begin(), model.begin() + drop);
        ASSERT_EQ(model.size(), m.GetLength());
        // Drained chunks are reused: the table never holds more than the
        // largest content seen needs (plus the partial first chunk and the
        // spare one).
        ASSERT_LE(m.GetChunkCount(), (maxContent + 63) / 64 + 1) << "round " << round;
    }
    EXPECT_EQ(model, ReadFrom(m, 0, model.size() + 10));
}

TEST(MemStream, SetLengthAndDiscardBackClampTheCursor) {
    JBMemStream m;
    auto data = RandomBytes(300, 6);
    m.WriteBytes(data.data(), data.size());
    EXPECT_EQ(300u, m.GetCursor());
    // On success the size field carries the new length. The cursor stood at 300, beyond the new
    // end, and is pulled back to 120.
    JBStreamResult r = m.SetLength(120);
    EXPECT_EQ(0u, r.code);
    EXPECT_EQ(120u, r.size);
    EXPECT_EQ(120u, m.GetCursor());
    m.DiscardBack(20);
    EXPECT_EQ(100u, m.GetLength());
    EXPECT_EQ(100u, m.GetCursor());
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 100), ReadFrom(m, 0, 300));
    // Growing keeps the old bytes.
    EXPECT_EQ(5000u, m.SetLength(5000).size);
    EXPECT_EQ(5000u, m.GetLength());
    // Only the 100 old bytes are compared; what the 4900 added ones hold is left open.
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 100), ReadFrom(m, 0, 100));
    m.SetLength(0);
    EXPECT_EQ(0u, m.GetLength());
    EXPECT_EQ(0u, m.GetCursor());
    m.WriteBytes("ab", 2);
    // Discarding exactly the whole content is the edge case: it must end at length 0.
    m.DiscardBack(2);
    EXPECT_EQ(0u, m.GetLength());
}

TEST(MemStream, CursorAtLengthSucceedsOneBeyondFails) {
    JBMemStream m;
    m.WriteBytes("abcdef", 6);
    // The position equal to the length is valid, since that is where an append starts. One further
    // is refused with code 1 and the cursor stays put; a write can't leave a gap this way.
    EXPECT_EQ(0u, m.SetCursor(6));
    EXPECT_EQ(1u, m.SetCursor(7));
    EXPECT_EQ(6u, m.GetCursor());
}

TEST(MemStream, OverwriteInTheMiddleAndChunkSizes) {
    // Chunks of 1, 3 and 7 bytes make nearly every access cross a boundary, while 2048 holds all
    // 1000 bytes in one chunk.
    for (uint64_t chunk : {1u, 3u, 7u, 2048u}) {
        JBMemStream m;
        m.SetChunkSize(chunk);
        auto data = RandomBytes(1000, 7);
        m.WriteBytes(data.data(), data.size());
        m.SetCursor(495);
        // With 7-byte chunks position 495 is offset 5 of chunk 70 (70 * 7 = 490), so two bytes
        // land there and four in the next chunk. The length must not change.
        m.WriteBytes("XYZWVU", 6);
        std::copy_n("XYZWVU", 6, data.begin() + 495);
        EXPECT_EQ(data, ReadFrom(m, 0, 2000)) << "chunk " << chunk;
        streamtest::CheckRandomAccess(m, data, chunk, 8, 100);
    }
}

TEST(MemStream, ReserveFailureLeavesTheStreamUnchanged) {
    JBMemStream m;
    // Some content is needed first, so that the failures below have something they could damage.
    m.WriteBytes("hello", 5);
    // A size no allocator can give.
    EXPECT_EQ(2u, m.Reserve(~uint64_t(0) - 1));
    JBStreamResult r = m.SetLength(~uint64_t(0) / 2);
    EXPECT_EQ(2u, r.code);
    EXPECT_EQ(0u, r.size);
    m.SetCursor(5);
    // The size is 2^64 - 3, so cursor plus size wraps around: 5 + 2^64 - 3 comes out as 2, which
    // would look as if it fitted the existing 5 bytes. The write must fail before it copies,
    // because the source holds only two bytes.
    r = m.WriteBytes("x", ~uint64_t(0) - 2);
    EXPECT_EQ(2u, r.code);
    EXPECT_EQ(5u, m.GetLength());
    EXPECT_EQ(5u, m.GetCursor());
    EXPECT_EQ(std::string("hello"), streamtest::ToString(ReadFrom(m, 0, 10)));
}

namespace {
// A countdown of allocations that may still succeed. At 0 each further malloc fails; a negative
// value switches the failing off.
int gFailAfter = -1;
void* FailingMalloc(size_t n) {
    if (gFailAfter == 0) return nullptr;
    if (gFailAfter > 0) --gFailAfter;
    return malloc(n);
}
// The other three hooks just forward to the C library, so malloc alone is made to fail.
void* PlainCalloc(size_t a, size_t b) { return calloc(a, b); }
void* PlainRealloc(void* p, size_t n) { return realloc(p, n); }
void PlainFree(void* p) { free(p); }
const JBAllocHooks kFailingHooks = {FailingMalloc, PlainCalloc, PlainRealloc, PlainFree};
}  // namespace

TEST(MemStream, ChunkAllocationFailureMidwayLeavesContentIntact) {
    JBMemStream m;
    m.SetChunkSize(16);
    auto data = RandomBytes(40, 9);
    m.WriteBytes(data.data(), data.size());
    const uint64_t chunks = m.GetChunkCount();
    gFailAfter = 3;  // the table and two chunks succeed, the third chunk fails
    // The failing hooks are in place for this one write only and are put back before the checks,
    // which read the stream again.
    const JBAllocHooks* old = jb_set_alloc_hooks(&kFailingHooks);
    std::vector<uint8_t> more(200, 0x55);
    JBStreamResult r = m.WriteBytes(more.data(), more.size());
    jb_set_alloc_hooks(old);
    gFailAfter = -1;
    EXPECT_EQ(2u, r.code);
    // The write is all or nothing: although two chunks were obtained before the failure, no byte
    // counts as written and the chunk count below is the old one.
    EXPECT_EQ(0u, r.size);
    EXPECT_EQ(chunks, m.GetChunkCount());
    EXPECT_EQ(40u, m.GetLength());
    EXPECT_EQ(data, ReadFrom(m, 0, 100));
}

// ---------------------------------------------------------------------------
// JBByteStream

TEST(ByteStream, WritableAndReadOnlyMemory) {
    unsigned char mem[16] = {};
    JBByteStream b;
    EXPECT_EQ(0u, b.GetCaps());
    // The pointer type picks the mode: void* gives a writable stream, const void* a read-only one.
    // The numbers are the capacity, 16, and the length already valid, 4.
    b.SetBuffer(static_cast<void*>(mem), 16, 4);
    EXPECT_EQ(15u, b.GetCaps());
    EXPECT_EQ(4u, b.GetLength());
    b.SetCursor(4);
    JBStreamResult r = b.WriteBytes("0123456789abcdefXYZ", 19);
    // From cursor 4 there is room for 16 - 4 = 12 of the 19 bytes. The write is cut short rather
    // than refused, so a caller must compare the size.
    EXPECT_EQ(12u, r.size);  // only what fits
    EXPECT_EQ(16u, b.GetLength());
    EXPECT_EQ(0, memcmp(mem + 4, "0123456789ab", 12));

    const char text[] = "readonly";
    JBByteStream ro(static_cast<const void*>(text), 8, 100);
    EXPECT_EQ(13u, ro.GetCaps());
    EXPECT_EQ(8u, ro.GetLength());  // the length is clamped to the capacity
    r = ro.WriteBytes("zz", 2);
    EXPECT_EQ(0u, r.size);
    EXPECT_EQ(std::string("readonly"), std::string(text));
    r = ro.SetLength(9);
    // The refused call reports code 1, yet its size field holds the requested 9 while the real
    // length stays 8. Only the code tells that it failed.
    EXPECT_EQ(1u, r.code);
    EXPECT_EQ(9u, r.size);
    EXPECT_EQ(8u, ro.GetLength());
    EXPECT_EQ(0u, ro.SetCursor(8));
    EXPECT_EQ(1u, ro.SetCursor(9));
    // After Clear the stream has no capabilities, like one that was never given a buffer.
    ro.Clear();
    EXPECT_EQ(0u, ro.GetCaps());
}

TEST(ByteStream, RandomAccessMatchesTheMemory) {
    auto data = RandomBytes(5000, 10);
    // The stream works directly on the vector's memory, so the vector must stay alive and
    // unresized while it is in use.
    JBByteStream b(static_cast<const void*>(data.data()), data.size(), data.size());
    streamtest::CheckRandomAccess(b, data, 1024, 11);
}

// ---------------------------------------------------------------------------
// Shared operations

TEST(StreamOps, SeekRules) {
    JBMemStream m;
    m.WriteBytes("0123456789", 10);
    // The offset is added to the length: 10 - 3 = 7. The next call counts from there: 7 - 2 = 5.
    EXPECT_EQ(0, m.Seek(-3, JB_SEEK_END));
    EXPECT_EQ(7u, m.GetCursor());
    EXPECT_EQ(0, m.Seek(-2, JB_SEEK_CUR));
    EXPECT_EQ(5u, m.GetCursor());
    // Position 11 lies past the end. The 1 is what SetCursor returned, whereas -1 is reserved for
    // cases where Seek itself can't proceed.
    EXPECT_EQ(1, m.Seek(1, JB_SEEK_END));  // the stream's own refusal
    EXPECT_EQ(5u, m.GetCursor());
    EXPECT_EQ(0, m.Seek(4, 99));  // unknown whence: position 0
    EXPECT_EQ(0u, m.GetCursor());

    UnknownLengthStream u;
    // A seek from the end needs a length, and this stream has none to give.
    EXPECT_EQ(-1, u.Seek(0, JB_SEEK_END));
    EXPECT_EQ(0, u.Seek(0, JB_SEEK_CUR));
    EXPECT_EQ(0, u.Seek(5, JB_SEEK_SET));
    EXPECT_EQ(0, u.setCalls);  // already there: SetCursor not called
    EXPECT_EQ(0, u.Seek(6, JB_SEEK_SET));
    EXPECT_EQ(1, u.setCalls);

    JBByteStream none;
    // A stream without capabilities refuses even a seek to position 0.
    EXPECT_EQ(-1, none.Seek(0, JB_SEEK_SET));
}

TEST(StreamOps, PrintSmallAndLargeTextsInOneWrite) {
    JBMemStream m;
    JBStreamResult r = m.Print("%d-%s", 42, "x");
    EXPECT_EQ(0u, r.code);
    EXPECT_EQ(4u, r.size);
    EXPECT_EQ(0u, m.Print("%s", "").size);
    // The lengths lie around 1024 because of the closing zero: 1023 characters need 1024 bytes and
    // 1024 characters need 1025.
    for (size_t n : {1022u, 1023u, 1024u, 1025u, 5000u}) {
        JBMemStream big;
        std::string text(n, 'q');
        // One odd letter in the middle makes a shifted or repeated part visible, which a run of
        // equal letters would hide.
        text[n / 2] = 'M';
        r = big.Print("%s", text.c_str());
        EXPECT_EQ(n, r.size);
        EXPECT_EQ(text, streamtest::ToString(ReadFrom(big, 0, n + 10)));
    }
    JBByteStream ro(static_cast<const void*>("abc"), 3, 3);
    // The missing write capability is reported as code 1 with size 0, not as a short write.
    r = ro.Print("x");
    EXPECT_EQ(1u, r.code);
    EXPECT_EQ(0u, r.size);
}

TEST(StreamOps, PrintWhoseFormatterKeepsFailingGivesUp) {
    // A wide character the C locale cannot convert makes the formatter fail
    // at every size; the print must end with an error, not grow forever.
    JBMemStream m;
    // The failure depends on the "C" locale, in which a C++ program starts. A setlocale call made
    // earlier in the test process could make this text printable.
    const wchar_t bad[] = {wchar_t(0x4e2d), 0};
    JBStreamResult r = m.Print("%ls", bad);
    EXPECT_EQ(1u, r.code);
    EXPECT_EQ(0u, r.size);
    EXPECT_EQ(0u, m.GetLength());
}

// Counts the writes so that "one write" can be shown.
class CountingSink : public JBMemStream {
public:
    // Print reaches the stream through the virtual WriteBytes, so this override sees each write
    // that the shared operation makes.
    JBStreamResult WriteBytes(const void* b, uint64_t n) override {
        ++writes;
        return JBMemStream::WriteBytes(b, n);
    }
    int writes = 0;
};

TEST(StreamOps, PrintOf5000CharactersIsOneWrite) {
    CountingSink s;
    std::string text(5000, 'z');
    EXPECT_EQ(5000u, s.Print("%s", text.c_str()).size);
    EXPECT_EQ(1, s.writes);
}

TEST(StreamOps, ReadStringStopsAtZeroAndAtTheEnd) {
    JBMemStream m;
    m.WriteBytes("abcd", 4);
    m.SetCursor(0);
    // Asking for 10 with only 4 bytes left is no error; the text is simply shorter.
    JBStringResult s = m.ReadString(10);
    EXPECT_EQ(0u, s.code);
    EXPECT_EQ(std::string("abcd"), s.text);
    // Cutting the length to 0 also brings the cursor back to 0, so the next write starts at the
    // front.
    m.SetLength(0);
    // The explicit size is needed because of the zero byte inside: a, b, zero, c, d, e, f make 7.
    // The escape ends before c, which is no octal digit.
    m.WriteBytes("ab\0cdef", 7);
    m.SetCursor(0);
    s = m.ReadString(5);
    EXPECT_EQ(std::string("ab"), s.text);
    EXPECT_EQ(5u, m.GetCursor());  // all five bytes are consumed
    EXPECT_EQ(std::string(), m.ReadString(0).text);
    // A large size over a short stream.
    std::string long_text(3000, 'L');
    m.SetLength(0);
    m.WriteBytes(long_text.data(), long_text.size());
    m.SetCursor(0);
    // The size is only an upper limit. It must not be taken as the amount of memory to reserve,
    // and the text ends with the stream.
    EXPECT_EQ(long_text, m.ReadString(~uint64_t(0)).text);
}

TEST(StreamOps, Booleans) {
    JBMemStream m;
    m.WriteBoolean(true);
    m.WriteBoolean(false);
    // A raw byte that is neither 0 nor 1 checks that reading does not insist on exactly 1 for
    // true.
    unsigned char x = 7;
    m.WriteBytes(&x, 1);
    m.SetCursor(0);
    // In these reads the fallback passed in is the opposite of the expected value, so a result
    // that merely returned the fallback would fail.
    EXPECT_TRUE(m.ReadBoolean(false).value);
    EXPECT_FALSE(m.ReadBoolean(true).value);
    JBBoolResult b = m.ReadBoolean(false);
    EXPECT_EQ(0u, b.code);
    EXPECT_TRUE(b.value);
    // The stream is used up, so the code is 1 and the value is the fallback.
    b = m.ReadBoolean(true);
    EXPECT_EQ(1u, b.code);
    EXPECT_TRUE(b.value);
}

TEST(StreamOps, WholeAndCountedCopies) {
    auto data = RandomBytes(5000, 12);
    JBByteStream src(static_cast<const void*>(data.data()), data.size(), data.size());
    JBMemStream dst;
    // Without a size the copy runs from the source's cursor, here 0, to its end. The source is
    // then used up, hence the SetCursor before the next copy.
    JBStreamResult r = dst.WriteStream(src);
    EXPECT_EQ(5000u, r.size);
    EXPECT_EQ(data, ReadFrom(dst, 0, 6000));

    src.SetCursor(100);
    JBMemStream part;
    r = part.WriteStream(src, 2500);
    EXPECT_EQ(2500u, r.size);
    // The source's cursor advances by just the count copied: 100 + 2500 = 2600.
    EXPECT_EQ(2600u, src.GetCursor());
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 100, data.begin() + 2600), ReadFrom(part, 0, 6000));

    // Counted copy onto itself only moves the cursor.
    part.SetCursor(10);
    // Writing bytes over themselves would change nothing, so moving from 10 to 310 is the whole
    // effect and the length stays 2500.
    r = part.WriteStream(part, 300);
    EXPECT_EQ(300u, r.size);
    EXPECT_EQ(310u, part.GetCursor());
    EXPECT_EQ(2500u, part.GetLength());

    // Missing capabilities.
    JBByteStream none;
    // The source can't be read here, and in the next case the destination can't be written; both
    // give code 1.
    EXPECT_EQ(1u, dst.WriteStream(none).code);
    JBByteStream ro(static_cast<const void*>(data.data()), 10, 10);
    EXPECT_EQ(1u, ro.WriteStream(src, 5).code);
}

TEST(StreamOps, CountedCopyStopsWhenTheDestinationIsFull) {
    auto data = RandomBytes(5000, 13);
    JBByteStream src(static_cast<const void*>(data.data()), data.size(), data.size());
    unsigned char small[1500];
    // Capacity 1500 with length 0: an empty destination that can't grow beyond its array.
    JBByteStream dst(static_cast<void*>(small), sizeof(small), 0);
    JBStreamResult r = dst.WriteStream(src, 4000);
    // The result counts the bytes the destination accepted, not those requested or read from the
    // source.
    EXPECT_EQ(1500u, r.size);
    // The source is not drained beyond what the destination could take
    // plus the one block in flight.
    EXPECT_LE(src.GetCursor(), 2048u);
    EXPECT_EQ(0, memcmp(small, data.data(), sizeof(small)));
}

TEST(StreamOps, CollapseCases) {
    // The source is cut into pieces of chunk bytes, and the window of clipSize bytes at clipBase
    // is dropped from each; with invert only the window is kept. For 1, 2, 4 over the bytes 0 to
    // 7, offsets 1 and 2 go from both pieces, which leaves 0, 3, 4, 7. A window that starts at the
    // end of the piece drops nothing.
    struct Case {
        uint64_t clipBase, clipSize, chunk;
        bool invert;
        std::vector<uint8_t> expect;
    };
    const std::vector<Case> cases = {
        {1, 2, 4, false, {0, 3, 4, 7}},
        {1, 2, 4, true, {1, 2, 5, 6}},
        {4, 2, 4, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {0, 0, 4, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {3, 5, 4, false, {0, 1, 2, 4, 5, 6}},  // window clamped to the chunk
        {0, 3, 3, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {2, 1, 3, false, {0, 1, 3, 4, 6, 7}},  // last chunk short: 6 7
    };
    const std::vector<uint8_t> bytes = {0, 1, 2, 3, 4, 5, 6, 7};
    for (const Case& c : cases) {
        // Both streams are made anew for each case, so every run starts with the cursors at 0.
        JBByteStream src(static_cast<const void*>(bytes.data()), 8, 8);
        JBMemStream dst;
        JBStreamResult r = dst.Collapse(src, c.clipBase, c.clipSize, c.chunk, 8, c.invert);
        EXPECT_EQ(c.expect.size(), r.size) << c.clipBase << "/" << c.clipSize << "/" << c.chunk;
        EXPECT_EQ(c.expect, ReadFrom(dst, 0, 100)) << c.clipBase << "/" << c.clipSize << "/" << c.chunk;
    }
}

TEST(StreamOps, CollapseInPlaceWithLargeChunks) {
    // Every 3000-byte chunk loses bytes 100..1099, in place, with a heap
    // buffer (chunk above 1024).
    auto data = RandomBytes(10000, 14);
    JBMemStream m;
    m.WriteBytes(data.data(), data.size());
    // Collapse works from the cursor, which the write left at the end.
    m.SetCursor(0);
    JBStreamResult r = m.Collapse(m, 100, 1000, 3000, 10000, false);
    std::vector<uint8_t> expect;
    for (size_t c = 0; c < data.size(); c += 3000) {
        for (size_t i = c; i < std::min(data.size(), c + 3000); ++i) {
            const size_t off = i - c;
            // The offset is counted anew in each chunk. The three full chunks keep 2000 bytes each
            // and the last, 1000 bytes long, keeps 100, which makes 6100.
            if (off < 100 || off >= 1100) expect.push_back(data[i]);
        }
    }
    EXPECT_EQ(expect.size(), r.size);
    // Only the collapsed part is read. An in-place collapse doesn't shorten the stream, so old
    // bytes still follow it.
    auto got = ReadFrom(m, 0, expect.size());
    EXPECT_EQ(expect, got);
}

TEST(StreamOps, CollapseInPlaceEndingOnAChunkBoundary) {
    // Two whole RGBA pixels become RGB in place: the count is the 6 bytes
    // written and the cursor stays after them, though the last pass read up to 8.
    JBMemStream m;
    const uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    m.WriteBytes(rgba, 8);
    m.SetCursor(0);
    // Source and destination share one cursor, so it has to go back and forth between the place
    // read and the place written, and end at the written one.
    JBStreamResult r = m.Collapse(m, 3, 1, 4, 8, false);
    EXPECT_EQ(r.size, 6u);
    EXPECT_EQ(m.GetCursor(), 6u);
    EXPECT_EQ(m.GetLength(), 8u);
    // The last two values, 7 and 8, are the untouched tail of the input. A caller that wants only
    // the result has to cut the stream to the returned size.
    EXPECT_EQ(ReadFrom(m, 0, 8), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7, 7, 8}));
}

namespace {
// Holds the largest single request, not a running total. Requests through malloc and realloc are
// recorded.
size_t gLargestAllocation = 0;
void* MeasuredMalloc(size_t n) {
    gLargestAllocation = std::max(gLargestAllocation, n);
    return malloc(n);
}
void* MeasuredRealloc(void* p, size_t n) {
    gLargestAllocation = std::max(gLargestAllocation, n);
    return realloc(p, n);
}
const JBAllocHooks kMeasuredHooks = {MeasuredMalloc, PlainCalloc, MeasuredRealloc, PlainFree};
}  // namespace

TEST(StreamOps, CollapseWithAHugeChunkTakesTheMemoryOfTheBytesOnly) {
    // A script's chunk size of -1 reads as 2^32 - 1: over 5000 bytes (the
    // rest of the source, or a size as huge) the one short chunk is cut as
    // any other, and its buffer holds those bytes, not 4 GiB.
    const auto data = RandomBytes(5000, 21);
    for (const bool inPlace : {false, true}) {
        // The second size goes far past the 5000 bytes present, so it must be cut down to what the
        // source can deliver.
        for (const uint64_t size : {uint64_t(5000), uint64_t(0xFFFFFFFFu)}) {
            JBMemStream src, out;
            src.WriteBytes(data.data(), data.size());
            src.SetCursor(0);
            JBMemStream& dst = inPlace ? src : out;
            // Reset in every round, before the hooks go in, so that the setup writes above don't
            // count towards the result.
            gLargestAllocation = 0;
            const JBAllocHooks* old = jb_set_alloc_hooks(&kMeasuredHooks);
            JBStreamResult r = dst.Collapse(src, 10, 4000, 0xFFFFFFFFu, size, false);
            jb_set_alloc_hooks(old);
            // The window covers bytes 10 to 4009, so the first 10 and the last 990 remain: 1000
            // bytes.
            std::vector<uint8_t> expect(data.begin(), data.begin() + 10);
            expect.insert(expect.end(), data.begin() + 4010, data.end());
            EXPECT_EQ(r.code, JB_STREAM_OK) << inPlace << " " << size;
            EXPECT_EQ(r.size, expect.size()) << inPlace << " " << size;
            EXPECT_EQ(ReadFrom(dst, 0, expect.size()), expect) << inPlace << " " << size;
            // The limit of 65536 leaves room for the 5000 bytes and the stream's own storage,
            // while a buffer sized by the chunk argument would exceed it by far.
            EXPECT_LE(gLargestAllocation, size_t(1) << 16) << inPlace << " " << size;
        }
    }
}

// ---------------------------------------------------------------------------
// JBStreamProxy

TEST(StreamProxy, WithoutTargetIsASink) {
    JBStreamProxy p;
    // Without a target the only capability is writing.
    EXPECT_EQ(2u, p.GetCaps());
    std::vector<uint8_t> bytes(100, 1);
    JBStreamResult r = p.WriteBytes(bytes.data(), 100);
    EXPECT_EQ(0u, r.code);
    EXPECT_EQ(100u, r.size);
    r = p.ReadBytes(bytes.data(), 10);
    EXPECT_EQ(1u, r.code);
    EXPECT_EQ(0u, r.size);
    // Reading fails, but the end is reported as reached, so a loop that runs until the end stops
    // at once.
    EXPECT_TRUE(p.IsAtEnd());
    EXPECT_EQ(1u, p.SetCursor(0));
    EXPECT_EQ(1u, p.SetLength(5).code);
    // The 100 bytes written above were accepted and dropped; they don't move the cursor.
    EXPECT_EQ(0u, p.GetCursor());
}

TEST(StreamProxy, ForwardsToItsTarget) {
    JBMemStream m;
    // The proxy is given a pointer to the stream, so the target is declared first and outlives it.
    JBStreamProxy p(&m);
    EXPECT_EQ(15u, p.GetCaps());
    p.WriteBytes("hello", 5);
    EXPECT_EQ(5u, m.GetLength());
    // The position is the target's own: a write or seek through the proxy moves the cursor of m as
    // well.
    EXPECT_EQ(5u, p.GetCursor());
    EXPECT_TRUE(p.IsAtEnd());
    EXPECT_EQ(0u, p.SetCursor(1));
    char buf[4];
    EXPECT_EQ(4u, p.ReadBytes(buf, 4).size);
    EXPECT_EQ(0, memcmp(buf, "ello", 4));
    // Shared operations through the proxy reach the target.
    p.Print("!%d", 7);
    EXPECT_EQ(7u, m.GetLength());
}
