// Base64 reader and writer, hex adapter: the standard's vectors, Python's
// base64/binascii on random data, random access, bad input and short targets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "jb-stream/JBBase64.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBHexAdapter.h"
#include "jb-stream/JBMemStream.h"
#include "testing/JBTestSupport.h"

using streamtest::RandomBytes;
using streamtest::ReadAll;
using streamtest::ToString;

namespace {

// The writer gets a scope of its own because it holds back an incomplete group. For "foob" only
// "Zm9v" has reached `out` while the writer is open, and "Yg==" follows when it goes away, so
// `out` may be read only after the brace.
std::string Base64Encode(const std::vector<uint8_t>& data) {
    JBMemStream out;
    {
        JBBase64Writer w;
        EXPECT_EQ(0u, w.Open(&out));
        EXPECT_EQ(data.size(), w.WriteBytes(data.data(), data.size()).size);
    }  // destroyed while open: flushes the last group
    // The writes have moved the cursor to the end of `out`, and ReadAll starts at the cursor, so
    // without the rewind it would return nothing.
    out.SetCursor(0);
    return ToString(ReadAll(out));
}

// `piece` lets a caller make reads end inside a three-byte group. ReadAll drops the result code,
// so bad input shows here only through the bytes; tests of the code call ReadBytes themselves.
std::vector<uint8_t> Base64Decode(const std::string& text, size_t piece = 4096) {
    JBByteStream in(static_cast<const void*>(text.data()), text.size(), text.size());
    JBBase64Reader r;
    EXPECT_EQ(0u, r.Open(&in));
    return ReadAll(r, piece);
}

// The adapter is closed before the target is rewound, so whatever it has to write is in `out` by
// the time it is read.
std::string HexEncode(const std::vector<uint8_t>& data) {
    JBMemStream out;
    JBHexAdapter h;
    h.Open(&out);
    EXPECT_EQ(data.size(), h.WriteBytes(data.data(), data.size()).size);
    h.Close();
    out.SetCursor(0);
    return ToString(ReadAll(out));
}

// The same adapter class works both ways: opened over text and read from, it turns digit pairs
// into bytes, where HexEncode writes bytes into it.
std::vector<uint8_t> HexDecode(const std::string& text) {
    JBByteStream in(static_cast<const void*>(text.data()), text.size(), text.size());
    JBHexAdapter h;
    h.Open(&in);
    return ReadAll(h);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Runs one command of the Python script on a file holding `input` and returns the output file
// unchanged, be it text or binary. A failing script is only recorded by EXPECT_EQ, so the function
// still goes on to read the output file.
std::string Oracle(const std::string& cmd, const std::vector<uint8_t>& input) {
    jbtest::TempDir dir;
    const std::string in = dir.file("in.bin"), out = dir.file("out.bin");
    jbtest::WriteFileBytes(in, input);
    const int rc = jbtest::RunPython(std::string(JB_TEST_DIR) + "/codec_oracle.py", {cmd, in, out});
    EXPECT_EQ(0, rc) << cmd;
    return ToString(jbtest::ReadFileBytes(out));
}

}  // namespace

// ---------------------------------------------------------------------------
// Base64

TEST(Base64, StandardTestVectorsBothWays) {
    // The lengths 0 to 6 cover each remainder modulo 3 twice or more: remainder 0 needs no
    // padding, 1 needs two '=' and 2 needs one.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(v.second, Base64Encode(Bytes(v.first))) << v.first;
        EXPECT_EQ(Bytes(v.first), Base64Decode(v.second)) << v.second;
    }
}

TEST(Base64, WriterEmitsWholeGroupsAtOnceAndTheRestOnClose) {
    JBMemStream out;
    JBBase64Writer w;
    ASSERT_EQ(0u, w.Open(&out));
    EXPECT_EQ(2u, w.GetCaps());
    w.WriteBytes("ab", 2);
    // Two bytes do not fill a group of three, so they wait in the writer and the target stays
    // empty; the third byte releases four characters at once.
    EXPECT_EQ(0u, out.GetLength());
    w.WriteBytes("c", 1);
    EXPECT_EQ(4u, out.GetLength());
    w.WriteBytes("d", 1);
    EXPECT_EQ(4u, out.GetLength());
    EXPECT_EQ(4u, w.GetLength());
    w.Close();
    // Close encodes the pending "d" as "ZA==", which takes the target from 4 to 8 characters.
    EXPECT_EQ(8u, out.GetLength());
    out.SetCursor(0);
    EXPECT_EQ("YWJjZA==", ToString(ReadAll(out)));
    EXPECT_EQ(0u, w.GetCaps());
}

