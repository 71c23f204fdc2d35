// The archive codecs against an independent encoder and decoder (Python's
// lz4 and zstandard bindings).
#include "jb-kov/KOVCodec.h"
#include "jb-kov/KOVSystem.h"

#include "KOVTestUtil.h"

#include <cstring>

using kovtest::Content;

namespace {

// The codec tests free their buffers with jb_free, so the bytes go into a jb_malloc block that the
// caller owns. An empty vector still gets one byte, so the test does not depend on what a
// zero-sized allocation returns.
uint8_t* ToBlock(const std::vector<uint8_t>& v) {
    uint8_t* b = static_cast<uint8_t*>(jb_malloc(v.empty() ? 1 : v.size()));
    // An empty vector may give a null data(), and memcpy must not be handed a null pointer even
    // for a length of 0.
    if (!v.empty()) std::memcpy(b, v.data(), v.size());
    return b;
}

std::vector<uint8_t> FromBlock(const uint8_t* b, size_t n) { return std::vector<uint8_t>(b, b + n); }

// One round trip: kind is the number handed to the codec and, as decimal text, to the Python
// script; size is the decoded length in bytes.
struct CodecCase {
    uint32_t kind;
    size_t size;
};

const CodecCase kCases[] = {
    {1, 1}, {1, 100}, {1, 5000}, {1, 300000}, {2, 0}, {2, 1}, {2, 5000}, {2, 300000}, {3, 77}, {3, 140000},
};

}  // namespace

// Our encoder against the Python decoder: each case is compressed here, written to a file, decoded
// by the script and compared with the original bytes.
TEST(KOVCodec, CompressedBlocksDecodeWithPython) {
    JBTEST_REQUIRE_PYTHON("lz4 zstandard");
    jbtest::TempDir dir;
    for (const CodecCase& c : kCases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " size " + std::to_string(c.size));
        // The seed mixes size and kind so that cases differ in content: {1, 5000} uses 5001 and
        // {2, 5000} uses 5002.
        std::vector<uint8_t> content = Content(c.size, uint32_t(c.size) + c.kind);
        uint8_t* block = ToBlock(content);
        uint32_t stored = 0;
        // On success block may point at a different allocation and stored holds the encoded
        // length. From here on the block must be read with stored, not c.size.
        ASSERT_TRUE(KOV::Compress(c.kind, block, uint32_t(c.size), stored));
        ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("in"), FromBlock(block, stored)));
        jb_free(block);
        // This has to be an ASSERT: the directory is shared by all cases, so after a failed run
        // "out" could still hold the previous case's result.
        ASSERT_EQ(0,
                  jbtest::RunPython(kovtest::OracleScript(), {"decode", std::to_string(c.kind), std::to_string(c.size),
                                                              dir.file("in"), dir.file("out")}));
        EXPECT_EQ(content, jbtest::ReadFileBytes(dir.file("out")));
    }
}

// The opposite direction: the script encodes and our decoder reads. The decoded block is then sent
// through our own encoder and decoder, so a failure in the second half points at our pair rather
// than at the Python data.
TEST(KOVCodec, PythonBlocksDecodeAndRoundTrip) {
    JBTEST_REQUIRE_PYTHON("lz4 zstandard");
    jbtest::TempDir dir;
    for (const CodecCase& c : kCases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " size " + std::to_string(c.size));
        std::vector<uint8_t> content = Content(c.size, uint32_t(c.size) * 7 + c.kind);
        ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("raw"), content));
        ASSERT_EQ(0, jbtest::RunPython(kovtest::OracleScript(),
                                       {"encode", std::to_string(c.kind), dir.file("raw"), dir.file("enc")}));
        std::vector<uint8_t> encoded = jbtest::ReadFileBytes(dir.file("enc"));
        uint8_t* block = ToBlock(encoded);
        // The first length is the encoded size, the second the decoded size expected. After
        // success block holds c.size decoded bytes.
        ASSERT_TRUE(KOV::Decompress(c.kind, block, uint32_t(encoded.size()), uint32_t(c.size)));
        EXPECT_EQ(content, FromBlock(block, c.size));

        // And through our own compressor back again.
        uint32_t stored = 0;
        // The block now holds plain content again, so it can be compressed directly; stored
        // replaces the length of the Python encoding.
        ASSERT_TRUE(KOV::Compress(c.kind, block, uint32_t(c.size), stored));
        ASSERT_TRUE(KOV::Decompress(c.kind, block, stored, uint32_t(c.size)));
        EXPECT_EQ(content, FromBlock(block, c.size));
        jb_free(block);
    }
}

