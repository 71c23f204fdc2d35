// The display-mode text of the environment, and its 4096-byte bound.
#include <gtest/gtest.h>

#include "kesp-host/KESPSDLAdapter.h"

namespace {

TEST(DisplayModes, LinesInOrderWithinTheBound) {
    EXPECT_EQ(KESPFormatDisplayModes({}), "");
    EXPECT_EQ(KESPFormatDisplayModes({{1920, 1080}, {1280, 720}}), "1920*1080\n1280*720\n");

    // 400 modes of 10-byte lines ("1000*1000\n") make 4000 bytes; then
    // "10000*10000\n" (12) no longer fits with the terminator, but a short
    // line after it still does.
    std::vector<std::pair<int, int>> many(409, {1000, 1000});
    many.push_back({10000, 10000});
    many.push_back({1, 2});
    std::string text = KESPFormatDisplayModes(many);
    EXPECT_LE(text.size(), 4095u);
    EXPECT_EQ(text.size(), 4090u + 4u);
    EXPECT_EQ(text.substr(text.size() - 14), "1000*1000\n1*2\n");
    EXPECT_EQ(text.find("10000*10000"), std::string::npos);
}

}  // namespace
