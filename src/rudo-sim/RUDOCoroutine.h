// RUDOCoroutine: an action that runs a script function in a thread of its
// own, resumed once with the step length each time the tree updates it;
// when the function returns or fails, the action stops.
//
// While a coroutine runs, its tracking group is the runtime's tracking tag,
// so what it creates can be counted and reported per coroutine.
#pragma once

#include <string>

#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-sim/RUDOAction.h"

class RUDOCoroutine : public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOCoroutine)
    RUDOCoroutine();

    // --- action operations ------------------------------------------------------------
    void OnLostChild(RUDOAction*) override {}
    const char* GetDebugInfo() override { return mDebugInfo.c_str(); }
    bool IsDone() override { return mThreadRef.IsEmpty(); }
    // Stopped from outside, the thread is dropped; a coroutine that stops
    // itself keeps it, and started again goes on after its last yield.
    void OnStop() override;
    void OnUpdate(double step) override { Resume(step, nullptr); }
    RUDOAction* GetDefaultParent() override { return mDefaultParent ? this : nullptr; }

    // One resume of the thread. The values it yielded are moved onto
    // `results` when given (a lua_State*, kept opaque here), and the count of
    // the values moved there is returned; without `results`, the count of
    // yielded values (0 when it returned or failed).
    int Resume(double step, void* results);
    // Starts the function at `functionIndex` of `state` (a function, with
    // its arguments above it up to the top) in a new thread, replacing what
    // ran, under the default parent. The coroutine keeps what it runs; while
    // the action tree reports threads, the function's name and place too.
    void Run(RUDOLuaState& state, int functionIndex, bool defer);

    // "create" and "resume" are the standard library's: what a row table
    // cannot hold.
    void FillInterfaceTable(RUDOLuaState& state) override;

    bool HasThread() const { return !mThreadRef.IsEmpty(); }
    void DropThread() { mThreadRef.Clear(); }
    void SetTrackingGroup(const std::string& name);

    // --- fields -----------------------------------------------------------------------
    RUDOLuaOwnedRef mThreadRef;  // the thread lives in the coroutine's own ref table
    uint32_t mPendingArgs = 0;   // what "run" left for the first resume
    std::string mDebugInfo;
    std::string mTrackingGroup;
    bool mDefaultParent = false;
};
