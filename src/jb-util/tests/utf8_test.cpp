#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jb-util/JBUtf8.h"

namespace {

struct DecodeCase {
    std::vector<unsigned char> bytes;  // followed by a terminating 0
    uint32_t codePoint;
    int32_t advance;
};

TEST(Utf8, DecodesTableOfSequences) {
    const DecodeCase cases[] = {
        {{'A'}, 0x41, 1},
        {{0x7F}, 0x7F, 1},
        {{0xC2, 0xA9}, 0xA9, 2},
        {{0xDF, 0xBF}, 0x7FF, 2},
        {{0xE2, 0x82, 0xAC}, 0x20AC, 3},
        {{0xEF, 0xBF, 0xBF}, 0xFFFF, 3},
        {{0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
        {{0xF4, 0x8F, 0xBF, 0xBF}, 0x10FFFF, 4},
        // A continuation byte met first decodes as itself.
        {{0x80}, 0x80, 1},
        // A lead byte stops at the first byte that is not a continuation.
        {{0xE2, 0x82, 'x'}, ((0xE2u << 6) + 0x82u) - 0x3080u, 2},
    };
    for (const DecodeCase& c : cases) {
        std::string text(c.bytes.begin(), c.bytes.end());
        int32_t position = 0;
        EXPECT_EQ(JBUtf8::NextChar(text.c_str(), position), c.codePoint) << text;
        EXPECT_EQ(position, c.advance) << text;
    }
}

TEST(Utf8, DecodesConsecutiveCharactersOfAString) {
    const char* text =
        "a\xE2\x82\xAC"
        "b";
    int32_t position = 0;
    std::vector<uint32_t> cps;
    while (text[position]) cps.push_back(JBUtf8::NextChar(text, position));
    EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0x20AC, 'b'}));
    EXPECT_EQ(position, 5);
}

TEST(Utf8, OverlongContinuationRunStaysInsideTheTable) {
    // A lead byte followed by seven continuation bytes: whatever it decodes
    // to, the reader consumes them all and does not fault.
    const char text[] = "\xFC\x80\x80\x80\x80\x80\x80\x80z";
    int32_t position = 0;
    JBUtf8::NextChar(text, position);
    EXPECT_EQ(position, 8);
}

// Reading at the terminator gives 0 and looks no further: the text may end
// exactly there (a buffer of its own length, as the sanitizer sees it).
TEST(Utf8, TheTerminatorEndsTheTextWithoutReadingPastIt) {
    std::unique_ptr<char[]> text(new char[2]{'a', '\0'});
    int32_t position = 0;
    EXPECT_EQ(JBUtf8::NextChar(text.get(), position), uint32_t('a'));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(JBUtf8::NextChar(text.get(), position), 0u);
    EXPECT_EQ(position, 2);
}

TEST(Utf8, EncodesTableOfCodePointsLikePython) {
    struct Case {
        uint32_t cp;
        std::vector<unsigned char> bytes;
    };
    // Bytes as Python's str.encode("utf-8") (surrogatepass for the surrogate) gives them.
    const Case cases[] = {
        {0x00, {0x00}},
        {0x41, {0x41}},
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0x20AC, {0xE2, 0x82, 0xAC}},
        {0xD800, {0xED, 0xA0, 0x80}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
        {0x110000, {}},
        {0xFFFFFFFF, {}},
    };
    for (const Case& c : cases) {
        char out[4] = {'#', '#', '#', '#'};
        uint32_t n = JBUtf8::Encode(c.cp, out);
        ASSERT_EQ(n, c.bytes.size()) << std::hex << c.cp;
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(static_cast<unsigned char>(out[i]), c.bytes[i]) << std::hex << c.cp;
        if (n == 0) {
            EXPECT_EQ(out[0], '#');
        }
    }
}

TEST(Utf8, EncodeThenDecodeRoundTripsEveryPlane) {
    for (uint32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x1000 ? 1 : 97)) {
        char out[5] = {};
        uint32_t n = JBUtf8::Encode(cp, out);
        int32_t position = 0;
        ASSERT_EQ(JBUtf8::NextChar(out, position), cp);
        ASSERT_EQ(static_cast<uint32_t>(position), n);
    }
}

}  // namespace
