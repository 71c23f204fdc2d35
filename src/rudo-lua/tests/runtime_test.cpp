// The runtime: error handlers, holds, object counting and tracking, deferred
// release, forced collection and the script functions.
#include <pthread.h>

#include <regex>

#include "RudoLuaTestFixture.h"
#include "RudoTestThing.h"

namespace {

// Tests the runtime through what it reports and how many native objects stay alive. The fixture
// registers the test classes; a test then drives the runtime from C++ or through a script chunk.
// Log text is captured with BeginCapture and EndCapture, standard output with the gtest calls, so
// a test has to pick the channel its report uses. Live counts are compared with a base taken in
// the same test, since other objects may exist. This helper counts the matches of a prefix without
// overlap, wherever they stand in a line, and is used for the collection reports.
int CountLines(const std::string& text, const std::string& prefix) {
    int n = 0;
    size_t pos = 0;
    while ((pos = text.find(prefix, pos)) != std::string::npos) {
        ++n;
        pos += prefix.size();
    }
    return n;
}

}  // namespace

class RudoRuntimeTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RegisterCoreClasses();
        RUDORegisterLuaClass<RudoTestThing>();
        RUDORegisterLuaClass<RudoOtherThing>();
        // The list of destroyed serials is static and outlives a test, so it is emptied here; the
        // deferred release test reads it from index 0.
        RudoTestThing::Destroyed().clear();
    }
};

TEST_F(RudoRuntimeTest, PanicReportsTraceAndMessage) {
    RUDOLuaState state(L);
    lua_pushstring(L, "boom");
    BeginCapture();
    // Called directly, the handler just reports and returns 0. No Lua function is running, so the
    // trace is a bare heading with no frames.
    EXPECT_EQ(RUDOLuaRuntime::Panic(L), 0);
    EXPECT_EQ(EndCapture(), "stack traceback:\nPANIC: unprotected error in call to Lua API (boom)\n");
    lua_pop(L, 1);
}

TEST_F(RudoRuntimeTest, UnprotectedErrorEndsTheProcessAfterThePanicReport) {
    // In this style gtest starts the test program afresh for the child process instead of only
    // forking. The child sends its log to standard error, because that is the text EXPECT_EXIT
    // matches.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Raised on a thread of its own, with no C++ handler above it, so that the
    // error finds no catcher and reaches the panic handler.
    EXPECT_EXIT(
        {
            JBLog::Current()->SetRedirectFile(jb_stderr);
            pthread_t thread;
            pthread_create(
                &thread, nullptr,
                [](void* state) -> void* {
                    // The main thread does nothing but wait in pthread_join, so the state is used
                    // by one thread at a time. lua_error does not come back; the return after it
                    // only satisfies the signature.
                    lua_State* Ls = static_cast<lua_State*>(state);
                    lua_pushstring(Ls, "boom");
                    lua_error(Ls);
                    return nullptr;
                },
                L);
            pthread_join(thread, nullptr);
        },
        ::testing::ExitedWithCode(1), "PANIC: unprotected error in call to Lua API \\(boom\\)");
}

TEST_F(RudoRuntimeTest, DebugCallReportsTheErrorOnceAndLeavesTheHandler) {
    RUDOLuaState state(L);
    // An empty stack lets the checks below use absolute slots.
    lua_settop(L, 0);
    const char* code = "local a = ...\nerror('bad ' .. a)";
    // The "=" tells Lua to use the rest of the chunk name as it stands, so the error, raised on
    // the second line of the code, begins with "err:2:".
    ASSERT_EQ(luaL_loadbuffer(L, code, strlen(code), "=err"), 0);
    lua_pushstring(L, "thing");
    BeginCapture();
    // One argument, no results. On failure the handler stays on the stack, so a caller must pop
    // one value or reset the top, as done below.
    int status = state.DebugCall(1, 0);
    std::string log = EndCapture();
    EXPECT_NE(status, 0);
    EXPECT_EQ(log,
              "err:2: bad thing\n"
              "stack traceback:\n"
              "\t[C] in function 'error'\n"
              "\terr:2 in main chunk\n")
        << log;
    EXPECT_EQ(log.find("-- "), std::string::npos) << "no error-value line follows the handler's report";
    ASSERT_EQ(lua_gettop(L), 1) << "the function and its argument are gone, the handler is left";
    EXPECT_EQ(lua_tocfunction(L, 1), &RUDOLuaRuntime::Traceback);

    // A success leaves the results where the function was.
    lua_settop(L, 0);
    ASSERT_EQ(luaL_loadstring(L, "return 1, 2"), 0);
    // After a success the handler is gone and the two results start at slot 1, where the function
    // had been.
    EXPECT_EQ(state.DebugCall(0, 2), 0);
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_tonumber(L, 1), 1);
    EXPECT_EQ(lua_tonumber(L, 2), 2);
}

