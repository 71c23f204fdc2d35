// Script face of stepped coroutines.
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/KESPSteppedCoroutine.h"

/// local job = KESPSteppedCoroutine.new()
/// job:setStepCount(5000)             -- script instructions run in each simulation step
/// job:run(function(count)
///     for i = 1, count do local _ = math.sqrt(i) end   -- a long computation, spread over steps
/// end, 20000)
RUDO_LUA_FACE(KESPSteppedCoroutine) {
    using K = KESPSteppedCoroutine;
    face.Methods({
        /// () -> seconds: number
        /// The wall-clock time spent inside the function since the last run.
        {"getExecutionTime", "U", [](K& self, RUDOLuaCall& call) { call.Return(self.mExecutionTime); }},
        /// (defer: boolean = false, fn: function, ...) -> nothing
        /// Runs fn(...) as an action that is suspended after every setStepCount instructions (or where it yields) and resumed the next step, spreading a long computation over frames; no function is reported.
        {"run", "U",
         [](K& self, RUDOLuaCall& call) {
             const bool flag = call.IsType(2, LUA_TBOOLEAN);
             const int at = flag ? 3 : 2;
             // Without a value where the function goes there is nothing to run.
             if (call.IsType(at, LUA_TNONE)) return RUDOLogMgr::LogF(&call, LOG_ERROR, "run: no function given\n");
             self.Run(call, at, flag && lua_toboolean(call, 2) != 0);
         }},
        /// (count: number = 1024) -> nothing
        /// How many script instructions one step runs before the function is suspended.
        {"setStepCount", "U*",
         [](K& self, RUDOLuaCall& call) {
             self.SetStepCount(call.Next(static_cast<uint32_t>(K::DEFAULT_STEP_COUNT)));
         }},
        // Runs one slice now and returns what the script yielded, if anything.
        /// () -> ...: what the function yielded
        /// Runs one slice now, by hand; answers what the slice yielded (nothing when it yielded nothing).
        {"step", "U", [](K& self, RUDOLuaCall& call) { call.Returned(self.ResumeSliceInto(&call)); }},
    });
}
