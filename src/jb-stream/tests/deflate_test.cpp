// Deflate reader and writer, whole-buffer compression: interoperation with
// Python's zlib both ways (raw and wrapped), backward seeks and straddling
// reads in the inflating reader, corrupt and truncated data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "jb-stream/JBBase64.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBMemStream.h"
#include "jb-vfs/JBVfsStdio.h"
#include "testing/JBTestSupport.h"

using streamtest::RandomBytes;
using streamtest::ReadAll;
using streamtest::TextLikeBytes;

namespace {

// `wbits` follows zlib's convention: -15 is raw deflate and 15 adds the zlib header and trailer. A
// failed run is recorded but does not stop the function.
std::vector<uint8_t> OracleDeflate(const std::vector<uint8_t>& data, int level, int wbits) {
    jbtest::TempDir dir;
    jbtest::WriteFileBytes(dir.file("in"), data);
    EXPECT_EQ(0, jbtest::RunPython(
                     std::string(JB_TEST_DIR) + "/codec_oracle.py",
                     {"deflate", dir.file("in"), dir.file("out"), std::to_string(level), std::to_string(wbits)}));
    return jbtest::ReadFileBytes(dir.file("out"));
}

// Returns Python's exit status; *out gets the inflated bytes on success.
int OracleInflate(const std::vector<uint8_t>& data, int wbits, std::vector<uint8_t>* out) {
    jbtest::TempDir dir;
    jbtest::WriteFileBytes(dir.file("in"), data);
    const int rc = jbtest::RunPython(std::string(JB_TEST_DIR) + "/codec_oracle.py",
                                     {"inflate", dir.file("in"), dir.file("out"), std::to_string(wbits)});
    // On failure *out keeps its old value; a caller that only wants the status passes null.
    if (rc == 0 && out) *out = jbtest::ReadFileBytes(dir.file("out"));
    return rc;
}

// Feeds the data in pieces of 777 bytes by default, so that the writer has to carry its state over
// many calls, the last one usually shorter.
std::vector<uint8_t> WriterDeflate(const std::vector<uint8_t>& data, int wbits, int level = 9, size_t piece = 777) {
    JBMemStream out;
    JBDeflateWriter w;
    // Window bits and level are set before Open, since Open is what puts them to use: it refuses a
    // bad level, while SetLevel reports nothing.
    w.SetWindowBits(wbits);
    w.SetLevel(level);
    EXPECT_EQ(0u, w.Open(&out));
    for (size_t i = 0; i < data.size(); i += piece) {
        const size_t n = std::min(piece, data.size() - i);
        EXPECT_EQ(n, w.WriteBytes(data.data() + i, n).size);
    }
    // The writer's length counts the uncompressed bytes it has taken, not the size of its output.
    EXPECT_EQ(data.size(), w.GetLength());
    // Only Close completes the deflate data. Reading `out` before it would give a stream that
    // cannot be fully inflated.
    w.Close();
    out.SetCursor(0);
    return ReadAll(out);
}

// Keeps a copy of the compressed bytes together with the stream and the reader over them, so a
// test can pass a temporary such as Raw(data).
struct ReaderOver {
    explicit ReaderOver(const std::vector<uint8_t>& compressed, int wbits = -15)
        : bytes(compressed), in(static_cast<const void*>(bytes.data()), bytes.size(), bytes.size()) {
        reader.SetWindowBits(wbits);
        EXPECT_EQ(0u, reader.Open(&in));
    }
    // The order of these members matters. `in` is built over `bytes`, and `reader` is opened on
    // `in`; destruction runs backwards, so the reader goes while its target still exists.
    std::vector<uint8_t> bytes;
    JBByteStream in;
    JBDeflateReader reader;
};

// CompressBuffer produces raw deflate without a wrapper, which is why its output goes with the
// default of -15 in ReaderOver.
std::vector<uint8_t> Raw(const std::vector<uint8_t>& data, int level = 9) {
    JBLeanArray<unsigned char> out;
    EXPECT_EQ(Z_OK, JBDeflate::CompressBuffer(data.data(), data.size(), out, level));
    return std::vector<uint8_t>(out.data, out.data + out.size);
}

}  // namespace

// ---------------------------------------------------------------------------
// Interoperation with Python's zlib