TEST_F(RudoRuntimeTest, NonStringErrorValueGivesOnlyTheTrace) {
    BeginCapture();
    // The error value is a table and has no text to print, so no message line comes before the
    // trace.
    EXPECT_NE(Run("error({})"), 0);
    std::string log = EndCapture();
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with"; the same form is used in later tests.
    EXPECT_EQ(log.rfind("stack traceback:\n", 0), 0u) << log;
}

TEST_F(RudoRuntimeTest, CallerContinuesAfterAScriptErrorInDebugCall) {
    BeginCapture();
    // The inner error ends inside debugCall, so the chunk itself succeeds with status 0 and goes
    // on to set AFTER.
    EXPECT_EQ(Run("RUDOLuaRuntime.debugCall(function() error('inner') end)\nAFTER = true"), 0);
    std::string log = EndCapture();
    lua_getglobal(L, "AFTER");
    EXPECT_TRUE(lua_toboolean(L, -1)) << "the caller went on";
    lua_pop(L, 1);
    EXPECT_NE(log.find("test:1: inner\n"), std::string::npos) << log;
    EXPECT_NE(log.find("stack traceback:"), std::string::npos);
}

TEST_F(RudoRuntimeTest, ScriptTracebackFunctionReplacesTheDefaultReport) {
    RUDOLuaState state(L);
    // The handler keeps its message in a global and prints nothing, so both the call and the
    // missing default report can be checked.
    Eval("return function(msg) CAUGHT = msg end");
    runtime->GetTracebackFunction().SetRef(state, -1);
    lua_pop(L, 1);
    BeginCapture();
    // Level 0 stops error from putting a position in front, so the handler receives exactly
    // "oops".
    EXPECT_NE(Run("error('oops', 0)"), 0);
    EXPECT_EQ(EndCapture(), "");
    lua_getglobal(L, "CAUGHT");
    EXPECT_STREQ(lua_tostring(L, -1), "oops");
    lua_pop(L, 1);

    // A failing one is reported, then the default report follows.
    Eval("return function(msg) error('handler broke') end");
    runtime->GetTracebackFunction().SetRef(state, -1);
    lua_pop(L, 1);
    BeginCapture();
    EXPECT_NE(Run("error('oops', 0)"), 0);
    std::string log = EndCapture();
    // The fallback reports the original "oops", not the error raised by the failing handler, so
    // the first cause is not lost.
    EXPECT_EQ(
        log.rfind(
            "error in user supplied traceback func\nfalling back on default error handler:\noops\nstack traceback:", 0),
        0u)
        << log;
    runtime->GetTracebackFunction().Clear();
}

