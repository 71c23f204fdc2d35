// Calling a script callback kept in a strong reference, for the sensors and
// the input manager: any value may be stored; a set one is called with the
// engine's error handler (an error is logged with its traceback and goes no
// further) and no results are kept.
#pragma once

#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"

template <class... A>
inline bool RUDOInputCall(RUDOLuaStrongRef& callback, const A&... args) {
    if (callback.IsEmpty()) return false;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return false;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!callback.PushRef(state)) return false;
    state.DebugCall(RUDOLuaPushValues(state, args...), 0);
    return true;
}

// Stores the value at `index` (nil or nothing clears the callback).
inline void RUDOInputSetCallback(RUDOLuaStrongRef& callback, RUDOLuaState& state, int index) {
    callback.Clear();
    callback.SetRef(state, index);
}