TEST(Base64, RandomDataAgreesWithPython) {
    JBTEST_REQUIRE_PYTHON("base64");
    // The small sizes stop before, at and just after the first full group. Among the large ones
    // 1000 and 3001 leave one byte over and 5000 leaves two, so both kinds of padding occur. The
    // size is also the seed, so a failure repeats.
    for (size_t n : {1u, 2u, 3u, 4u, 1000u, 3001u, 5000u}) {
        auto data = RandomBytes(n, uint32_t(n));
        const std::string mine = Base64Encode(data);
        EXPECT_EQ(Oracle("b64enc", data), mine) << n;
        // Decode what Python decodes, in odd-sized reads.
        EXPECT_EQ(data, Bytes(Oracle("b64dec", Bytes(mine)))) << n;
        // Seven is one more than two groups, so successive reads begin at byte 0, 1 and 2 of a
        // group, and the reader has to carry the unread rest of a group into the next call.
        EXPECT_EQ(data, Base64Decode(mine, 7)) << n;
    }
}

TEST(Base64, ReaderTwoBytesAndOneAtATime) {
    const std::string text = "AQI=";  // 0x01 0x02
    auto all = Base64Decode(text);
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), all);
    JBByteStream in(static_cast<const void*>(text.data()), 4, 4);
    JBBase64Reader r;
    r.Open(&in);
    EXPECT_EQ(5u, r.GetCaps());
    unsigned char b = 0;
    EXPECT_EQ(1u, r.ReadBytes(&b, 1).size);
    EXPECT_EQ(1, b);
    EXPECT_EQ(1u, r.ReadBytes(&b, 1).size);
    EXPECT_EQ(2, b);
    // The single '=' marks a group of two bytes, so the third read finds nothing.
    EXPECT_EQ(0u, r.ReadBytes(&b, 1).size);
    EXPECT_EQ(0u, r.GetLength());  // the reader never learns its length
    // A loop that waits for IsAtEnd would not finish on this reader. The short read is the sign to
    // stop on, as in ReadAll.
    EXPECT_FALSE(r.IsAtEnd());
}

TEST(Base64, ReaderStartsAtTheTargetCursor) {
    // '#' is not in the Base64 alphabet, so a reader that started at 0 instead of at the target's
    // cursor could not produce "foobar".
    std::string text(100, '#');
    text += "Zm9vYmFy";
    JBByteStream in(static_cast<const void*>(text.data()), text.size(), text.size());
    in.SetCursor(100);
    JBBase64Reader r;
    r.Open(&in);
    EXPECT_EQ(100u, r.GetBase());
    EXPECT_EQ("foobar", ToString(ReadAll(r)));
    // Reader positions count decoded bytes from the base. Byte 4 is the second byte of group 1,
    // whose characters start at 100 + 4 = 104, so the reader must decode "YmFy" and skip the 'b'.
    r.SetCursor(4);
    EXPECT_EQ("ar", ToString(ReadAll(r)));
}

TEST(Base64, ReaderRandomAccessMatchesTheData) {
    auto data = RandomBytes(4000, 21);
    const std::string text = Base64Encode(data);
    JBByteStream in(static_cast<const void*>(text.data()), text.size(), text.size());
    JBBase64Reader r;
    r.Open(&in);
    // The boundary is 3 because one group decodes to three bytes. Lengths are then 1 to 9, 6 to 12
    // or 18 to 21 bytes, from a piece of one group to a run of several. As 4000 leaves remainder
    // 1, positions near the end hit a padded group.
    streamtest::CheckRandomAccess(r, data, 3, 22, 300);
}

