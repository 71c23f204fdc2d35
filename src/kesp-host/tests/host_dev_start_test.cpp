// The development start-up: command-line chunks ("-s" source, "-f" file)
// with their argument lines ("-a" as the table arg, "-p" as parameters),
// and a script path that takes the rest of the arguments and ends the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kesp-host/KESPHostMain.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "testing/JBTestSupport.h"

namespace {

class HostDevStart : public ::testing::Test {
protected:
    void SetUp() override {
        YUTInitApp();
        context = YUTNewContext();
        L = RUDOLuaRuntime::GetActive()->GetMainState().GetLuaState();
        luaL_dostring(L, "seen = {} function note(s) seen[#seen + 1] = s end");
    }
    void TearDown() override { YUTFreeContext(context); }
    std::string Seen() {
        luaL_dostring(L, "return table.concat(seen, ' | ')");
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }
    void Start(std::vector<std::string> words) {
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(&w[0]);
        StartOutsideBundle(static_cast<int>(argv.size()), argv.data());
    }
    JBContext* context = nullptr;
    lua_State* L = nullptr;
    jbtest::TempDir dir;
};

TEST_F(HostDevStart, ChunksArgumentLinesAndTheScriptPath) {
    std::string f = dir.file("f.lua"), script = dir.file("script.lua");
    ASSERT_TRUE(jbtest::WriteFileText(f, "note('f ' .. table.concat(arg, ',') .. ' ' .. select('#', ...))"));
    ASSERT_TRUE(jbtest::WriteFileText(script, "note('script ' .. arg[0] .. ' ' .. table.concat(arg, ','))"));
    Start({"host", "--gfx", "gl", "-s", "note('s ' .. select('#', ...))", "-f", f, "-a", "one two", "-s",
           "note('p ' .. table.concat({...}, ','))", "-p", "x y z", "-x", script, "p", "q", "-s", "note('late')"});
    EXPECT_EQ(Seen(), "s 0 | f one,two 0 | p x,y,z | script " + script + " p,q,-s,note('late')");
}

TEST_F(HostDevStart, ChunkWithoutValueIsIgnored) {
    Start({"host", "-s", "note('a')", "-a"});
    // "-a" with nothing after it is no argument line: the chunk runs bare.
    EXPECT_EQ(Seen(), "a");
    Start({"host", "-f"});
    EXPECT_EQ(Seen(), "a");
}

}  // namespace
