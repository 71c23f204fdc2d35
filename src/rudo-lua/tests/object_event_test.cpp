// Event sources: listeners set from Lua and called from native code.
#include "object_sample.h"

// Scripts install Lua functions under numeric event ids, native code fires them, and the checks
// read back the Lua globals the listeners changed. An instance listener is reached through ping or
// Fire and gets its object as the first argument. The class-level source is fired by
// InvokeListener, or by PushListener followed by pushed arguments and DebugCall. The remaining
// cases cover failing listeners, odd ids, a collected userdata and a closed runtime.
TEST_F(ObjectTest, InstanceListenerGetsSelfAndArguments) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new(); got = {}\n"
                  "a:setListener(RUDOSampleThing.EVENT_PING, function(self, n) got[#got + 1] = (self == a) and n end)\n"
                  "a:ping(1); a:ping(2)"),
              0);
    EXPECT_EQ(Number("return #got"), 2);
    // 1 + 2 * 10 = 21 also fixes the order: swapped events would give 12, and a wrong self stores
    // false, which cannot be added.
    EXPECT_EQ(Number("return got[1] + got[2] * 10"), 21);
}

TEST_F(ObjectTest, ErroringListenerIsReportedAndLaterEventsArrive) {
    ASSERT_EQ(
        Run("a = RUDOSampleThing.new(); calls = 0\n"
            "a:setListener(3, function(self, n) calls = calls + 1; if n == 1 then error('listener broke') end end)"),
        0);
    BeginCapture();
    // A result of 0 shows that the listener's error does not spread into the script that called
    // ping.
    ASSERT_EQ(Run("a:ping(1); a:ping(2); after = true"), 0);
    std::string log = EndCapture();
    EXPECT_TRUE(Bool("return after == true")) << "the native caller went on";
    // The count goes up before the error is raised, so the failing call is included.
    EXPECT_EQ(Number("return calls"), 2);
    EXPECT_NE(log.find("listener broke"), std::string::npos) << log;
    EXPECT_NE(log.find("stack traceback"), std::string::npos) << log;
}

TEST_F(ObjectTest, ListenerTableRules) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new(); n = 0\n"
                  "a:ping(1)\n"  // no listener: nothing
                  "a:setListener(3.0, function() n = n + 1 end)\n"
                  "a:ping(1)\n"
                  "a:setListener(3, function() n = n + 100 end)\n"  // replaces
                  "a:ping(1)\n"),
              0);
    // The first ping adds nothing, the second 1 and the third 100; calling the old listener as
    // well would end at 102.
    EXPECT_EQ(Number("return n"), 101) << "3 and 3.0 name one entry; the second replaces the first";
    EXPECT_TRUE(Bool("return type(a:getListener(3)) == 'function'"));
    ASSERT_EQ(Run("a:setListener(3, nil); a:ping(1)"), 0);
    EXPECT_TRUE(Bool("return a:getListener(3) == nil and n == 101"));
    ASSERT_EQ(Run("a:setListener(3, setmetatable({}, {__call = function() n = -1 end})); a:ping(1)"), 0);
    EXPECT_TRUE(Bool("return a:getListener(3) == nil and n == 101")) << "only functions are ever called";
}

TEST_F(ObjectTest, SetListenerWithABadIdNeverRaises) {
    // With checking off, a wrongly typed id is not refused up front. Lua itself raises an error
    // when nil or NaN is used as a key in a table store.
    RUDOLogMgr::Affirm()->SetTypeCheckLuaParams(false);
    EXPECT_EQ(Run("local a = RUDOSampleThing.new(); a:setListener(nil, print); a:setListener(0/0, print)\n"
                  "a:setListener('x', print); assert(a:getListener(0) == nil)"),
              0);
    RUDOLogMgr::Affirm()->SetTypeCheckLuaParams(true);
}

TEST_F(ObjectTest, CollectedInstanceHasNoListenersWhenPushedAgain) {
    auto* thing = new RUDOSampleThing;
    // This hold keeps the native object alive while its userdata is collected; Fire below still
    // needs it.
    thing->Retain();
    SetGlobal("t", thing);
    ASSERT_EQ(Run("fired = 0; t:setListener(3, function() fired = fired + 1 end); t:ping(0); t = nil"), 0);
    // The runtime's own holds must go before the collection, or they could keep the userdata
    // alive.
    runtime->DropUserDataHolds();
    FullGC();
    thing->Fire(0);  // unbound with its listener table gone: nothing
    SetGlobal("t", thing);
    ASSERT_EQ(Run("t:ping(0)"), 0);
    // Only the ping before the collection counted.
    EXPECT_EQ(Number("return fired"), 1);
    EXPECT_TRUE(Bool("return t:getListener(3) == nil"));
    ASSERT_EQ(Run("t = nil"), 0);
    thing->Release();
    runtime->DropUserDataHolds();
    FullGC();
}

TEST_F(ObjectTest, GlobalSourceListenerBothCallForms) {
    ASSERT_EQ(Run("ticks = 0\n"
                  "RUDOSampleMgr.setListener(RUDOSampleMgr.EVENT_TICK, function() ticks = ticks + 1 end)\n"),
              0);
    RUDOSampleMgr* mgr = RUDOSampleMgr::Get();
    mgr->InvokeListener(5);
    mgr->InvokeListener(6);  // no listener for 6
    EXPECT_EQ(Number("return ticks"), 1);
    EXPECT_TRUE(Bool("return RUDOSampleMgr.getListener(5) == RUDOSampleMgr:getListener(5)"));
    EXPECT_TRUE(
        Bool("return type(RUDOSampleMgr:getListener(5)) == 'function' and RUDOSampleMgr.getListener('x') == nil"));
    ASSERT_EQ(Run("RUDOSampleMgr:setListener(5, function() ticks = ticks + 10 end)"), 0);
    mgr->InvokeListener(5);
    EXPECT_EQ(Number("return ticks"), 11);
    // Firing with arguments from native code.
    ASSERT_EQ(Run("RUDOSampleMgr.setListener(6, function(a, b) sum = a + b end)"), 0);
    {
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        // On success the function is left on the stack, so the two arguments go above it and
        // DebugCall(2, 0) runs it for 2 + 40.
        ASSERT_TRUE(mgr->PushListener(6, state));
        state.Push(2);
        state.Push(40);
        EXPECT_EQ(state.DebugCall(2, 0), 0);
    }
    EXPECT_EQ(Number("return sum"), 42);
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    int top = lua_gettop(L);
    EXPECT_FALSE(mgr->PushListener(99, state));
    EXPECT_EQ(lua_gettop(L), top) << "a missing listener pushes nothing";
}

namespace {
// Kept in native code so that it can still be read after the Lua state is closed.
int gListenerCalls = 0;
int CountListenerCall(lua_State*) {
    ++gListenerCalls;
    return 0;
}
}  // namespace

TEST_F(ObjectTest, InvokeWithoutRuntimeDoesNothing) {
    RUDOSampleMgr* mgr = RUDOSampleMgr::Get();
    gListenerCalls = 0;
    lua_register(L, "countCall", &CountListenerCall);
    ASSERT_EQ(Run("RUDOSampleMgr.setListener(5, function() countCall() end)"), 0);
    mgr->InvokeListener(5);
    ASSERT_EQ(gListenerCalls, 1) << "the listener is reached while the runtime is open";
    runtime->Close();
    mgr->InvokeListener(5);  // must neither crash nor touch the closed state
    EXPECT_EQ(gListenerCalls, 1) << "no listener runs once the runtime is closed";
}
