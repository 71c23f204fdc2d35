// Coroutine actions driven by the simulation's step, as scripts use them:
// "run" arguments, deferred start, errors, stops from outside and from
// inside, "step", "blockOnAction", "currentThread" and tracking groups.
#include <cstdint>
#include <cstdio>
#include <string>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOCoroutine.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"

namespace {

// Runs Lua functions inside RUDOCoroutine objects and checks what they did, pass by pass. Scripts
// note events with rec, Step advances the simulation by one sixtieth of a second, and flush
// returns the noted events and empties the log, so each check sees just what happened since the
// last one. The coroutines live in Lua globals, which keeps them alive from one chunk to the next.
// Global fetches the C++ object behind such a name for state that is checked from C++, such as
// HasThread and GetParent.
class CoroutineTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        sim = RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDOAction, RUDOActionTree, RUDOCoroutine, RUDONode, RUDONodeGroup, RUDONodeMgr,
                               RUDOSim>();
        // rec applies tostring because table.concat rejects booleans. An empty string from flush
        // means that nothing was recorded.
        ASSERT_EQ(Run("log = {} function rec(s) log[#log + 1] = tostring(s) end "
                      "function flush() local s = table.concat(log, ',') log = {} return s end"),
                  0);
    }
    void TearDown() override {
        // Drops the script's references while the Lua state still exists, before the base class
        // tears down.
        Run("c, c2, c3, blocker = nil, nil, nil, nil");
        RudoLuaTest::TearDown();
    }
    void Step() { sim->StepSimulation(1.0 / 60.0, 1); }
    std::string Str(const char* code) {
        // Eval leaves its result on top of the stack. The text is copied before the pop because
        // the pointer from lua_tostring belongs to Lua. Numbers pass lua_isstring too; a result
        // that is neither string, number nor boolean reads as "nil".
        Eval(code);
        std::string s = lua_isstring(L, -1)
                            ? lua_tostring(L, -1)
                            : (lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false") : "nil");
        lua_pop(L, 1);
        return s;
    }
    // Takes no reference of its own: the pointer is good only while something else, here the Lua
    // global, keeps the object.
    RUDOCoroutine* Global(const char* name) {
        lua_getglobal(L, name);
        RUDOCoroutine* c = RUDOLuaState(L).GetLuaObject<RUDOCoroutine>(-1, false);
        lua_pop(L, 1);
        return c;
    }

    RUDOSim* sim = nullptr;
};

}  // namespace

TEST_F(CoroutineTest, RunArgumentsGoToTheFirstResumeAndTheStepAfter) {
    ASSERT_EQ(Run("c = RUDOCoroutine.new() "
                  "c:run(function(...) rec(select('#', ...) .. ':' .. table.concat({...}, ' ')) "
                  "  while true do rec(string.format('%.7f', coroutine.yield())) end end)"
                  "c2 = RUDOCoroutine.new() "
                  "c2:run(function(...) rec(table.concat({...}, ' ')) coroutine.yield() rec('again') end, 'a', 'b')"),
              0);
    EXPECT_EQ(Str("return tostring(c:isBusy())"), "true");
    // c was given no arguments, so it sees one, the step; c2 sees 'a' and 'b' in its place. The
    // digits show the rounding: 1/60 in double precision would print as 0.016666666666667.
    Step();
    // The first resume without arguments gets the step (in single precision).
    EXPECT_EQ(Str("return flush()"), "1:0.016666667535901,a b");
    // c2 passes its only yield, records 'again' and returns within this same pass.
    Step();
    // Later resumes pass the step, rounded to single precision.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.7f,again", static_cast<double>(static_cast<float>(1.0 / 60.0)));
    EXPECT_EQ(Str("return flush()"), expected);
    EXPECT_EQ(Str("return tostring(c2:isBusy()) .. ' ' .. tostring(c2:isDone())"), "false true")
        << "returned: stopped and detached";
}

