// The command line: backend codes and the two switches, from a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kesp-host/KESPHostMain.h"

namespace {

// Without `refused` the lenient parse of the development start-up.
KESPHostArgs Parse(std::vector<std::string> words, bool* taken = nullptr, std::string* refused = nullptr) {
    // The pointers go into the strings of `words`, which is taken by value, so the parser gets
    // writable, terminated buffers that live until Parse returns. Nothing may add to or reorder
    // `words` after this loop.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    KESPHostArgs args;
    // argc comes from the vector's size, and no null pointer follows the last argument, so the
    // parser has to stop by the count.
    const bool ok = ParseHostArgs(static_cast<int>(argv.size()), argv.data(), args, refused);
    // The result is handed out separately because `args` is returned even after a refusal: the
    // strict table also checks the fields of refused lines.
    if (taken) *taken = ok;
    return args;
}

TEST(HostArgs, TableOfCommandLines) {
    struct Case {
        std::vector<std::string> words;
        // 4 is the code with no switch given and also that of dx10 and dx11, so a row proves that
        // dx10 was read by putting gl (0) first: 0, then 4. An unknown value leaves the earlier
        // code, as gl then vulkan stays 0.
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
        {{"host", "--gfx=gl"}, 0, false, false},
        {{"host", "--gfx=metal", "--gfx=bogus"}, 2, false, false},
    };
    for (const Case& c : cases) {
        KESPHostArgs args = Parse(c.words);
        std::string line;
        // The words joined again, to name the failing row in the messages.
        for (const auto& w : c.words) line += w + " ";
        EXPECT_EQ(args.backend, c.backend) << line;
        EXPECT_EQ(args.debug, c.debug) << line;
        EXPECT_EQ(args.log, c.log) << line;
    }
}

// The packaged host's parse: every argument it does not take is refused,
// the first one named; what it takes gives the same codes.
TEST(HostArgs, TheStrictParseRefusesWhatItDoesNotTake) {
    struct Case {
        std::vector<std::string> words;
        // The exact message expected, compared whole.
        const char* refused;  // null: taken
        // On a refused line, the code reached by then: "--gfx gl -x" has already set 0 when -x is
        // refused.
        int backend;
        bool help;
    } cases[] = {
        {{"host"}, nullptr, 4, false},
        {{"host", "--gfx", "gl"}, nullptr, 0, false},
        {{"host", "--gfx=gl"}, nullptr, 0, false},
        {{"host", "--gfx=metal", "--log", "--no_more_pelquor"}, nullptr, 2, false},
        {{"host", "--gfx", "gl", "--gfx=dx11"}, nullptr, 4, false},
        {{"host", "--help"}, nullptr, 4, true},
        {{"host", "--frobnicate"}, "unknown option --frobnicate", 4, false},
        {{"host", "--gfx", "gl", "-x"}, "unknown option -x", 0, false},
        {{"host", "--LOG"}, "unknown option --LOG", 4, false},
        {{"host", "--gfx", "bogus"}, "unknown --gfx value bogus, not dx10, dx11, metal or gl", 4, false},
        {{"host", "--gfx=bogus"}, "unknown --gfx value bogus, not dx10, dx11, metal or gl", 4, false},
        {{"host", "--gfx", "GL"}, "unknown --gfx value GL, not dx10, dx11, metal or gl", 4, false},
        {{"host", "--gfx"}, "--gfx needs a value: dx10, dx11, metal or gl", 4, false},
        {{"host", "--gfx="}, "--gfx needs a value: dx10, dx11, metal or gl", 4, false},
        {{"host", "--gfxgl"}, "unknown option --gfxgl", 4, false},
        {{"host", "whatever"}, "unexpected argument whatever", 4, false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& w : c.words) line += w + " ";
        // Starts as false, so a taken row passes only if the parse reports success.
        bool taken = false;
        std::string refused;
        KESPHostArgs args = Parse(c.words, &taken, &refused);
        EXPECT_EQ(taken, c.refused == nullptr) << line;
        // A taken line must leave the message empty. The null of such a row is turned into ""
        // first, since a std::string can't be compared with a null pointer.
        EXPECT_EQ(refused, c.refused ? c.refused : "") << line;
        EXPECT_EQ(args.backend, c.backend) << line;
        EXPECT_EQ(args.help, c.help) << line;
    }
}

}  // namespace
