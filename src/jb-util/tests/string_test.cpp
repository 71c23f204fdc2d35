/*
 * Checks string formatting, clipping, hex, base64 and raw deflate, then the edges of an enum range
 * and a clock reading. Where an encoding is compared with Python, a separate process computes the
 * wanted text, so two independent implementations have to agree. Input bytes travel to that
 * process as hex in an argument, because a raw NUL would end the argument early. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "jb-util/JBDeviceTime.h"
#include "jb-util/JBGLEnum.h"
#include "jb-util/JBString.h"
#include "testing/JBTestSupport.h"

namespace {

// The bytes as hex, written independently of the code under test.
std::string PlainHex(const std::string& bytes) {
    std::string out;
    char two[3];
    // The byte is taken as unsigned before it widens to int: a signed 0x80 would print as
    // ffffff80, and the three-byte buffer would cut that to ff.
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

TEST(JBStringTest, AssignFormatAndClip) {
    JBString s("x");
    s.Assign(nullptr);
    EXPECT_EQ(s, "");
    EXPECT_EQ(JBString::Format("%d-%s", 7, "a"), "7-a");
    s.WriteFormat("%03d", 5);
    s.WriteFormat("|%s", "b");
    EXPECT_EQ(s, "005|b");
    EXPECT_EQ(JBString("abcdef").Clip(1, 4), "bcd");
    // Only one character is left from position 2, so the count of 10 is cut to 1; a start equal to
    // the length gives an empty string.
    EXPECT_EQ(JBString("abc").Clip(2, 10), "c");
    EXPECT_EQ(JBString("abc").Clip(3, 1), "");
}

TEST(JBStringTest, WriteFormatOfLongTextAppendsItWhole) {
    // The lengths straddle 1024 and then go well past it. The formatted piece is one longer than n
    // because of the '>', so n = 1023 produces exactly 1024 characters.
    for (size_t n : {1023u, 1024u, 1025u, 5000u}) {
        std::string longText(n, 'q');
        JBString s("<");
        s.WriteFormat("%s>", longText.c_str());
        EXPECT_EQ(s, "<" + longText + ">") << n;
    }
}

TEST(JBStringTest, EncodingsAgreeWithPython) {
    JBTEST_REQUIRE_PYTHON("base64 binascii zlib");
    // The explicit length keeps the last input at three bytes; built from the literal alone it
    // would stop at the leading NUL and be empty.
    std::vector<std::string> inputs = {"", "a", "ab", "abc", "hello world", std::string("\0\xff\x10", 3)};
    for (const std::string& in : inputs) {
        JBString b64, hex;
        b64.Base64Encode(in.data(), in.size());
        hex.HexEncode(in.data(), in.size());
        std::string want;
        ASSERT_EQ(jbtest::RunPythonCode("import sys,base64,binascii\n"
                                        "b=bytes.fromhex(sys.argv[1])\n"
                                        "print(base64.b64encode(b).decode()+' '+binascii.hexlify(b).decode()+' ')",
                                        {PlainHex(in)}, &want),
                  0);
        // The newline comes from Python's print, and the space before it from the script itself.
        EXPECT_EQ(b64 + " " + hex + " \n", want);
    }
}

TEST(JBStringTest, Base64DecodeAndInflateRoundTrip) {
    const std::string text = "The quick brown fox jumps over the lazy dog, twice: the quick brown fox.";
    JBString packed;
    packed.DeflateBase64Encode(text.data(), text.size());
    // The deflated text is raw deflate data: Python decodes it with -15 window bits.
    JBTEST_REQUIRE_PYTHON("base64 zlib");
    std::string out;
    ASSERT_EQ(jbtest::RunPythonCode("import sys,base64,zlib\n"
                                    "sys.stdout.write(zlib.decompress(base64.b64decode(sys.argv[1]),-15).decode())",
                                    {packed}, &out),
              0);
    EXPECT_EQ(out, text);

    std::vector<char> whole(text.size());
    EXPECT_EQ(packed.Base64DecodeInflate(whole.data(), whole.size()), text.size());
    EXPECT_EQ(std::string(whole.begin(), whole.end()), text);
    // A smaller destination gets only its size, the full length is still answered.
    char small[10] = {};
    EXPECT_EQ(packed.Base64DecodeInflate(small, sizeof small), text.size());
    EXPECT_EQ(std::string(small, sizeof small), text.substr(0, 10));

    // Data that inflates to nothing leaves the destination as it was (raw
    // deflate's empty stream, 03 00, as Python's zlib writes it).
    JBString nothing("AwA=");
    char untouched[4] = {'k', 'e', 'e', 'p'};
    EXPECT_EQ(nothing.Base64DecodeInflate(untouched, sizeof untouched), 0u);
    EXPECT_EQ(std::string(untouched, sizeof untouched), "keep");

    JBString b64("YWJj");
    // The zero fill supplies the terminator that EXPECT_STREQ needs after the three decoded bytes.
    char abc[8] = {};
    EXPECT_EQ(b64.Base64Decode(abc, sizeof abc), 3u);
    EXPECT_STREQ(abc, "abc");
    // With room for two bytes the answer is 2, unlike Base64DecodeInflate above, which answers the
    // full length.
    EXPECT_EQ(b64.Base64Decode(abc, 2), 2u);
}

TEST(JBStringTest, HexDigitValues) {
    const std::string digits = "0123456789abcdefABCDEF";
    const uint8_t values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(JBString::HexDigitValue(digits[i]), values[i]);
    // Six of these are the direct neighbours of the accepted ranges, such as '/' before '0' and
    // ':' after '9', so a bound that is off by one shows up. 255 marks a character that is no
    // digit.
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'}) EXPECT_EQ(JBString::HexDigitValue(c), 255) << int(c);
}

TEST(JBGLEnumTest, Bounds) {
    EXPECT_FALSE(IsJGLEnum(0x6FFFFFFF));
    EXPECT_TRUE(IsJGLEnum(0x70000000));
    EXPECT_TRUE(IsJGLEnum(0x700000E3));
    EXPECT_FALSE(IsJGLEnum(0x700000E4));
    EXPECT_FALSE(IsJGLEnum(0));
}

TEST(JBDeviceTimeTest, AdvancesWithTheSystemClock) {
    const double t0 = JBDeviceTime::GetTimeInSeconds();
    jbtest::RunCommand("sleep 0.05");
    const double t1 = JBDeviceTime::GetTimeInSeconds();
    EXPECT_GT(t0, 0.0);
    // The lower bound sits a little under the 0.05 seconds slept to allow for clock granularity;
    // the upper one leaves ample time for starting the command on a busy machine.
    EXPECT_GE(t1 - t0, 0.045);
    EXPECT_LT(t1 - t0, 5.0);
}

}  // namespace