// Both are started from inside c's own update. c2 gets its first resume within the same Step,
// while the leading true holds c3 back until the next one.
TEST_F(CoroutineTest, DeferredStartWaitsForTheNextPass) {
    ASSERT_EQ(Run("c = RUDOCoroutine.new() c2 = RUDOCoroutine.new() c3 = RUDOCoroutine.new() "
                  "c:run(function() "
                  "  c2:run(function() rec('now') coroutine.yield() end) "
                  "  c3:run(true, function() rec('deferred') coroutine.yield() end) "
                  "  coroutine.yield() end)"),
              0);
    Step();
    EXPECT_EQ(Str("return flush()"), "now");
    Step();
    EXPECT_EQ(Str("return flush()"), "deferred");
}

TEST_F(CoroutineTest, ReturnAtOnceAndErrorsStopTheCoroutine) {
    ASSERT_EQ(Run("c = RUDOCoroutine.new() c:run(function() rec('ran') end) "
                  "c2 = RUDOCoroutine.new() c2:run(function() local x = nil; coroutine.yield(); error('boom') end)"),
              0);
    RUDOCoroutine* c = Global("c");
    ASSERT_NE(c, nullptr);
    // One pass brings c to its end but c2 only to its yield, so the error is raised in the second
    // pass, inside the capture.
    Step();
    EXPECT_TRUE(c->IsDone());
    // Finishing also takes the coroutine out of the action tree.
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(Str("return flush()"), "ran");

    BeginCapture();
    Step();
    std::string log = EndCapture();
    EXPECT_NE(log.find("boom\n"), std::string::npos) << log;
    EXPECT_NE(log.find("traceback"), std::string::npos) << log;
    // An error ends the coroutine for good: it is no longer busy and its thread is dropped, so the
    // extra Step below has nothing to resume.
    EXPECT_EQ(Str("return tostring(c2:isBusy())"), "false");
    EXPECT_FALSE(Global("c2")->HasThread());
    Step();  // and nothing more happens
}

// c2:stop() does not cut the function short. The body runs on to its next yield, and only then do
// the updates cease.
TEST_F(CoroutineTest, StopFromOutsideDropsTheThreadFromInsideKeepsIt) {
    ASSERT_EQ(Run("c = RUDOCoroutine.new() c:run(function() while true do coroutine.yield() end end) "
                  "c2 = RUDOCoroutine.new() "
                  "c2:run(function() rec(1) c2:stop() coroutine.yield() rec(2) coroutine.yield() end)"),
              0);
    Step();
    EXPECT_EQ(Str("return flush()"), "1");
    RUDOCoroutine* c2 = Global("c2");
    EXPECT_FALSE(c2->IsActive());
    EXPECT_TRUE(c2->HasThread()) << "a coroutine that stops itself keeps its thread";
    Step();
    EXPECT_EQ(Str("return flush()"), "") << "no longer updated";
    // start() picks up the kept thread where it yielded, so 2 is recorded; running the function
    // afresh would have recorded 1 again.
    ASSERT_EQ(Run("c2:start()"), 0);
    Step();
    EXPECT_EQ(Str("return flush()"), "2") << "continues after its yield";

    // Called while c is not running, stop() drops the thread along with the activity.
    ASSERT_EQ(Run("c:stop()"), 0);
    EXPECT_FALSE(Global("c")->HasThread());
    EXPECT_EQ(Str("return tostring(c:isDone())"), "true");
}

// Drives the coroutine by hand, with no simulation pass. The 0.5 given to the second step comes
// out of the first yield as s and is yielded straight back. The third resume lets the function
// return, which hands back no values and marks the coroutine done.
TEST_F(CoroutineTest, StepReturnsTheYieldedValues) {
    ASSERT_EQ(Run("c = RUDOCoroutine.new() c:run(function(dt) local s = coroutine.yield(1, 2) "
                  "coroutine.yield(s) end)"),
              0);
    EXPECT_EQ(Str("return table.concat({c:step()}, ',')"), "1,2");
    EXPECT_EQ(Str("return table.concat({c:step(0.5)}, ',')"), "0.5");
    EXPECT_EQ(Str("return select('#', c:step())"), "0") << "returned";
    EXPECT_EQ(Str("return tostring(c:isDone())"), "true");
}

