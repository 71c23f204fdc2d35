// An action that runs a script function in time slices: every update
// resumes the function's own Lua thread for at most mStepCount virtual
// machine instructions, so that long plain script work spreads over many
// simulation steps. A slice also ends when the script yields by itself; the
// function's return or an error (logged with its traceback) stops the action.
//
//     co:run(function(n) for i = 1, n do work(i) end end, 1e6)
//
// Compiled code is not interrupted by the instruction count: the sliced
// function and the functions defined inside it never run compiled, and
// while a slice runs the JIT compiler is off, so that the functions it calls
// (defined elsewhere) are counted too. Only the sliced thread is made to
// yield: code run on other threads during a slice (listeners fired by native
// methods the script calls) runs normally, though not compiled either.
//
// The limit of the budget: a loop the compiler compiled before the slice,
// outside any slice, still runs compiled when the slice calls it, and is not
// counted until it leaves compiled code. And turning the compiler on again
// after each slice restarts its hot counters, so code that gets hot only
// across many steps is compiled later while stepped coroutines run.
//
// What cannot be sliced: a slice boundary that falls inside a Lua function
// called back from C (a table.sort comparator, a string.gsub replacement
// function, a listener fired inside the sliced thread) cannot yield across
// that C call; the coroutine then fails with "attempt to yield across
// C-call boundary", which is logged, and stops. Keep such callbacks short.
//
// The thread is held in the object's own reference table and taken from
// there at every slice: a coroutine whose script object was collected has
// no thread any more and simply stops.
#pragma once

#include <cstdint>

#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-sim/RUDOAction.h"

class KESPSteppedCoroutine : public virtual RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(KESPSteppedCoroutine)

    static constexpr uint32_t DEFAULT_STEP_COUNT = 1024;

    KESPSteppedCoroutine();

    bool IsDone() override;
    void OnStop() override;
    void OnUpdate(double step) override;

    // Takes the function at `functionIndex` and the values above it onto a
    // new thread, and starts the action at the default parent.
    void Run(RUDOLuaState& state, int functionIndex, bool defer);
    // One slice now. After a yield: the number of values the script yielded
    // (0 when the budget ended the slice); otherwise 0.
    int ResumeSlice();
    // Like ResumeSlice, and moves the yielded values onto `caller`'s stack.
    int ResumeSliceInto(RUDOLuaState* caller);
    void SetStepCount(uint32_t count) {
        if (count != 0) mStepCount = count;
    }
    bool HasThread() const { return !mThreadRef.IsEmpty(); }

    RUDOLuaOwnedRef mThreadRef;
    uint32_t mNarg = 0;
    uint32_t mStepCount = DEFAULT_STEP_COUNT;
    double mExecutionTime = 0.0;

private:
    bool mResuming = false;
    void ReleaseThread() { mThreadRef.Clear(); }
};
