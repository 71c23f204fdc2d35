// The command line: backend codes and the two switches, from a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kesp-host/KESPHostMain.h"

namespace {

KESPHostArgs Parse(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    KESPHostArgs args;
    ParseHostArgs(static_cast<int>(argv.size()), argv.data(), args);
    return args;
}

TEST(HostArgs, TableOfCommandLines) {
    struct Case {
        std::vector<std::string> words;
        int backend;
        bool debug, log;
    } cases[] = {
        {{"host"}, 4, false, false},
        {{"host", "--gfx", "gl"}, 0, false, false},
        {{"host", "--gfx", "metal"}, 2, false, false},
        {{"host", "--gfx", "dx11"}, 4, false, false},
        {{"host", "--gfx", "GL"}, 4, false, false},
        {{"host", "--gfx"}, 4, false, false},
        {{"host", "--gfx", "gl", "--gfx", "dx10"}, 4, false, false},
        {{"host", "--gfx", "gl", "--gfx", "vulkan"}, 0, false, false},
        // The value is consumed: "--log" after "--gfx" is the value, not the switch.
        {{"host", "--gfx", "--log"}, 4, false, false},
        {{"host", "--no_more_pelquor", "--log", "x"}, 4, true, true},
        {{"host", "-no_more_pelquor", "--LOG"}, 4, false, false},
    };
    for (const Case& c : cases) {
        KESPHostArgs args = Parse(c.words);
        std::string line;
        for (const auto& w : c.words) line += w + " ";
        EXPECT_EQ(args.backend, c.backend) << line;
        EXPECT_EQ(args.debug, c.debug) << line;
        EXPECT_EQ(args.log, c.log) << line;
    }
}

}  // namespace