TEST(DeflateInterop, PythonCompressedReadThroughTheReader) {
    JBTEST_REQUIRE_PYTHON("zlib");
    auto data = TextLikeBytes(20000, 41);
    for (int wbits : {-15, 15}) {
        ReaderOver r(OracleDeflate(data, 6, wbits), wbits);
        // 20000 is a multiple of 1000, so ReadAll stops only at an extra, empty read; by then the
        // reader has met the end of the data, and its length and end state can be checked.
        EXPECT_EQ(data, ReadAll(r.reader, 1000)) << wbits;
        EXPECT_EQ(data.size(), r.reader.GetLength());
        EXPECT_TRUE(r.reader.IsAtEnd());
        // Backward seeks and page-straddling reads against the forward read.
        streamtest::CheckRandomAccess(r.reader, data, JBDeflateReader::PAGE_SIZE, 40 + uint32_t(wbits + 15), 120);
    }
    // And the whole-buffer decompression of raw data.
    auto raw = OracleDeflate(data, 9, -15);
    JBLeanArray<unsigned char> out;
    ASSERT_EQ(Z_OK, JBDeflate::DecompressBuffer(raw.data(), raw.size(), out));
    EXPECT_EQ(data, std::vector<uint8_t>(out.data, out.data + out.size));
}

TEST(DeflateInterop, WriterOutputInflatedByPython) {
    JBTEST_REQUIRE_PYTHON("zlib");
    auto data = TextLikeBytes(30000, 42);
    const auto random = RandomBytes(5000, 43);
    data.insert(data.end(), random.begin(), random.end());  // an incompressible tail
    for (int wbits : {-15, 15}) {
        std::vector<uint8_t> back;
        ASSERT_EQ(0, OracleInflate(WriterDeflate(data, wbits), wbits, &back)) << wbits;
        EXPECT_EQ(data, back) << wbits;
    }
    std::vector<uint8_t> back;
    // The whole-buffer output is checked with -15 only, as CompressBuffer has no setting for a
    // wrapper.
    ASSERT_EQ(0, OracleInflate(Raw(data), -15, &back));
    EXPECT_EQ(data, back);
}

TEST(DeflateInterop, UnclosedWriterLeavesTheDataUnfinished) {
    JBTEST_REQUIRE_PYTHON("zlib");
    auto data = TextLikeBytes(10000, 44);
    JBMemStream out;
    JBDeflateWriter w;
    w.Open(&out);
    w.WriteBytes(data.data(), data.size());
    out.SetCursor(0);
    auto partial = ReadAll(out);
    EXPECT_NE(0, OracleInflate(partial, -15, nullptr));
    // ReadAll has left the cursor of `out` at its end, where the rest of the output belongs. With
    // the cursor still at 0, Close could write over the start of the data.
    w.Close();
    out.SetCursor(0);
    std::vector<uint8_t> back;
    EXPECT_EQ(0, OracleInflate(ReadAll(out), -15, &back));
    EXPECT_EQ(data, back);
}

// ---------------------------------------------------------------------------
// Buffer operations

TEST(DeflateBuffer, EmptyBufferRoundTrips) {
    JBLeanArray<unsigned char> packed, unpacked;
    ASSERT_EQ(Z_OK, JBDeflate::CompressBuffer(nullptr, 0, packed, 9));
    // Even no data needs a final block to mark its end, so the packed form is not empty. Zero
    // bytes of input are therefore not a valid packed form, as the next but one test checks.
    EXPECT_GT(packed.size, 0u);
    ASSERT_EQ(Z_OK, JBDeflate::DecompressBuffer(packed.data, packed.size, unpacked));
    EXPECT_EQ(0u, unpacked.size);
}

TEST(DeflateBuffer, LevelNineBufferReadsBackThroughTheReader) {
    // The sizes lie around one page of 2048 bytes, where a last page is nearly full, exactly full
    // or just begun. 70000 goes well past deflate's 32 KB window.
    for (size_t n : {1u, 2047u, 2048u, 2049u, 70000u}) {
        auto data = TextLikeBytes(n, uint32_t(n));
        ReaderOver r(Raw(data, 9));
        EXPECT_EQ(data, ReadAll(r.reader, 3000)) << n;
    }
}