TEST_F(RudoRuntimeTest, NewObjectsAreHeldUntilNewReturnsOrHoldsDrop) {
    RUDOLuaState state(L);
    int before = RudoTestThing::Alive();
    {
        // The inner block matters: when the scoped state ends, it takes the pushed userdata off
        // the stack. Left there, the stack would keep the object alive and hide what the hold
        // does.
        RudoTestThing* thing = new RudoTestThing;
        RUDOScopedLuaState scoped(L);
        ASSERT_TRUE(thing->PushLuaUserdata(scoped));  // binding a factory object holds its userdata
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(RudoTestThing::Alive(), before + 1) << "held although nothing in Lua refers to it";
    runtime->DropUserDataHolds();
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(RudoTestThing::Alive(), before) << "collectable once the holds are dropped";

    // "new" gives the hold back at once: an unreferenced result is collectable.
    ASSERT_EQ(Run("RudoTestThing.new()"), 0);
    // No holds are dropped before this collection. Had "new" kept its hold, the count would stay
    // at one above the start.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(RudoTestThing::Alive(), before);
}

TEST_F(RudoRuntimeTest, LiveObjectCountExcludesTheRuntimeAndStopsAfterClose) {
    uint64_t base = runtime->GetLiveObjectCount();
    auto* a = new RudoTestThing;
    auto* b = new RudoOtherThing;
    EXPECT_EQ(runtime->GetLiveObjectCount(), base + 2);
    delete a;
    EXPECT_EQ(runtime->GetLiveObjectCount(), base + 1);
    // Switched on only after a and b were made, so c is the first test object to enter the map.
    runtime->SetTrackingFlags(RUDOLuaRuntime::TRACK_OBJECTS);
    auto* c = new RudoTestThing;
    EXPECT_EQ(runtime->GetTrackedMap().count(c), 1u);
    // The runtime is a RUDOLuaObject itself, yet it must not show up among the tracked ones.
    EXPECT_EQ(runtime->GetTrackedMap().count(static_cast<RUDOLuaObject*>(runtime)), 0u);
    runtime->Close();
    // Both numbers are read after Close and serve as the new reference values.
    uint64_t closed = runtime->GetLiveObjectCount();
    size_t tracked = runtime->GetTrackedMap().size();
    // The rise and fall of d would cancel out even if counting went on. Deleting b and c, both
    // made before Close, is the stronger check: it would lower the count by two.
    auto* d = new RudoTestThing;
    delete d;
    delete b;
    delete c;
    EXPECT_EQ(runtime->GetLiveObjectCount(), closed) << "after Close nothing is counted";
    EXPECT_EQ(runtime->GetTrackedMap().size(), tracked);
}

TEST_F(RudoRuntimeTest, StackTraceTrackingAloneRecordsAtBinding) {
    // TRACK_OBJECTS is left out, so construction adds no entry; the first push to Lua does.
    runtime->SetTrackingFlags(RUDOLuaRuntime::TRACK_OBJECTS_STACK_TRACE);
    runtime->SetTrackingGroup("ignored");
    auto* thing = new RudoTestThing;
    // Keeps the object alive until the Release at the end, whatever happens to its userdata.
    thing->Retain();
    EXPECT_EQ(runtime->GetTrackedMap().count(thing), 0u) << "not tracked at construction";
    {
        RUDOScopedLuaState scoped(L);
        thing->PushLuaUserdata(scoped);
    }
    auto it = runtime->GetTrackedMap().find(thing);
    ASSERT_NE(it, runtime->GetTrackedMap().end());
    // The group set above is not recorded when the entry is made at binding.
    EXPECT_EQ(it->second.group, "");
    EXPECT_EQ(it->second.allocationTrace.rfind("object allocation:", 0), 0u) << it->second.allocationTrace;
    runtime->ClearTrackingGroup();
    thing->Release();
}

TEST_F(RudoRuntimeTest, DeferredReleaseInBatchesLastQueuedFirst) {
    std::vector<RudoTestThing*> things;
    for (int i = 0; i < 12; ++i) things.push_back(new RudoTestThing);
    // The twelve are already alive, so they are subtracted to get the count from before the test.
    int base = RudoTestThing::Alive() - 12;
    runtime->SetDeferredBatch(5);
    for (RudoTestThing* t : things) EXPECT_TRUE(runtime->DeferRelease(t));
    EXPECT_EQ(runtime->GetDeferredCount(), 12u);
    std::vector<int> serials;
    // Copied before the first drain, because the objects cannot be asked for their serial once
    // they are deleted.
    for (RudoTestThing* t : things) serials.push_back(t->mSerial);
    // With -1 the batch size set above applies: of twelve queued, five go and seven stay, then two
    // stay, then none.
    runtime->DrainDeferredReleases(-1);
    EXPECT_EQ(RudoTestThing::Alive(), base + 7);
    ASSERT_EQ(RudoTestThing::Destroyed().size(), 5u);
    // The queue is emptied from its end: i = 0 compares with serial index 11 and i = 4 with index
    // 7.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RudoTestThing::Destroyed()[i], serials[11 - i]) << "last queued first";
    runtime->DrainDeferredReleases(-1);
    EXPECT_EQ(RudoTestThing::Alive(), base + 2);
    runtime->DrainDeferredReleases(-1);
    EXPECT_EQ(RudoTestThing::Alive(), base);
    EXPECT_EQ(runtime->GetDeferredCount(), 0u);

    // Batch 0: deleted at once, nothing queued.
    runtime->SetDeferredBatch(0);
    // False means that nothing was queued and the object is already deleted, so a caller must not
    // use the pointer afterwards.
    EXPECT_FALSE(runtime->DeferRelease(new RudoTestThing));
    EXPECT_EQ(RudoTestThing::Alive(), base);
}

TEST_F(RudoRuntimeTest, CollectedObjectsAreQueuedAndScriptBatchZeroReleasesAll) {
    int base = RudoTestThing::Alive();
    ASSERT_EQ(Run("RUDOLuaRuntime.setDeferDeletion(5)\n"
                  "for i = 1, 12 do RudoTestThing.new() end\n"
                  "collectgarbage('collect')\n"),
              0);
    // The userdata are gone from Lua, but the native objects live on until a drain reaches them.
    EXPECT_EQ(RudoTestThing::Alive(), base + 12) << "collected but queued";
    EXPECT_EQ(runtime->GetDeferredCount(), 12u);
    runtime->DrainDeferredReleases(-1);
    EXPECT_EQ(RudoTestThing::Alive(), base + 7);
    // Seven objects are still queued here. Setting 0 from a script releases them all within the
    // call, with no further drain.
    ASSERT_EQ(Run("RUDOLuaRuntime.setDeferDeletion(0)"), 0);
    EXPECT_EQ(RudoTestThing::Alive(), base) << "batch 0 from script releases everything before it returns";
}

TEST_F(RudoRuntimeTest, ForcedCollectionPrintsOneLinePerIteration) {
    ::testing::internal::CaptureStdout();
    // The argument limits the number of iterations, so exactly one line is printed even though
    // there is nothing to free.
    runtime->ForceGarbageCollection(1);
    std::string one = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountLines(one, "ForcedGC iteration:"), 1) << one;
    // The duration differs from run to run, so it is matched by a pattern; the rest of the line is
    // fixed.
    EXPECT_TRUE(std::regex_match(one, std::regex("ForcedGC iteration:0 -> 0, 0,  duration:[0-9.]+\n"))) << one;

    // Three garbage objects: the first iteration frees them, the second sees no change.
    ASSERT_EQ(Run("for i = 1, 3 do RudoTestThing.new() end"), 0);
    ::testing::internal::CaptureStdout();
    // With 0 the run goes on until an iteration changes nothing. Iteration 0 frees the three
    // objects and shows -3, iteration 1 shows 0 and ends it.
    runtime->ForceGarbageCollection(0);
    std::string all = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountLines(all, "ForcedGC iteration:"), 2) << all;
    EXPECT_NE(all.find("ForcedGC iteration:0 -> 0, -3,  duration:"), std::string::npos) << all;
    EXPECT_NE(all.find("ForcedGC iteration:1 -> 0, 0,  duration:"), std::string::npos) << all;

    ASSERT_EQ(Run("for i = 1, 3 do RudoTestThing.new() end"), 0);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(Run("RUDOLuaRuntime.forceGC(2)"), 0);
    std::string two = ::testing::internal::GetCapturedStdout();
    // Two is an upper limit, not a promise: the run may stop earlier once nothing changes.
    EXPECT_LE(CountLines(two, "ForcedGC iteration:"), 2) << two;
}