TEST_F(CoroutineTest, BlockOnActionWaitsForABusyActionOnly) {
    // blocker has auto-stop switched off so that it stays busy until the script stops it. done is
    // never started, so there is nothing to wait for.
    ASSERT_EQ(Run("blocker = RUDOAction.new() blocker:setAutoStop(false) "
                  "local done = RUDOAction.new() "
                  "c = RUDOCoroutine.new() "
                  "c:run(function() "
                  "  RUDOCoroutine.blockOnAction(done) rec('not blocked') "
                  "end)"),
              0);
    // A finished action returns at once, without yielding.
    Step();
    EXPECT_EQ(Str("return flush()"), "not blocked");

    ASSERT_EQ(Run("blocker:start() "
                  "c2 = RUDOCoroutine.new() "
                  "c2:run(function() RUDOCoroutine.blockOnAction(blocker) rec('free') end)"),
              0);
    // Two passes show that the wait holds beyond the first resume.
    Step();
    Step();
    EXPECT_EQ(Str("return flush()"), "") << "waits while the blocker runs";
    ASSERT_EQ(Run("blocker:stop()"), 0);
    // Two passes again, so the check does not depend on which of them lets the waiting coroutine
    // go on.
    Step();
    Step();
    EXPECT_EQ(Str("return flush()"), "free");
    // Outside any action update nothing yields.
    ASSERT_EQ(Run("RUDOCoroutine.blockOnAction(c)"), 0);
}

TEST_F(CoroutineTest, CurrentThreadTrackingAndTheLibraryFunctions) {
    // Must come before the nodes are created, since the histogram checked below counts tracked
    // objects.
    runtime->SetTrackingFlags(RUDOLuaRuntime::TRACK_OBJECTS);
    ASSERT_EQ(Run("c = RUDOCoroutine.new() "
                  "assert(c:getTrackingGroup():find('^RUDOCoroutine: 0x')) "
                  "c:setTrackingGroup('spawner') "
                  "c:run(function() rec(RUDOCoroutine.currentThread() == c) "
                  "  kept = {RUDONode.new(), RUDONode.new(), RUDONode.new()} coroutine.yield() end) "
                  "assert(c.create == coroutine.create and c.resume == coroutine.resume)"),
              0);
    // Outside a coroutine the call returns no value at all rather than nil, hence the count
    // through select.
    EXPECT_EQ(Str("return select('#', RUDOCoroutine.currentThread())"), "0");
    Step();
    EXPECT_EQ(Str("return flush()"), "true");
    // The three nodes were made during c's resume and are counted for it. The global kept holds
    // them so that none can be collected before this check.
    EXPECT_EQ(Str("return tostring(c:getHistogram().RUDONode)"), "3");
    EXPECT_EQ(runtime->GetTrackingGroup(), "") << "the tag is cleared after each resume";
    Run("kept = nil");
}