TEST(DeflateBuffer, CorruptAndTruncatedDataFailsAndLeavesTheOutputUntouched) {
    auto data = TextLikeBytes(50000, 45);
    auto packed = Raw(data);
    JBLeanArray<unsigned char> out;
    // `out` starts with known contents, so that a failing call that resizes or writes to it is
    // noticed.
    ASSERT_EQ(0u, out.Resize(3));
    memcpy(out.data, "old", 3);

    std::vector<uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
    EXPECT_EQ(Z_DATA_ERROR, JBDeflate::DecompressBuffer(truncated.data(), truncated.size(), out));
    // In raw deflate a first byte of 0xFF means a final block of the reserved type 3, so this
    // input is refused at its first block, whereas the truncated data fails only after a good
    // start.
    std::vector<uint8_t> garbage(100, 0xFF);
    EXPECT_EQ(Z_DATA_ERROR, JBDeflate::DecompressBuffer(garbage.data(), garbage.size(), out));
    EXPECT_EQ(Z_DATA_ERROR, JBDeflate::DecompressBuffer(nullptr, 0, out));
    EXPECT_EQ(3u, out.size);
    EXPECT_EQ(0, memcmp(out.data, "old", 3));
}

TEST(DeflateBuffer, RandomGarbageNeverCrashes) {
    std::mt19937 rng(46);
    auto packed = Raw(TextLikeBytes(8000, 47));
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> bad = packed;
        // The XOR value runs from 1 to 255 and is not 0, so each hit really changes its byte. The
        // loop condition draws a new random number every time, so the number of hits varies.
        for (int k = 0; k < 1 + int(rng() % 4); ++k) bad[rng() % bad.size()] ^= uint8_t(1 + rng() % 255);
        // About a third of the inputs are also cut, possibly down to nothing.
        if (rng() % 3 == 0) bad.resize(rng() % bad.size());
        JBLeanArray<unsigned char> out;
        const int rc = JBDeflate::DecompressBuffer(bad.data(), bad.size(), out);
        // `out` was empty before the call, so after a failure it must be empty still.
        if (rc != Z_OK) {
            EXPECT_EQ(0u, out.size);
        }
        ReaderOver r(bad);
        // Damaged data may inflate to more than the original 8000 bytes, so the buffer leaves
        // ample room.
        std::vector<uint8_t> buf(100000);
        JBStreamResult res = r.reader.ReadBytes(buf.data(), buf.size());
        EXPECT_LE(res.size, buf.size());
        // A clean result must be a complete inflation.
        if (res.code == 0) {
            EXPECT_EQ(rc, Z_OK) << "round " << i;
        }
    }
}

TEST(DeflateStream, SourceWithoutAnEndStillFinishes) {
    // A base64 reader never reports its end; compressing from it must stop
    // when it runs dry.
    const std::string text = "Zm9vYmFyZm9vYmFyZm9vYmFy";
    JBByteStream in(static_cast<const void*>(text.data()), text.size(), text.size());
    JBBase64Reader b64;
    b64.Open(&in);
    JBMemStream packed;
    ASSERT_EQ(Z_OK, JBDeflate::CompressStream(b64, packed, 9));
    // CompressStream has left the cursor at the end, and DecompressStream reads from the cursor
    // on.
    packed.SetCursor(0);
    JBMemStream unpacked;
    ASSERT_EQ(Z_OK, JBDeflate::DecompressStream(packed, unpacked));
    unpacked.SetCursor(0);
    EXPECT_EQ("foobarfoobarfoobar", streamtest::ToString(ReadAll(unpacked)));
}

TEST(DeflateStream, ShortDestinationWriteIsAnError) {
    auto data = RandomBytes(40000, 48);
    JBByteStream in(static_cast<const void*>(data.data()), data.size(), data.size());
    unsigned char small[100];
    JBByteStream out(static_cast<void*>(small), sizeof(small), 0);
    // 40000 random bytes do not compress into 100. A destination that takes less than it was given
    // is reported as Z_ERRNO, which keeps it apart from bad data.
    EXPECT_EQ(Z_ERRNO, JBDeflate::CompressStream(in, out, 9));
    // The packed data is intact, so the error from DecompressStream can only come from the full
    // destination.
    auto packed = Raw(data);
    JBByteStream pin(static_cast<const void*>(packed.data()), packed.size(), packed.size());
    JBByteStream out2(static_cast<void*>(small), sizeof(small), 0);
    EXPECT_EQ(Z_ERRNO, JBDeflate::DecompressStream(pin, out2));
}