TEST_F(RudoRuntimeTest, ScriptReferencesKeepAndLoseTables) {
    // Nil is not stored but has the fixed id -2, which reads back as nil. A table under a strong
    // id survives a forced collection and is lost only after clearRef. The first weak id,
    // 0x80000001, reads as -2147483647 when taken as a signed 32-bit number. The local t has to be
    // set to nil before the last collection, since it would otherwise keep the weakly referenced
    // table alive.
    ASSERT_EQ(Run("assert(RUDOLuaRuntime.getRef(nil) == -2)\n"
                  "assert(RUDOLuaRuntime:deref(-2) == nil)\n"
                  "local id = RUDOLuaRuntime.getRef({ tag = 'kept' })\n"
                  "assert(id > 0)\n"
                  "RUDOLuaRuntime.forceGC()\n"
                  "assert(RUDOLuaRuntime:deref(id).tag == 'kept')\n"
                  "RUDOLuaRuntime:clearRef(id)\n"
                  "collectgarbage('collect')\n"
                  "assert(RUDOLuaRuntime:deref(id) == nil)\n"
                  "local t = {}\n"
                  "local w = RUDOLuaRuntime.getRef(t, true)\n"
                  "assert(w == -2147483647, w)\n"
                  "assert(RUDOLuaRuntime:deref(w) == t)\n"
                  "t = nil\n"
                  "collectgarbage('collect')\n"
                  "assert(RUDOLuaRuntime:deref(w) == nil)\n"
                  "assert(RUDOLuaRuntime.TRACK_OBJECTS == 1 and RUDOLuaRuntime.TRACK_OBJECTS_STACK_TRACE == 2)\n"),
              0);
}

