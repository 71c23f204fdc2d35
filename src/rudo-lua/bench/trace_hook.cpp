// The tracer's hook on a call-heavy Lua workload: recording and echo-free,
// beside the same workload without a hook and with an empty hook installed
// from Lua (debug.sethook), all in one run.
//
//   rudo-lua_trace_hook [calls]   (default 2000000)
//   (JB_BENCH_SMOKE set: default 10000 calls, a run check only)
#include <cstdio>

#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-lua/debug/RUDOTrace.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

namespace {

double Run(lua_State* L, const char* code, long n) {
    rudobench::Check(L, luaL_loadstring(L, code));
    lua_pushnumber(L, (lua_Number)n);
    return rudobench::TimedCall(L, 1);
}

const char* kWork =
    "local n = ... local function add (a, b) return a + b end\n"
    "local s = 0 for i = 1, n do s = add (s, i) end return s\n";

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    long n = argc > 1 ? atol(argv[1]) : smoke ? 10000 : 2000000;
    rudobench::Machine machine;
    RUDOTrace* trace = RUDOTrace::Affirm();
    lua_State* L = machine.L;

    double plain = Run(L, kWork, n);
    Run(L, "debug.sethook (function () end, 'crl')", 0);
    double luaHook = Run(L, kWork, n);
    Run(L, "debug.sethook ()", 0);
    trace->Start();
    double recording = Run(L, kWork, n);
    trace->SetRecording(false);
    double idle = Run(L, kWork, n);
    lua_sethook(L, nullptr, 0, 0);

    printf("%ld calls of a two-line function\n", n);
    printf("no hook                    %8.1f ms\n", plain * 1e3);
    printf("empty debug.sethook hook   %8.1f ms   %6.1fx\n", luaHook * 1e3, luaHook / plain);
    printf("tracer, recording          %8.1f ms   %6.1fx   %.2f of the empty hook\n", recording * 1e3,
           recording / plain, recording / luaHook);
    printf("tracer, recording off      %8.1f ms   %6.1fx   %.2f of the empty hook\n", idle * 1e3, idle / plain,
           idle / luaHook);

    return 0;
}