TEST(DeflateStream, WriterIntoAFullTargetReportsFailure) {
    auto data = RandomBytes(50000, 62);
    unsigned char small[300];
    JBByteStream out(static_cast<void*>(small), sizeof(small), 0);
    JBDeflateWriter w;
    ASSERT_EQ(0u, w.Open(&out));
    // When the target cannot take the output, the write fails as a whole: no input byte counts as
    // written and the length stays 0, although part of the output may already be in `small`.
    JBStreamResult r = w.WriteBytes(data.data(), data.size());
    EXPECT_EQ(1u, r.code);
    EXPECT_EQ(0u, r.size);
    EXPECT_EQ(0u, w.GetLength());
    // Close has to cope with a writer whose target is already full.
    w.Close();
}

TEST(DeflateStream, ErrorTexts) {
    // Z_NEED_DICT has no text of its own and shares the one for Z_OK.
    EXPECT_STREQ("zpipe: ok", JBDeflate::ErrorText(Z_NEED_DICT));
    EXPECT_STREQ("zpipe: ok", JBDeflate::ErrorText(Z_OK));
    EXPECT_STREQ("zpipe: invalid or incomplete deflate data", JBDeflate::ErrorText(Z_DATA_ERROR));
    EXPECT_STREQ("zpipe: out of memory", JBDeflate::ErrorText(Z_MEM_ERROR));
    EXPECT_STREQ("zpipe: invalid compression level", JBDeflate::ErrorText(Z_STREAM_ERROR));
    EXPECT_STREQ("zpipe: zlib version mismatch!", JBDeflate::ErrorText(Z_VERSION_ERROR));
}

TEST(DeflateStream, BadLevelIsRefused) {
    JBMemStream out;
    JBLeanArray<unsigned char> packed;
    // zlib accepts levels from -1 to 9, so 42 is passed back as Z_STREAM_ERROR.
    EXPECT_EQ(Z_STREAM_ERROR, JBDeflate::CompressBuffer("abc", 3, packed, 42));
    JBDeflateWriter w;
    w.SetLevel(42);
    // SetLevel takes any value without a word; the refusal comes from Open, which leaves the
    // writer closed and without capabilities.
    EXPECT_EQ(1u, w.Open(&out));
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(0u, w.GetCaps());
}

// ---------------------------------------------------------------------------
// The inflating reader

TEST(DeflateReader, ShortDataReadsToItsEnd) {
    auto data = TextLikeBytes(3000, 49);
    ReaderOver r(Raw(data));
    std::vector<uint8_t> buf(5000);
    JBStreamResult res = r.reader.ReadBytes(buf.data(), buf.size());
    // Asking for 5000 bytes and getting 3000 is no error, because the deflate data came to its
    // proper end.
    EXPECT_EQ(0u, res.code);
    EXPECT_EQ(3000u, res.size);
    EXPECT_EQ(3000u, r.reader.GetLength());
    EXPECT_TRUE(r.reader.IsAtEnd());
    buf.resize(3000);
    EXPECT_EQ(data, buf);
    // Beyond the end the cursor is pulled back to the length.
    r.reader.SetCursor(9999);
    EXPECT_EQ(0u, r.reader.ReadBytes(buf.data(), 10).size);
    EXPECT_EQ(3000u, r.reader.GetCursor());
}

TEST(DeflateReader, BackwardSeekAfterALongReadRestarts) {
    auto data = TextLikeBytes(10000, 50);
    ReaderOver r(Raw(data));
    std::vector<uint8_t> buf(6000);
    ASSERT_EQ(6000u, r.reader.ReadBytes(buf.data(), 6000).size);
    EXPECT_GT(r.in.GetCursor(), 0u);
    // Reading 6000 bytes ends in page 2. Position 100 lies in page 0, which the two page slots no
    // longer hold, so the reader has to inflate again from the start of its data.
    EXPECT_EQ(0u, r.reader.SetCursor(100));
    std::vector<uint8_t> part(500);
    ASSERT_EQ(500u, r.reader.ReadBytes(part.data(), 500).size);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 100, data.begin() + 600), part);
}