TEST_F(RudoRuntimeTest, HistogramFromScript) {
    // Tracking has to be on before the objects are made, and the global KEEP protects them from
    // collection while they are counted. With the flags back at 0 the histogram is empty, although
    // the four objects are still alive.
    ASSERT_EQ(Run("RUDOLuaRuntime.setTrackingFlags(RUDOLuaRuntime.TRACK_OBJECTS)\n"
                  "KEEP = { RudoTestThing.new(), RudoTestThing.new(), RudoTestThing.new(), RudoOtherThing.new() }\n"
                  "local h = RUDOLuaRuntime.getHistogram()\n"
                  "assert(h.RudoTestThing == 3, tostring(h.RudoTestThing))\n"
                  "assert(h.RudoOtherThing == 1)\n"
                  "RUDOLuaRuntime.setTrackingFlags(0)\n"
                  "assert(next(RUDOLuaRuntime.getHistogram()) == nil)\n"),
              0);
}

TEST_F(RudoRuntimeTest, HistogramReportText) {
    BeginCapture();
    // A null file name sends the report to the log, and a null group selects every tracked object.
    // Nothing is tracked yet, so only the heading line appears.
    runtime->ReportHistogram(nullptr, nullptr);
    EXPECT_EQ(EndCapture(),
              "tracking 0 of " + std::to_string(runtime->GetLiveObjectCount()) + " allocated RUDOObjects\n");

    runtime->SetTrackingFlags(RUDOLuaRuntime::TRACK_OBJECTS);
    // An object belongs to the group that is set while it is constructed: t1 and t2 to "a", o1 to
    // "b".
    runtime->SetTrackingGroup("a");
    auto* t1 = new RudoTestThing;
    auto* t2 = new RudoTestThing;
    runtime->SetTrackingGroup("b");
    auto* o1 = new RudoOtherThing;
    runtime->ClearTrackingGroup();
    // Read before the report and before the next object is made, so it matches the number in the
    // heading.
    std::string live = std::to_string(runtime->GetLiveObjectCount());
    std::string file = dir.file("histogram.txt");
    runtime->ReportHistogram(file.c_str(), "a");
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(file);
    // The group filter affects the rows, not the totals: the heading still counts all 3 tracked
    // objects, and the 2 in group "a" are 66.67% of those 3.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "tracking 3 of " + live +
                                                           " allocated RUDOObjects\n"
                                                           "RudoTestThing                    2 (66.67% of 3)\n");

    // Constructed with no group set. It is the fourth tracked object, so one object now makes up
    // 25.00%.
    auto* longName = new RudoTestThingWithAVeryLongClassNameForReports;
    BeginCapture();
    runtime->ReportHistogram(nullptr, nullptr);
    std::string all = EndCapture();
    EXPECT_NE(all.find("\nRudoTestThingWithAVeryLongClassN 1 (25.00% of 4)\n"), std::string::npos)
        << "the name is cut to 32 characters\n"
        << all;
    // A shorter name is padded with spaces to the same width as the cut one, which keeps the
    // counts in one column.
    EXPECT_NE(all.find("\nRudoOtherThing                   1 (25.00% of 4)\n"), std::string::npos) << all;
    // These objects were never pushed to Lua, so no userdata owns them and the test deletes them
    // itself.
    delete longName;
    delete t1;
    delete t2;
    delete o1;
}

