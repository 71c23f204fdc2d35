/*
 * Pins down the text JBToCppHeader writes for a byte array, first character by character and then
 * by compiling it. Header() runs the writer into an in-memory stream and returns the collected
 * text, which both tests start from. The layout test compares it with hand-built strings for sizes
 * on either side of a line break, and the round-trip test builds a small program around it and
 * compares that program's output with the input bytes.
 */
#include "jb-geometry/JBToCppHeader.h"

#include "testing/JBTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct TextSink : JBStream {
    std::string text;
    uint32_t GetCaps() override { return JB_STREAM_CAN_WRITE; }
    uint64_t GetCursor() override { return text.size(); }
    // Appends by length rather than up to a terminator, and hands n back as the count written.
    JBStreamResult WriteBytes(const void* b, uint64_t n) override {
        text.append(static_cast<const char*>(b), n);
        return {0, n};
    }
};

std::string Header(const std::vector<uint8_t>& bytes, uint64_t columns, const char* name = "LOGO") {
    TextSink s;
    JBToCppHeader(s, name, bytes.data(), bytes.size(), columns);
    return s.text;
}

const std::string kTop = "#ifndef _LOGO_H\n#define _LOGO_H\n\n";
const std::string kEnd = "};\n\n#endif\n";

}  // namespace

TEST(CppHeader, ExactLayouts) {
    EXPECT_EQ(Header({1, 2, 3}, 12),
              kTop + "#define LOGO_SIZE 0x00000003\n\nunsigned char LOGO [] = {\n\t0x01, 0x02, 0x03,\n" + kEnd);

    // Twelve bytes fill one line of 12 exactly, and (12 - 1) mod 12 is 11, so the brace gets its
    // own line. Thirteen spill one byte over, and (13 - 1) mod 12 is 0, so it does not.
    std::vector<uint8_t> twelve(12, 0xAB), thirteen(13, 0x0C);
    std::string line12 = "\t";
    for (int i = 0; i < 12; ++i) line12 += i ? " 0xAB," : "0xAB,";
    EXPECT_EQ(Header(twelve, 12),
              kTop + "#define LOGO_SIZE 0x0000000C\n\nunsigned char LOGO [] = {\n" + line12 + "\n" + kEnd);

    std::string line13 = "\t";
    for (int i = 0; i < 12; ++i) line13 += i ? " 0x0C," : "0x0C,";
    // The 13th byte opens a new line and the closing brace follows it there.
    EXPECT_EQ(Header(thirteen, 12), kTop + "#define LOGO_SIZE 0x0000000D\n\nunsigned char LOGO [] = {\n" + line13 +
                                        "\n\t0x0C," + "};\n\n#endif\n");

    EXPECT_EQ(Header({}, 12), kTop + "#define LOGO_SIZE 0x00000000\n\nunsigned char LOGO [] = {\n\t\n" + kEnd);
    // One column: (size - 1) mod 1 is 0, so the brace shares the last line.
    EXPECT_EQ(Header({255, 0}, 1),
              kTop + "#define LOGO_SIZE 0x00000002\n\nunsigned char LOGO [] = {\n\t0xFF,\n\t0x00," + kEnd);
    // A column count of 0 lays the bytes out one to a line rather than divide by zero.
    EXPECT_EQ(Header({255, 0}, 0), Header({255, 0}, 1));
}

// The generated header compiles and its array holds the input bytes.
TEST(CppHeader, CompilesToTheSameBytes) {
    std::mt19937 rng(11);
    std::vector<uint8_t> bytes(1000);
    for (auto& b : bytes) b = uint8_t(rng());
    jbtest::TempDir tmp;
    ASSERT_TRUE(jbtest::WriteFileText(tmp.file("blob.h"), Header(bytes, 16, "BLOB")));
    ASSERT_TRUE(jbtest::WriteFileBytes(tmp.file("blob.bin"), bytes));
    // A mismatch between the array size and the BLOB_SIZE macro ends the program with status 2,
    // which fails the run check below.
    ASSERT_TRUE(jbtest::WriteFileText(tmp.file("main.c"),
                                      "#include <stdio.h>\n#include \"blob.h\"\n"
                                      "int main(void) {\n"
                                      "  if (sizeof(BLOB) != BLOB_SIZE) return 2;\n"
                                      "  fwrite(BLOB, 1, sizeof(BLOB), stdout);\n"
                                      "  return 0;\n}\n"));
    const std::string exe = tmp.file("dump");
    // -Werror makes any warning from the generated header fail the test. The quoted include
    // resolves because blob.h sits beside main.c.
    ASSERT_EQ(0, jbtest::RunCommand("g++ -x c++ -Wall -Werror -o " + jbtest::ShellQuote(exe) + " " +
                                    jbtest::ShellQuote(tmp.file("main.c"))));
    std::string out;
    ASSERT_EQ(0, jbtest::RunCommand(jbtest::ShellQuote(exe), &out));
    // The string is built from a range, so zero bytes in the data are compared too.
    EXPECT_EQ(out, std::string(bytes.begin(), bytes.end()));
}