TEST(DeflateReader, ReadAcrossThePageBoundaryUsesBothSlots) {
    auto data = RandomBytes(6000, 51);
    ReaderOver r(Raw(data));
    // Byte 2047 is the last of page 0 and 2048 the first of page 1, so a read of two bytes needs
    // both pages.
    r.reader.SetCursor(2047);
    unsigned char two[2];
    ASSERT_EQ(2u, r.reader.ReadBytes(two, 2).size);
    EXPECT_EQ(data[2047], two[0]);
    EXPECT_EQ(data[2048], two[1]);
    // Both pages are now cached: reading page 0 again needs no more input.
    const uint64_t inputUsed = r.in.GetCursor();
    r.reader.SetCursor(10);
    ASSERT_EQ(1u, r.reader.ReadBytes(two, 1).size);
    EXPECT_EQ(data[10], two[0]);
    EXPECT_EQ(inputUsed, r.in.GetCursor());
}

TEST(DeflateReader, RandomAccessMatchesAForwardReadRawAndWrapped) {
    auto data = TextLikeBytes(40000, 52);
    for (int wbits : {-15, 15}) {
        JBMemStream packed;
        {
            // The writer has no explicit Close here; its destructor finishes the data at the end
            // of the scope, before `packed` is read.
            JBDeflateWriter w;
            w.SetWindowBits(wbits);
            w.Open(&packed);
            w.WriteBytes(data.data(), data.size());
        }
        packed.SetCursor(0);
        auto bytes = ReadAll(packed);
        ReaderOver forward(bytes, wbits);
        ASSERT_EQ(data, ReadAll(forward.reader, 2048)) << wbits;
        // A new reader, so that the random reads start with empty page slots and not with what the
        // forward read left behind.
        ReaderOver r(bytes, wbits);
        streamtest::CheckRandomAccess(r.reader, data, JBDeflateReader::PAGE_SIZE, 53, 150);
    }
}

// Long reads inflate whole pages straight into the caller's buffer; the page
// slots must end up as a page-by-page read would leave them.
TEST(DeflateReader, LongReadsThenPageReadsAgree) {
    auto data = TextLikeBytes(100000, 59);
    data.resize(20 * 2048);  // ends exactly on a page boundary
    // Puts the start of the long read at the beginning, one byte into page 0, on its last byte,
    // exactly on page 1, and inside page 2 (5000 = 2 * 2048 + 904).
    for (size_t first : {0u, 1u, 2047u, 2048u, 5000u}) {
        ReaderOver r(Raw(data));
        std::vector<uint8_t> head(first);
        ASSERT_EQ(first, r.reader.ReadBytes(head.data(), first).size);
        // The 5000 bytes of extra room make the read run into the end of the data, so the reader
        // learns its length in the same call.
        std::vector<uint8_t> rest(data.size() + 5000);
        JBStreamResult res = r.reader.ReadBytes(rest.data(), rest.size());
        EXPECT_EQ(0u, res.code) << first;
        ASSERT_EQ(data.size() - first, res.size) << first;
        EXPECT_TRUE(std::equal(data.begin() + first, data.end(), rest.begin())) << first;
        EXPECT_EQ(data.size(), r.reader.GetLength());
        // The last two pages are cached: reading them needs no input.
        const uint64_t inputUsed = r.in.GetCursor();
        // The last two of the 20 pages start at 18 * 2048 = 36864, and the tail starts at 40960 -
        // 3000 = 37960, so it lies within them.
        r.reader.SetCursor(data.size() - 3000);
        std::vector<uint8_t> tail(3000);
        ASSERT_EQ(3000u, r.reader.ReadBytes(tail.data(), 3000).size);
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.end() - 3000));
        EXPECT_EQ(inputUsed, r.in.GetCursor());
        // And backwards from there.
        streamtest::CheckRandomAccess(r.reader, data, JBDeflateReader::PAGE_SIZE, 60 + uint32_t(first), 40);
    }
}