TEST_F(RudoRuntimeTest, LeakReportWithoutTracesCountsSurvivors) {
    runtime->SetTrackingFlags(RUDOLuaRuntime::TRACK_OBJECTS);
    auto* kept = new RudoTestThing;
    // The native hold makes this the one survivor; the script-made object of the next line has
    // none.
    kept->Retain();
    ASSERT_EQ(Run("RudoTestThing.new()"), 0);  // garbage: collected by the report
    // The report itself goes to the log. What reaches standard output meanwhile is captured as
    // well and thrown away.
    BeginCapture();
    ::testing::internal::CaptureStdout();
    runtime->ReportLeaks(nullptr, nullptr);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(EndCapture(),
              "-- LUA OBJECT LEAK REPORT ------------\n"
              "-- END LEAK REPORT (Total Objects: 1) ---------\n");
    kept->Release();
}

TEST_F(RudoRuntimeTest, LeakPathsFromGlobalsLocalsAndStrongRefs) {
    // Both flags are needed: the first records the objects, the second adds the allocation trace
    // looked for near the end of the report.
    runtime->SetTrackingFlags(RUDOLuaRuntime::TRACK_OBJECTS | RUDOLuaRuntime::TRACK_OBJECTS_STACK_TRACE);
    std::string file = dir.file("leaks.txt");
    // The path travels as a global, so it needs no quoting inside the chunk text.
    lua_pushstring(L, file.c_str());
    lua_setglobal(L, "LEAKFILE");
    ::testing::internal::CaptureStdout();
    // One object is stored under several keys, so a single leak entry must list several paths. The
    // report is requested from inside the chunk, while the local v is still on the Lua stack and
    // can be found there too.
    ASSERT_EQ(Run("g = {}\n"
                  "local v = RudoTestThing.new()\n"
                  "g.x = v\n"
                  "g['a b'] = v\n"
                  "g['1abc'] = v\n"
                  "g.__class = v\n"
                  "local hidden = setmetatable({ y = v }, { __no_traverse = true })\n"
                  "g.hidden = hidden\n"
                  "RUDOLuaRuntime.reportLeaks(LEAKFILE, nil, true)\n"),
              0);
    std::string out = ::testing::internal::GetCapturedStdout();
    // These progress lines go to standard output, not into the report file, and are matched letter
    // for letter as printed.
    EXPECT_NE(out.find("start finding lua refs\n"), std::string::npos);
    EXPECT_NE(out.find("done findindg lua refs\n"), std::string::npos);
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(file);
    std::string report(bytes.begin(), bytes.end());
    EXPECT_EQ(report.rfind("------------------------------------------------\n-- BEGIN LUA OBJECT LEAKS "
                           "--\nAllocation: 1\n<RudoTestThing> 0x",
                           0),
              0u)
        << report;
    // Plain keys follow a dot, also the one that starts with a digit, while a key with a space is
    // put in brackets and quotes.
    EXPECT_NE(report.find("path: _G.g.x\n"), std::string::npos) << report;
    EXPECT_NE(report.find("path: _G.g['a b']\n"), std::string::npos) << report;
    EXPECT_NE(report.find("path: _G.g.1abc\n"), std::string::npos) << report;
    // The field g.__class holds v as well, but the search passes over that key.
    EXPECT_EQ(report.find("__class"), std::string::npos) << report;
    EXPECT_EQ(report.find("hidden.y"), std::string::npos) << "a table marked __no_traverse is not entered";
    // Level 0 is the C function reportLeaks, level 1 the chunk that holds v.
    EXPECT_NE(report.find("path: <caller>[stack: 1].v\n"), std::string::npos) << report;
    EXPECT_NE(report.find("object allocation:"), std::string::npos);
    const std::string tail = "\n\n-- END LUA LEAKS --\n";  // the trace's own newline, then "\n"
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);

    // An object kept only by an engine-side strong reference.
    ASSERT_EQ(Run("g = nil"), 0);
    // Clearing g removed the paths of the first object. This reference is to be the only path to
    // the second one.
    RUDOLuaStrongRef ref;
    auto* held = new RudoOtherThing;
    ref.SetRefToObject(held);
    // Binding left a hold on the new userdata. Without dropping it, the object would be kept by
    // more than the strong reference.
    runtime->DropUserDataHolds();
    ::testing::internal::CaptureStdout();
    runtime->ReportLeakReferences(file.c_str(), nullptr);
    ::testing::internal::GetCapturedStdout();
    bytes = jbtest::ReadFileBytes(file);
    report.assign(bytes.begin(), bytes.end());
    // Such a path names the strong table and the id, which lets a reader match it with the
    // reference that owns the id.
    EXPECT_NE(report.find("path: <STRONG REFS>[" + std::to_string(ref.GetId()) + "]\n"), std::string::npos) << report;
    ref.Clear();
}

