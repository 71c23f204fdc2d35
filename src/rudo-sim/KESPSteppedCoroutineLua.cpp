// Script face of stepped coroutines.
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/KESPSteppedCoroutine.h"

RUDO_LUA_FACE(KESPSteppedCoroutine) {
    using K = KESPSteppedCoroutine;
    face.Methods({
        {"getExecutionTime", "U", [](K& self, RUDOLuaCall& call) { call.Return(self.mExecutionTime); }},
        {"run", "U",
         [](K& self, RUDOLuaCall& call) {
             bool defer = false;
             int at = 2;
             if (lua_type(call, 2) == LUA_TBOOLEAN) {
                 defer = lua_toboolean(call, 2) != 0;
                 at = 3;
             }
             // Without a value where the function goes there is nothing to run.
             if (lua_type(call, at) == LUA_TNONE) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, "run: no function given\n");
                 return;
             }
             self.Run(call, at, defer);
         }},
        {"setStepCount", "U*",
         [](K& self, RUDOLuaCall& call) {
             self.SetStepCount(call.Next(static_cast<uint32_t>(K::DEFAULT_STEP_COUNT)));
         }},
        // Runs one slice now and returns what the script yielded, if anything.
        {"step", "U", [](K& self, RUDOLuaCall& call) { call.Returned(self.ResumeSliceInto(&call)); }},
    });
}