TEST(DeflateReader, LongReadOverTruncatedDataFails) {
    auto data = TextLikeBytes(60000, 61);
    auto packed = Raw(data);
    packed.resize(packed.size() * 2 / 3);
    ReaderOver r(packed);
    std::vector<uint8_t> buf(60000);
    JBStreamResult res = r.reader.ReadBytes(buf.data(), buf.size());
    EXPECT_EQ(1u, res.code);
    EXPECT_GT(res.size, 0u);
    EXPECT_LT(res.size, data.size());
    // The bytes inflated before the cut are still delivered along with the error, and they are
    // correct.
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + res.size, data.begin()));
    // With no proper end to be found, the length becomes the number of bytes that could be
    // inflated.
    EXPECT_EQ(res.size, r.reader.GetLength());
}

TEST(DeflateReader, ReaderOverATargetAtAnOffsetRestartsThere) {
    auto data = TextLikeBytes(9000, 54);
    auto packed = Raw(data);
    std::vector<uint8_t> framed(37, 'H');
    framed.insert(framed.end(), packed.begin(), packed.end());
    JBByteStream in(static_cast<const void*>(framed.data()), framed.size(), framed.size());
    // The reader must remember this position: a backward seek restarts the inflation at 37, behind
    // the 'H' bytes, and not at 0.
    in.SetCursor(37);
    JBDeflateReader r;
    ASSERT_EQ(0u, r.Open(&in));
    streamtest::CheckRandomAccess(r, data, JBDeflateReader::PAGE_SIZE, 55, 60);
}

TEST(DeflateReader, TruncatedDataEndsWithAnError) {
    auto data = TextLikeBytes(30000, 56);
    auto packed = Raw(data);
    packed.resize(packed.size() / 2);
    ReaderOver r(packed);
    std::vector<uint8_t> buf(30000);
    JBStreamResult res = r.reader.ReadBytes(buf.data(), buf.size());
    EXPECT_EQ(1u, res.code);
    EXPECT_LT(res.size, data.size());
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + res.size, data.begin()));
    // Reading on keeps reporting it; a backward read of good bytes is clean.
    EXPECT_EQ(1u, r.reader.ReadBytes(buf.data(), 10).code);
    // The failure must not stick to the reader: going back to the start inflates the good part
    // once more.
    r.reader.SetCursor(0);
    res = r.reader.ReadBytes(buf.data(), 100);
    EXPECT_EQ(0u, res.code);
    EXPECT_EQ(100u, res.size);
}

TEST(DeflateReader, CorruptWrappedDataEndsWithAnError) {
    auto data = TextLikeBytes(30000, 57);
    auto packed = WriterDeflate(data, 15);
    // The checksum is the last four bytes, so the compressed blocks themselves are untouched and
    // only the comparison at the very end can fail.
    packed[packed.size() - 2] ^= 0x5A;  // inside the Adler-32 trailer
    ReaderOver r(packed, 15);
    std::vector<uint8_t> buf(40000);
    JBStreamResult res = r.reader.ReadBytes(buf.data(), buf.size());
    EXPECT_EQ(1u, res.code);
    // Raw data carries no check, so only structural faults are detectable:
    // a reserved block type, and a stored block whose lengths disagree.
    const std::vector<std::vector<uint8_t>> broken = {
        {0x07, 0x00, 0x00},
        {0x01, 0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e'},
    };
    // 0x07 sets the final bit and block type 3. In the second entry the stored length is 5, whose
    // complement would be 0xFFFA, but the header holds 0. Both fail before any output, hence a
    // size of 0.
    for (const auto& bad : broken) {
        ReaderOver r2(bad);
        res = r2.reader.ReadBytes(buf.data(), buf.size());
        EXPECT_EQ(1u, res.code);
        EXPECT_EQ(0u, res.size);
    }
}

// The user of a reader sees a refused stream as a printed line (the prefix
// alone goes to standard error first), once for the page that failed.
TEST(DeflateReader, CorruptDataIsReportedOncePerFailingPage) {
    // The standard handles, as the engine starts with them.
    jb_vfs_init();
    const std::vector<uint8_t> reserved = {0x07, 0x00, 0x00};  // block type 3
    std::vector<uint8_t> buf(40000);
    ReaderOver r(reserved);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const JBStreamResult res = r.reader.ReadBytes(buf.data(), buf.size());
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, res.code);
    EXPECT_EQ("zpipe: invalid or incomplete deflate data\n", out);
    EXPECT_EQ("zpipe: ", err);

    // A stored block of 3000 bytes, then a reserved one: page 0 inflates
    // whole, page 1 fails after 952 bytes.
    std::vector<uint8_t> late = {0x00, 0xB8, 0x0B, 0x47, 0xF4};
    // The five header bytes open a stored block that is not the last: type byte 0, length 0x0BB8 =
    // 3000 with the low byte first, then its complement 0xF447. The 0x07 after the block starts
    // the reserved one.
    late.insert(late.end(), 3000, 'q');
    late.push_back(0x07);
    ReaderOver partly(late);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const JBStreamResult first = partly.reader.ReadBytes(buf.data(), buf.size());
    // Position 10 is in page 0, which inflated whole, so this read succeeds after the failed one.
    partly.reader.SetCursor(10);
    const JBStreamResult again = partly.reader.ReadBytes(buf.data(), 100);
    const std::string lateErr = testing::internal::GetCapturedStderr();
    const std::string lateOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, first.code);
    // All 3000 good bytes are returned, including the 952 from the page that failed.
    EXPECT_EQ(3000u, first.size);
    EXPECT_EQ(0u, again.code);  // a page that inflated prints nothing
    EXPECT_EQ(100u, again.size);
    // The capture spans both reads, so an exact match with one line also shows that the second
    // read printed nothing.
    EXPECT_EQ("zpipe: invalid or incomplete deflate data\n", lateOut);
    EXPECT_EQ("zpipe: ", lateErr);
}