TEST(Base64, LongReadLeavesTheTargetAfterTheLastGroupUsed) {
    const std::string text = "QUJDQQ==ZZZZ";
    JBByteStream in(static_cast<const void*>(text.data()), text.size(), text.size());
    JBBase64Reader r;
    r.Open(&in);
    unsigned char buf[64];
    // The buffer has room for more than the whole text, yet the padding ends the data after 3 + 1
    // bytes. The target must be left at 8, just before "ZZZZ", so that its owner can go on reading
    // there.
    JBStreamResult res = r.ReadBytes(buf, sizeof(buf));
    EXPECT_EQ(4u, res.size);
    EXPECT_EQ(0, memcmp(buf, "ABCA", 4));
    EXPECT_EQ(8u, in.GetCursor());
}

// The estimate comes from the character count alone: groups of four, rounded up, times three. Five
// characters count as two groups and give 6. Padding is not seen, so "Zg==" is estimated at 3
// although it decodes to one byte.
TEST(Base64, EstimateSize) {
    EXPECT_EQ(3u, JBBase64Reader::EstimateSize(4));
    EXPECT_EQ(6u, JBBase64Reader::EstimateSize(5));
    EXPECT_EQ(0u, JBBase64Reader::EstimateSize(0));
    EXPECT_EQ(6u, JBBase64Reader::EstimateSize(8));
}

TEST(Base64, MalformedInputDecodesButReportsAnError) {
    struct Case {
        std::string text;
        std::vector<uint8_t> expect;
        uint32_t code;
    };
    // Bytes and code are checked apart, since a reported error does not discard what was decoded.
    // For the lone "Q", with value 16, the six bits go to the top of the byte: 16 << 2 is 0x40. In
    // "QQ=A" the first two characters still give 0x41, 'A', and the character after the padding
    // raises the error.
    const std::vector<Case> cases = {
        {"Zm9vYmFy", Bytes("foobar"), 0},
        {"QUJDQQ", Bytes("ABCA"), 0},  // unpadded final group: accepted
        {"QUJDQUI", Bytes("ABCAB"), 0},
        {"!!!!", {0, 0, 0}, 1},       // outside the alphabet: 0, reported
        {"Zm9v\nYmFy", {}, 1},        // a line break is not skipped
        {"=AAA", {}, 1},              // padding first ends the data
        {"Q", {0x40}, 1},             // a lone character
        {"QQ=A", Bytes("A"), 1},      // data after padding in a group
        {"QQ==QUJD", Bytes("A"), 0},  // the reader stops at the padded group
        {std::string("\xff\x80\x00\x01", 4), {0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        JBByteStream in(static_cast<const void*>(c.text.data()), c.text.size(), c.text.size());
        JBBase64Reader r;
        r.Open(&in);
        // 64 bytes is more than any case decodes to, so one read runs to the end of the data and
        // its code speaks for the whole text.
        std::vector<uint8_t> got(64);
        JBStreamResult res = r.ReadBytes(got.data(), got.size());
        got.resize(res.size);
        EXPECT_EQ(c.code, res.code) << c.text;
        // For the text with a line break only the group before the break is compared; the empty
        // `expect` of that case is not used.
        if (c.text.find('\n') != std::string::npos) {
            ASSERT_GE(got.size(), 3u);
            EXPECT_EQ(Bytes("foo"), std::vector<uint8_t>(got.begin(), got.begin() + 3));
        } else {
            EXPECT_EQ(c.expect, got) << c.text;
        }
    }
}

TEST(Base64, ShortTargetWriteCountsOnlyTakenBytes) {
    unsigned char mem[10];
    JBByteStream out(static_cast<void*>(mem), sizeof(mem), 0);
    JBBase64Writer w;
    w.Open(&out);
    // Ten bytes of target hold two whole groups, 8 characters, so 6 of the 9 input bytes count as
    // written. The code stays 0: a caller notices the shortfall only by comparing the size. The
    // last two bytes of `mem` are left unchecked.
    JBStreamResult r = w.WriteBytes("abcdefghi", 9);  // needs 12 characters
    EXPECT_EQ(0u, r.code);
    EXPECT_EQ(6u, r.size);
    EXPECT_EQ(0, memcmp(mem, "YWJjZGVm", 8));
}

TEST(Base64, OpenWithoutTarget) {
    JBBase64Reader r;
    JBBase64Writer w;
    // Opening on null succeeds but leaves the stream without capabilities; the error code appears
    // with the first read or write.
    EXPECT_EQ(0u, r.Open(nullptr));
    EXPECT_EQ(0u, w.Open(nullptr));
    EXPECT_EQ(0u, r.GetCaps());
    EXPECT_EQ(0u, w.GetCaps());
    char buf[4];
    EXPECT_EQ(1u, r.ReadBytes(buf, 4).code);
    EXPECT_EQ(1u, w.WriteBytes("abc", 3).code);
    w.Close();
}

TEST(Base64, ReopenStartsAFreshEncoding) {
    JBMemStream a, b;
    JBBase64Writer w;
    w.Open(&a);
    w.WriteBytes("xy", 2);
    w.Open(&b);  // closes on a first: a gets its padded group
    w.WriteBytes("z", 1);
    w.Close();
    a.SetCursor(0);
    b.SetCursor(0);
    EXPECT_EQ("eHk=", ToString(ReadAll(a)));
    // Had the pending "xy" been carried over, `b` would hold "eHl6", the encoding of "xyz".
    EXPECT_EQ("eg==", ToString(ReadAll(b)));
}

// ---------------------------------------------------------------------------
// Hex

TEST(Hex, FixedCases) {
    // Digits are written in lower case but read in either case.
    EXPECT_EQ("00ab", HexEncode({0x00, 0xAB}));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0xAB}), HexDecode("00AB"));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0xAB}), HexDecode("00ab"));
    // A character that is no hex digit counts as 255 and the pair is still combined: 0 * 16 + 255
    // gives 255.
    EXPECT_EQ((std::vector<uint8_t>{255}), HexDecode("0g"));
    EXPECT_EQ((std::vector<uint8_t>{0xF0}), HexDecode("g0"));   // 255 * 16 mod 256
    EXPECT_EQ((std::vector<uint8_t>{0x12}), HexDecode("123"));  // a lone last digit is not read
    EXPECT_EQ(std::vector<uint8_t>(), HexDecode(""));
}

