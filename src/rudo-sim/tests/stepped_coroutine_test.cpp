// Stepped coroutines: arguments, slicing under the instruction budget with
// the JIT on, errors, listeners on the main thread during a slice, and a
// coroutine whose script object is collected while its action runs.
#include "XformLuaSupport.h"

namespace {

class SteppedCoroutineTest : public XformLuaTest {};

}  // namespace

TEST_F(SteppedCoroutineTest, ArgumentsAndYieldedValues) {
    Expect(
        "got = nil\n"
        "co = KESPSteppedCoroutine.new()\n"
        "co:run(function(a, b) got = a .. b; coroutine.yield(1, 2); got = 'done' end, 'x', 'y')\n"
        "local a, b = co:step()\n"
        "assert(got == 'xy' and a == 1 and b == 2)\n"
        "assert(co:isBusy(), 'attached by run')\n"
        "step()\n"
        "assert(got == 'done' and not co:isBusy())\n"
        "assert(co:getExecutionTime() > 0)\n"
        // Deferred: attached, first slice in a later walk.
        "co:run(true, function() got = 'deferred' end)\n"
        "assert(co:isBusy())\n"
        "step(2)\n"
        "assert(got == 'deferred')\n");
}

TEST_F(SteppedCoroutineTest, LongLoopWithTheJitOnTakesManySlices) {
    Expect(
        "assert(jit and jit.status(), 'the JIT is on')\n"
        "finished = false\n"
        "co = KESPSteppedCoroutine.new()\n"
        "co:setStepCount(0)\n"  // unchanged
        "co:setStepCount(100000)\n"
        "co:run(function() local s = 0 for i = 1, 1e7 do s = s + i end finished = s end)\n"
        "local slices = 0\n"
        "while co:isBusy() and slices < 100000 do step() slices = slices + 1 end\n"
        "assert(finished == 50000005000000, tostring(finished))\n"
        "assert(slices > 50, 'slices: ' .. slices)\n");
}

TEST_F(SteppedCoroutineTest, ErrorsAreLoggedWithTracebackAndStop) {
    BeginCapture();
    Expect(
        "stopped = 0\n"
        "co = KESPSteppedCoroutine.new()\n"
        "co:setListener(RUDOAction.EVENT_STOP, function() stopped = stopped + 1 end)\n"
        "co:run(function() local x = nil; return x.field end)\n"
        "step()\n"
        "assert(stopped == 1 and not co:isBusy())\n"
        "step()\n"
        "co:run(42)\n"  // no function: the first slice fails and is logged
        "step()\n"
        "assert(stopped == 2)\n");
    std::string log = EndCapture();
    EXPECT_NE(log.find("attempt to index"), std::string::npos) << log;
    EXPECT_NE(log.find("stack traceback"), std::string::npos) << log;
    EXPECT_NE(log.find("attempt to call"), std::string::npos) << log;
}

TEST_F(SteppedCoroutineTest, ListenersOnTheMainThreadRunNormallyDuringASlice) {
    Expect(
        "heard = 0\n"
        "local t = RUDOTransform.new()\n"
        "local l = RUDOTransformListener.new()\n"
        // A listener with a loop long enough to cross many budgets.
        "l:setListener(RUDOTransformListener.EVENT_TRANSFORM_CHANGED, function()\n"
        "  local s = 0 for i = 1, 20000 do s = s + i end heard = heard + 1\n"
        "end)\n"
        "l:setTargetTransform(t)\n"
        "co = KESPSteppedCoroutine.new()\n"
        "co:setStepCount(10)\n"
        "co:run(function()\n"
        "  for i = 1, 5 do t:setLoc(i * 10, 0, 0) t:forceUpdate() end\n"
        "  done = true\n"
        "end)\n"
        "while co:isBusy() do step() end\n"
        "assert(done and heard >= 5, 'heard ' .. heard)\n");
}

TEST_F(SteppedCoroutineTest, CollectedCoroutineWithItsActionAttachedDoesNotCrash) {
    KESPSteppedCoroutine* co = new KESPSteppedCoroutine;
    co->Retain();
    RUDOLuaState state(L);
    static_cast<RUDOLuaObject*>(co)->PushLuaUserdata(state);
    lua_setglobal(L, "co");
    Expect("co:run(function() while true do coroutine.yield() end end)\nco = nil\n");
    // Moved under a parent that scripts never saw: no chain of holds from
    // Lua reaches the coroutine, so its userdata, its ref table and the
    // thread go with the collection while the action stays attached.
    RUDOAction* parent = new RUDOAction;
    parent->Retain();
    co->Attach(parent, false);
    runtime->DropUserDataHolds();
    for (int i = 0; i < 3; ++i) lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(co->GetParent(), parent);
    co->OnUpdate(1.0 / 60.0);
    EXPECT_FALSE(co->HasThread());
    EXPECT_FALSE(co->IsActive());
    co->OnUpdate(1.0 / 60.0);
    parent->Release();
    co->Release();
}

TEST_F(SteppedCoroutineTest, RunWithoutAFunctionIsRefused) {
    BeginCapture();
    Expect(
        "co = KESPSteppedCoroutine.new()\n"
        "co:run()\n"
        "co:run(true)\n"
        "assert(not co:isBusy())\n"
        "co:start()\n"
        "step()\n"
        "assert(not co:isBusy(), 'no function: done after one update')\n");
    std::string log = EndCapture();
    EXPECT_NE(log.find("no function given"), std::string::npos) << log;
}

TEST_F(SteppedCoroutineTest, StopReleasesTheThreadAndRunStartsAfresh) {
    Expect(
        "co = KESPSteppedCoroutine.new()\n"
        "co:setStepCount(50)\n"
        "co:run(function() while true do end end)\n"
        "step(3)\n"
        "local t = co:getExecutionTime()\n"
        "assert(t > 0 and co:isBusy())\n"
        "co:stop()\n"
        "assert(not co:isBusy() and co:getExecutionTime() == t)\n"
        "assert(co:step() == nil, 'no thread: nothing runs')\n"
        "co:run(function(x) result = x end, 7)\n"
        "assert(co:getExecutionTime() == 0)\n"
        "step()\n"
        "assert(result == 7 and not co:isBusy())\n");
}

TEST_F(SteppedCoroutineTest, BudgetLimitsFunctionsDefinedOutsideTheSlicedOne) {
    // The loop lives in a function of the chunk, not of the sliced function:
    // it gets hot during the slice, and compiled, it would run to its end in
    // the first slice. Counted, a slice of 1000 instructions ends it early.
    Expect(
        "assert(jit and jit.status(), 'the JIT is on')\n"
        "progress = 0\n"
        "local function spin(n) local s = 0 for i = 1, n do s = s + i progress = i end return s end\n"
        "co = KESPSteppedCoroutine.new()\n"
        "co:setStepCount(1000)\n"
        "co:run(function() result = spin(1e6) end)\n"
        "step()\n"
        "assert(progress > 0 and progress < 1e4, 'one slice ran ' .. progress .. ' rounds')\n"
        "assert(jit.status(), 'the JIT is on again after the slice')\n"
        "local slices = 1\n"
        "while co:isBusy() and slices < 100000 do step() slices = slices + 1 end\n"
        "assert(result == 500000500000, tostring(result))\n"
        "jit.off()\n"
        "co:run(function() end)\n"
        "step()\n"
        "assert(not jit.status(), 'a JIT turned off by the script stays off')\n"
        "jit.on()\n");
}
