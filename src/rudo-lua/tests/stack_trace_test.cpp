// The stack trace text, compared with the virtual machine's own traceback.
#include <sstream>
#include <vector>

#include "RudoLuaTestFixture.h"

namespace {

std::string gOurs;

// Called from the deepest Lua frame: our trace from level 1 (the caller).
int Capture(lua_State* L) {
    RUDOLuaState state(L);
    gOurs = state.GetStackTrace(nullptr, 1);
    return 0;
}

// The same from level 0 (this C function itself).
int Capture0(lua_State* L) {
    RUDOLuaState state(L);
    gOurs = state.GetStackTrace(nullptr, 0);
    return 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// "\ttest:3: in function 'f'" and "\ttest:3 in function 'f'" both give "test:3".
std::string Where(const std::string& line) {
    std::string s = line;
    if (!s.empty() && s[0] == '\t') s.erase(0, 1);
    size_t space = s.find(' ');
    if (space != std::string::npos) s.erase(space);
    if (!s.empty() && s.back() == ':') s.pop_back();
    return s;
}

}  // namespace

TEST_F(RudoLuaTest, StackTraceElidesLikeTheStandardTraceback) {
    lua_register(L, "capture", Capture);
    // depth Lua frames of rec, plus the main chunk; each call is not a tail call.
    const char* script =
        "local function rec(n)\n"
        "  if n == 0 then\n"
        "    capture() THEIRS = debug.traceback('', 1)\n"
        "\n"
        "    return 0\n"
        "  end\n"
        "  local r = rec(n - 1)\n"
        "  return r\n"
        "end\n"
        "rec(DEPTH)\n";
    for (int depth : {3, 10, 11, 12, 21, 22, 28}) {
        lua_pushnumber(L, depth);
        lua_setglobal(L, "DEPTH");
        ASSERT_EQ(Run(script), 0);
        lua_getglobal(L, "THEIRS");
        std::string theirs = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        std::vector<std::string> a = Lines(gOurs), b = Lines(theirs);
        // The VM's text ends without a newline, ours with one; it may start with an empty message line.
        while (!b.empty() && b.front() != "stack traceback:") b.erase(b.begin());
        ASSERT_EQ(a.size(), b.size()) << "depth " << depth << "\nours:\n" << gOurs << "\ntheirs:\n" << theirs;
        EXPECT_EQ(a[0], "stack traceback:");
        for (size_t i = 1; i < a.size(); ++i) {
            if (b[i] == "\t...") {
                EXPECT_EQ(a[i], "\t...") << "depth " << depth << " line " << i;
                continue;
            }
            // The frames that are comparable: Lua functions and the main chunk.
            if (b[i].find("[C]") != std::string::npos) continue;
            EXPECT_EQ(Where(a[i]), Where(b[i])) << "depth " << depth << " line " << i << "\n"
                                                << gOurs << "\n"
                                                << theirs;
        }
    }
}

TEST_F(RudoLuaTest, StackTraceOfThirtyLevels) {
    lua_register(L, "capture0", Capture0);
    // Levels 0 (capture0), 1 (rec at n = 0) .. 28 (rec at n = 27), 29 (main chunk).
    ASSERT_EQ(Run("local function rec(n)\n"
                  "  if n == 0 then capture0() return 0 end\n"
                  "  local r = rec(n - 1)\n"
                  "  return r\n"
                  "end\n"
                  "rec(27)\n"),
              0);
    std::vector<std::string> lines = Lines(gOurs);
    // Title, levels 0 to 11, "...", levels 20 to 29.
    ASSERT_EQ(lines.size(), 1u + 12u + 1u + 10u) << gOurs;
    EXPECT_EQ(lines[0], "stack traceback:");
    EXPECT_EQ(lines[1], "\t[C] in function 'capture0'");
    EXPECT_EQ(lines[2], "\ttest:2 in function 'rec'");
    for (int i = 3; i <= 12; ++i) EXPECT_EQ(lines[i], "\ttest:3 in function 'rec'") << i;
    EXPECT_EQ(lines[13], "\t...");
    for (int i = 14; i <= 22; ++i) EXPECT_EQ(lines[i], "\ttest:3 in function 'rec'") << i;
    EXPECT_EQ(lines[23], "\ttest:6 in main chunk");
    EXPECT_EQ(gOurs.back(), '\n');
}

TEST_F(RudoLuaTest, StackTraceFrameKinds) {
    lua_register(L, "capture", Capture);
    ASSERT_EQ(Run("local t = {}\n"
                  "t[1] = function() capture() end\n"
                  "local function outer() t[1]() ; return 1 end\n"
                  "pcall(outer)\n"),
              0);
    std::vector<std::string> lines = Lines(gOurs);
    ASSERT_EQ(lines.size(), 5u) << gOurs;
    // An unnamed Lua function shows where it was defined.
    EXPECT_EQ(lines[1], "\ttest:2 in function <test:2>");
    EXPECT_EQ(lines[2], "\ttest:3 in function <test:3>");
    EXPECT_EQ(lines[3], "\t[C] in function 'pcall'");
    EXPECT_EQ(lines[4], "\ttest:4 in main chunk");
    RUDOLuaState state(L);
    EXPECT_EQ(state.GetStackTrace("title:", 0), "title:\n") << "no running frames";
}