TEST_F(CoroutineTest, DefaultTrackingGroupNamesTheAddressOnce) {
    ASSERT_EQ(Run("d = RUDOCoroutine.new()"), 0);
    RUDOCoroutine* d = Global("d");
    ASSERT_NE(d, nullptr);
    char want[64];
    std::snprintf(want, sizeof want, "RUDOCoroutine: 0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(d)));
    EXPECT_EQ(Str("return d:getTrackingGroup()"), want);
    // find returns the start and end of the match and tostring uses the first, so "1" means a
    // match from the first character. A second address would bring in a character that %x does not
    // match, and the pattern would fail at its end anchor.
    EXPECT_EQ(Str("return tostring(d:getTrackingGroup():find('^RUDOCoroutine: 0x%x+$'))"), "1");
}

TEST_F(CoroutineTest, ThreadInfoDescribesTheFunction) {
    // The info is switched on before run, so that it is already in force when the thread is made.
    ASSERT_EQ(Run("RUDOSim.getActionMgr():setThreadInfoEnabled(true) "
                  "c = RUDOCoroutine.new() c:run(function() coroutine.yield() end)"),
              0);
    std::string info = Global("c")->GetDebugInfo();
    // rfind with position 0 can match only at the start, which makes this a prefix test. The ":1"
    // below is the function's line: the whole chunk is one line of text.
    EXPECT_EQ(info.rfind("Lua:", 0), 0u) << info;
    EXPECT_NE(info.find(":1"), std::string::npos) << info;
}

TEST_F(CoroutineTest, AThreadGoneFromItsReferenceIsNeverResumed) {
    ASSERT_EQ(Run("c = RUDOCoroutine.new() c:run(function() while true do rec('resumed') coroutine.yield() end end)"),
              0);
    Step();
    EXPECT_EQ(Str("return flush()"), "resumed");
    RUDOCoroutine* c = Global("c");
    // The thread's entry disappears from the coroutine's ref table and the
    // thread is collected: the next update finds nothing to resume.
    RUDOLuaState state(L);
    // Leaves the ref table on top of the stack. The pushed nil moves it to -2, lua_rawseti takes
    // the nil off, and the pop removes the table. mThreadRef itself is not touched, so the
    // coroutine still holds an id, but one that leads nowhere.
    ASSERT_TRUE(static_cast<RUDOLuaObject*>(c)->PushRefTable(state));
    lua_pushnil(L);
    lua_rawseti(L, -2, c->mThreadRef.GetId());
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    Step();
    EXPECT_EQ(Str("return flush()"), "");
    EXPECT_TRUE(c->IsDone());
    EXPECT_FALSE(c->IsActive());
}

TEST_F(CoroutineTest, StepOnACoroutineThatStopsItselfReturnsOnlyWhatItMoved) {
    // Stepped from outside any update, "stop" drops the thread, and with it
    // what it yielded: "step" has nothing to return, not the caller's own
    // stack slots.
    ASSERT_EQ(Run("c = RUDOCoroutine.new() "
                  "c:run(function() c:stop() coroutine.yield('lost', 'too') end)"),
              0);
    // The three locals sit in the caller's frame. "0:xyz" shows both that nothing was returned and
    // that step left them unchanged.
    EXPECT_EQ(Str("local a, b, d = 'x', 'y', 'z' return select('#', c:step()) .. ':' .. a .. b .. d"), "0:xyz");
    EXPECT_EQ(Str("return tostring(c:isDone())"), "true");
}

TEST_F(CoroutineTest, RunOnItselfReplacesTheFunctionEvenWhenTheOldOneReturns) {
    // A state machine: each state runs the next one on its own coroutine
    // and returns.
    ASSERT_EQ(Run("function second() rec('second') coroutine.yield() rec('second again') end "
                  "c = RUDOCoroutine.new() c:run(function() rec('first') c:run(second) end)"),
              0);
    Step();
    EXPECT_EQ(Str("return flush()"), "first");
    EXPECT_EQ(Str("return tostring(c:isBusy())"), "true") << "kept with its new thread";
    Step();
    EXPECT_EQ(Str("return flush()"), "second");
    Step();
    EXPECT_EQ(Str("return flush()"), "second again");
    EXPECT_EQ(Str("return tostring(c:isDone())"), "true");

    // "run" with no function, or something else, is refused with an error;
    // the coroutine goes on with what it runs.
    ASSERT_EQ(Run("c:run(function() while true do rec('on') coroutine.yield() end end)"), 0);
    BeginCapture();
    // A leading true is the deferral flag, so c:run(true) lacks a function just as c:run() does.
    // The refusals go to the log and do not stop the chunk, which is why Run still gives 0.
    ASSERT_EQ(Run("c:run(42) c:run(true) c:run()"), 0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("run: function expected, got number"), std::string::npos) << log;
    EXPECT_NE(log.find("run: function expected, got no value"), std::string::npos) << log;
    Step();
    EXPECT_EQ(Str("return flush()"), "on");
}