TEST_F(RudoRuntimeTest, ScriptTracebackAndGcReportAndRefCounts) {
    BeginCapture();
    // The trace lists only the main chunk; the traceback function leaves itself out.
    ASSERT_EQ(Run("RUDOLuaRuntime.traceback('direct')"), 0);
    EXPECT_EQ(EndCapture(), "direct\nstack traceback:\n\ttest:1 in main chunk\n");

    ::testing::internal::CaptureStdout();
    // Both objects are collected, but only the first while reporting is on.
    ASSERT_EQ(Run("RUDOLuaRuntime.reportGC(true)\n"
                  "RudoTestThing.new()\n"
                  "collectgarbage('collect')\n"
                  "RUDOLuaRuntime.reportGC(false)\n"
                  "RudoTestThing.new()\n"
                  "collectgarbage('collect')\n"),
              0);
    std::string gc = ::testing::internal::GetCapturedStdout();
    // The pattern has to match the whole output, so a second line for the later object would fail
    // the test.
    EXPECT_TRUE(std::regex_match(gc, std::regex("GC RudoTestThing <0x[0-9a-f]+>\n"))) << gc;

    runtime->SetTrackingFlags(RUDOLuaRuntime::TRACK_OBJECTS);
    auto* thing = new RudoTestThing;
    // Two holds, so the report must show 2; the two Release calls at the end balance them.
    thing->Retain();
    thing->Retain();
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(Run("RUDOLuaRuntime.reportRefCount()"), 0);
    std::string counts = ::testing::internal::GetCapturedStdout();
    char expected[128];
    // The report prints the address of the RUDOLuaObject part, which can differ from that of the
    // full object, hence the cast before printing.
    snprintf(expected, sizeof expected, "RudoTestThing<%p>\t->2\n", (void*)static_cast<RUDOLuaObject*>(thing));
    EXPECT_EQ(counts, expected);
    thing->Release();
    thing->Release();
}

TEST_F(RudoRuntimeTest, ReferencePushedIntoAScopedMainState) {
    RUDOLuaState state(L);
    RUDOLuaStrongRef ref;
    Eval("return function() return 7 end");
    ref.SetRef(state, -1);
    lua_pop(L, 1);
    int top = lua_gettop(L);
    {
        // Given no state, it works on the main one, which is why the top of L can be compared
        // afterwards.
        RUDOScopedLuaState scoped;
        ref.PushRefScoped(scoped);
        ASSERT_TRUE(scoped.IsType(-1, LUA_TFUNCTION));
        // The call replaces the pushed function with its single result, so the number of pushed
        // values is still 1.
        EXPECT_EQ(scoped.DebugCall(0, 1), 0);
        EXPECT_EQ(scoped.GetValue<int>(-1, 0), 7);
        EXPECT_EQ(scoped.CountPushed(), 1);
    }
    EXPECT_EQ(lua_gettop(L), top) << "the pushed value went with the scoped state";
}

TEST_F(RudoRuntimeTest, DeletingTheContextWithAnOpenRuntimeEndsEveryObject) {
    int base = RudoTestThing::Alive();
    // The three objects are held in two ways, two by a global table and one by a strong id. None
    // is left for a plain collection, so ending the context has to free them.
    ASSERT_EQ(Run("KEEP = { RudoTestThing.new(), RudoTestThing.new() }\n"
                  "local t = RudoTestThing.new()\n"
                  "RUDOLuaRuntime.getRef(t)\n"),
              0);
    EXPECT_EQ(RudoTestThing::Alive(), base + 3);
    JBContextMgr::Delete(context);  // no Close first
    // The fixture gets a new context in place of the deleted one before teardown runs. The runtime
    // went with the old context, so its pointer is cleared and must not be used again in this
    // test.
    context = JBContextMgr::Create();
    runtime = nullptr;
    EXPECT_EQ(RudoTestThing::Alive(), base) << "every script-held object was collected and deleted";
}