// Kind 0 stores bytes as they are, so both directions must keep the same pointer and the stored
// length must equal the input length.
TEST(KOVCodec, StoredKindKeepsTheBuffer) {
    std::vector<uint8_t> content = Content(300, 3);
    uint8_t* block = ToBlock(content);
    uint8_t* before = block;
    uint32_t stored = 0;
    ASSERT_TRUE(KOV::Compress(0, block, 300, stored));
    EXPECT_EQ(before, block);
    EXPECT_EQ(300u, stored);
    EXPECT_TRUE(KOV::Decompress(0, block, 300, 300));
    EXPECT_EQ(before, block);
    // A stored row whose sizes disagree would hand out bytes it does not hold.
    EXPECT_FALSE(KOV::Decompress(0, block, 300, 301));
    jb_free(block);
}

// Every refusal here must come back as false without replacing the buffer, so that the caller
// still owns the block it passed in.
TEST(KOVCodec, RefusesUnknownKindsAndAbsentBuffers) {
    uint8_t* none = nullptr;
    uint32_t stored = 0;
    EXPECT_FALSE(KOV::Compress(0, none, 10, stored));
    // A null buffer is tried with a compressing kind as well as with kind 0, since the two may
    // take different paths.
    EXPECT_FALSE(KOV::Compress(2, none, 10, stored));
    uint8_t* block = ToBlock(Content(10, 1));
    uint8_t* before = block;
    // 4 is one past the highest kind in kCases.
    EXPECT_FALSE(KOV::Compress(4, block, 10, stored));
    EXPECT_FALSE(KOV::Decompress(4, block, 10, 10));
    // Read as a signed number this kind would be -1 and slip under a signed upper-limit check, so
    // it is tried beside the plain 4.
    EXPECT_FALSE(KOV::Decompress(0xFFFFFFFFu, block, 10, 10));
    // The pointer must be unchanged after three failures, otherwise the jb_free below would
    // release the wrong block.
    EXPECT_EQ(before, block);
    jb_free(block);
}

// Data that decodes to more or fewer bytes than the entry's size, or does not
// decode at all, fails and leaves the caller's buffer as it was.
TEST(KOVCodec, SizeMismatchAndDamageFail) {
    const uint32_t size = 20000;
    std::vector<uint8_t> content = Content(size, 11);
    for (uint32_t kind : {1u, 2u}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        uint8_t* block = ToBlock(content);
        uint32_t stored = 0;
        ASSERT_TRUE(KOV::Compress(kind, block, size, stored));
        // A vector copy of the encoded bytes is kept so that every attempt below starts from a
        // fresh, undamaged block.
        std::vector<uint8_t> encoded = FromBlock(block, stored);
        jb_free(block);

        // With size 20000 the claims are 19999, 20001 and 1: one byte short, one byte over and far
        // too small.
        for (uint32_t claimed : {size - 1, size + 1, 1u}) {
            uint8_t* b = ToBlock(encoded);
            uint8_t* before = b;
            // A failing decode can print to stdout, so the output is captured to keep it out of
            // the test log.
            kovtest::StdoutCapture quiet;
            EXPECT_FALSE(KOV::Decompress(kind, b, stored, claimed)) << "claimed " << claimed;
            EXPECT_EQ(before, b);
            // The same pointer is not enough: the encoded bytes behind it must also have survived
            // the failed attempt.
            EXPECT_EQ(encoded, FromBlock(b, stored));
            jb_free(b);
        }

        // Cut short, and with damage in the middle.
        std::vector<uint8_t> damaged = encoded;
        // XOR with a non-zero constant changes each of the 16 bytes for certain. The range stays
        // inside the block from 24 encoded bytes up: 24 / 3 + 16 = 24.
        for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 16; ++i) damaged[i] ^= 0xA5;
        for (const std::vector<uint8_t>& bad :
             {std::vector<uint8_t>(encoded.begin(), encoded.begin() + encoded.size() / 2), damaged}) {
            uint8_t* b = ToBlock(bad);
            kovtest::StdoutCapture quiet;
            uint8_t* before = b;
            // The true decoded size is passed this time, so a failure comes from the data and not
            // from the claimed length.
            bool ok = KOV::Decompress(kind, b, uint32_t(bad.size()), size);
            // A damaged LZ4 block can still decode to the right length with
            // wrong bytes; it must never claim the original content.
            if (ok) EXPECT_NE(content, FromBlock(b, size));
            else EXPECT_EQ(before, b);
            jb_free(b);
        }
    }
}

// A failed Zstandard decode must report itself on stdout as a line that starts with a fixed
// prefix.
TEST(KOVCodec, ZstdErrorsArePrintedWithTheirName) {
    std::vector<uint8_t> junk = Content(64, 5);
    uint8_t* b = ToBlock(junk);
    // The capture has to exist before the call, and Take comes after it, so that the message falls
    // between the two.
    kovtest::StdoutCapture capture;
    EXPECT_FALSE(KOV::Decompress(2, b, 64, 100));
    std::string out = capture.Take();
    // Position 0 demands that the output begins with the prefix; merely containing it would not
    // pass. The captured text is shown on failure.
    EXPECT_EQ(0u, out.find("ZSTDError: ")) << out;
    EXPECT_NE(std::string::npos, out.find("\n"));
    jb_free(b);
}