TEST(Hex, MalformedInputIsReported) {
    // The code is separate from the bytes: "0g" and "123" each yield a byte in the fixed cases
    // above and are still reported here. Empty text is no error, while a lone digit is.
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"00ab", 0}, {"00AB", 0}, {"0g", 1}, {"zz00", 1}, {"123", 1}, {"", 0}, {"1", 1},
    };
    for (const auto& c : cases) {
        JBByteStream in(static_cast<const void*>(c.first.data()), c.first.size(), c.first.size());
        JBHexAdapter h;
        h.Open(&in);
        unsigned char buf[8];
        EXPECT_EQ(c.second, h.ReadBytes(buf, sizeof(buf)).code) << c.first;
    }
}

TEST(Hex, RandomDataAgreesWithPython) {
    JBTEST_REQUIRE_PYTHON("binascii");
    auto data = RandomBytes(3333, 31);
    const std::string mine = HexEncode(data);
    EXPECT_EQ(Oracle("hexenc", data), mine);
    // The adapter writes lower case, so the text is raised to upper case to take the other digits
    // through both decoders.
    std::string upper = mine;
    for (char& c : upper) c = char(toupper(c));
    EXPECT_EQ(data, HexDecode(upper));
    EXPECT_EQ(data, Bytes(Oracle("hexdec", Bytes(upper))));
}

TEST(Hex, WithoutTargetAndWithShortTarget) {
    JBHexAdapter h;
    EXPECT_EQ(0u, h.Open(nullptr));
    EXPECT_EQ(0u, h.GetCaps());
    char buf[2];
    EXPECT_EQ(1u, h.ReadBytes(buf, 2).code);
    EXPECT_EQ(1u, h.WriteBytes("ab", 2).code);

    unsigned char mem[5];
    JBByteStream out(static_cast<void*>(mem), sizeof(mem), 0);
    // The adapter that was opened on null is opened again here on a real target.
    h.Open(&out);
    EXPECT_EQ(3u, h.GetCaps());
    // Each byte needs two characters. Five bytes of target take "01" and "02", and the third pair
    // no longer fits, so two input bytes are counted.
    JBStreamResult r = h.WriteBytes("\x01\x02\x03", 3);
    EXPECT_EQ(2u, r.size);
    EXPECT_EQ(0u, h.GetLength());  // an early stop does not raise the length
    EXPECT_EQ(0, memcmp(mem, "0102", 4));
}