TEST(DeflateReader, EmptyTargetAndNoTarget) {
    JBMemStream empty;
    JBDeflateReader r;
    ASSERT_EQ(0u, r.Open(&empty));
    unsigned char b;
    EXPECT_EQ(1u, r.ReadBytes(&b, 1).code);  // no data at all: truncated
    JBDeflateReader none;
    // As with the Base64 streams, opening on null is accepted, and it is the read that reports the
    // error.
    EXPECT_EQ(0u, none.Open(nullptr));
    EXPECT_EQ(0u, none.GetCaps());
    EXPECT_EQ(1u, none.ReadBytes(&b, 1).code);
}

TEST(DeflateReader, ReopenOnAnotherTargetStartsAfresh) {
    auto a = TextLikeBytes(7000, 63), b = TextLikeBytes(5000, 64);
    auto pa = Raw(a), pb = WriterDeflate(b, 15);
    JBByteStream ia(static_cast<const void*>(pa.data()), pa.size(), pa.size());
    JBByteStream ib(static_cast<const void*>(pb.data()), pb.size(), pb.size());
    JBDeflateReader r;
    ASSERT_EQ(0u, r.Open(&ia));
    std::vector<uint8_t> head(3000);
    r.ReadBytes(head.data(), head.size());
    // Set while the reader is still open on `ia`; the new value counts from the next Open, which
    // is needed because `pb` is wrapped and `pa` is raw.
    r.SetWindowBits(15);
    // There is no Close in between, so Open itself has to drop the cursor, the length and the
    // cached pages. A page kept from `a` would show up in the comparison with `b`.
    ASSERT_EQ(0u, r.Open(&ib));
    EXPECT_EQ(0u, r.GetCursor());
    EXPECT_EQ(0u, r.GetLength());
    EXPECT_EQ(b, ReadAll(r));
    r.Close();
    EXPECT_EQ(0u, r.GetCaps());
}

TEST(DeflateReader, GzipWindowBitsWork) {
    auto data = TextLikeBytes(5000, 58);
    // 31 is 15 + 16, which is how zlib is asked for a gzip wrapper.
    auto gz = WriterDeflate(data, 31);
    ASSERT_GE(gz.size(), 2u);
    // 0x1f 0x8b opens every gzip file. Checking it shows that the writer really used that wrapper,
    // which a round trip through our own reader alone would not prove.
    EXPECT_EQ(0x1f, gz[0]);
    EXPECT_EQ(0x8b, gz[1]);
    ReaderOver r(gz, 31);
    EXPECT_EQ(data, ReadAll(r.reader));
}
