// The script tracer's recorder on the frames the virtual machine ends
// without a return event: tail calls, C functions, errors. Each call is
// counted once under its own name, and no frame outlives its call.
#include <map>

#include "RudoLuaTestFixture.h"
#include "rudo-lua/debug/RUDOTrace.h"

namespace {

class TraceTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        trace = RUDOTrace::Affirm();
        trace->Start();
        // The first event of a thread only introduces it.
        ASSERT_EQ(Run("local warm = 1"), 0);
    }

    // Call counts by name, of the functions defined in the chunk "=work"
    // and of the C functions named in `cNames`.
    std::map<std::string, int> Counts(std::initializer_list<const char*> cNames = {}) {
        std::map<std::string, int> counts;
        for (const auto& entry : trace->GetFunctions()) {
            const RUDOTrace::FunctionRecord& r = entry.second;
            bool ours = r.source == "=work" && r.what == "Lua";
            bool wanted = false;
            for (const char* name : cNames) wanted = wanted || (r.what == "C" && r.name == name);
            if (ours || wanted) counts[r.name.empty() ? "?" + std::to_string(r.lineDefined) : r.name] += r.count;
        }
        return counts;
    }

    void Work(const char* code) {
        ASSERT_EQ(luaL_loadbuffer(L, code, strlen(code), "=work"), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }

    RUDOTrace* trace = nullptr;
};

TEST_F(TraceTest, TailCallsCloseTheFramesTheyTakeOver) {
    Work(R"LUA(
      local function leaf () return 1 end
      local function hop (n) if n == 0 then return leaf () end return hop (n - 1) end
      local function start (n) local r = hop (n) return r end
      leaf ()
      start (100000)
    )LUA");
    std::map<std::string, int> counts = Counts();
    EXPECT_EQ(counts["hop"], 100001) << "every call of the chain, under its own name";
    EXPECT_EQ(counts["leaf"], 2) << "leaf keeps the name of its plain call";
    EXPECT_EQ(counts["start"], 1);
    EXPECT_LE(trace->GetOpenFrames(L), 2u) << "frames of finished calls stay open";
}

TEST_F(TraceTest, CFunctionsAndErrorsCloseTheirFramesToo) {
    Work(R"LUA(
      local function boom () error ("x") end
      local function guarded () for i = 1, 1000 do pcall (boom) end end
      local function spread (...) local n = select ('#', ...) return n end
      local function gather () local t = 0 for i = 1, 10 do t = t + spread (i, i, i) end return t end
      guarded ()
      gather ()
      local co = coroutine.wrap (function () for i = 1, 3 do gather () coroutine.yield () end end)
      co () co () co ()
    )LUA");
    std::map<std::string, int> counts = Counts({"pcall", "error", "select"});
    struct Want {
        const char* name;
        int count;
    } wants[] = {
        // boom is called by pcall only: no call names it, so it goes by its line.
        {"?2", 1000}, {"guarded", 1}, {"pcall", 1000}, {"error", 1000}, {"gather", 4}, {"select", 40}, {"spread", 40},
    };
    for (const Want& w : wants) EXPECT_EQ(counts[w.name], w.count) << w.name;
    EXPECT_LE(trace->GetOpenFrames(L), 2u);
}

// A C function has no return event: its frame closes at the first line its
// caller runs after it, not at the caller's next call, however far that is.
TEST_F(TraceTest, ACFunctionEndsWhereItsCallerGoesOn) {
    Work(R"LUA(
      local function busy (n) local s = 0 for i = 1, n do s = s + i end return s end
      local a, b, c = 1, 2, 3
      tostring (a)
      for i = 1, 50 do busy (100000) end
      local d = 4
      tostring (d)
    )LUA");
    double cTime = -1, busyTime = -1;
    for (const auto& entry : trace->GetFunctions()) {
        const RUDOTrace::FunctionRecord& r = entry.second;
        if (r.what == "C" && r.name == "tostring") cTime = r.time;
        if (r.source == "=work" && r.name == "busy") busyTime = r.time;
    }
    ASSERT_GE(cTime, 0);
    ASSERT_GT(busyTime, 0);
    EXPECT_LT(cTime, busyTime / 10) << "tostring took the loop's time as its own";
}

}  // namespace
