// Cost of one stepped-coroutine slice (hook install, resume, budget yield,
// hook removal, two clock reads) beside a plain coroutine.resume/yield loop
// doing the same work per resume in the same Lua machine.
// Usage: rudo-sim_coroutine_bench [slices, default 20000] [budget, default 1024]
// (JB_BENCH_SMOKE set: default 200 slices, a run check only)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-sim/KESPSteppedCoroutine.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "testing/JBBenchTiming.h"

namespace {

using jbbench::Clock;
using jbbench::Seconds;

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    int slices = argc > 1 ? std::atoi(argv[1]) : smoke ? 200 : 20000;
    int budget = argc > 2 ? std::atoi(argv[2]) : 1024;
    if (slices <= 0) slices = 1;
    if (budget <= 0) budget = 1024;
    rudobench::Machine machine;
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim::Affirm();
    RUDORegisterLuaClasses<RUDOAction, KESPSteppedCoroutine>();
    lua_State* L = machine.L;

    KESPSteppedCoroutine* co = new KESPSteppedCoroutine;
    co->Retain();
    co->SetStepCount(static_cast<uint32_t>(budget));
    RUDOLuaState state(L);
    static_cast<RUDOLuaObject*>(co)->PushLuaUserdata(state);
    lua_setglobal(L, "co");
    const char* start = "co:run(function() local s = 0 while true do s = s + 1 end end)";
    if (luaL_dostring(L, start) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        return 1;
    }
    // Warm up, then time the slices.
    for (int i = 0; i < 100; ++i) co->ResumeSlice();
    auto a = Clock::now();
    for (int i = 0; i < slices; ++i) co->ResumeSlice();
    auto b = Clock::now();
    double engine = Seconds(a, b) * 1e9 / slices;

    // The reference: a plain coroutine that yields by itself after about
    // the same work per resume (a loop whose body costs about as many VM
    // instructions as the budget counts), with the JIT off for it likewise.
    std::string reference =
        "local budget, slices = ...\n"
        "local f = function() local s = 0 while true do for i = 1, budget / 4 do s = s + 1 end coroutine.yield() end "
        "end\n"
        "jit.off(f, true)\n"
        "local c = coroutine.create(f)\n"
        "for i = 1, 100 do coroutine.resume(c) end\n"
        "local clock = os.clock\n"
        "local t0 = clock()\n"
        "for i = 1, slices do coroutine.resume(c) end\n"
        "return (clock() - t0) * 1e9 / slices\n";
    luaL_loadstring(L, reference.c_str());
    lua_pushnumber(L, budget);
    lua_pushnumber(L, slices);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        return 1;
    }
    double plain = lua_tonumber(L, -1);
    lua_pop(L, 1);

    std::printf("%d slices of %d instructions\n", slices, budget);
    std::printf("%-46s %9.1f ns\n", "engine: one stepped-coroutine slice", engine);
    std::printf("%-46s %9.1f ns   ratio %5.2f\n", "Lua: coroutine.resume/yield, same work", plain, engine / plain);

    co->Stop();
    co->Release();
    return 0;
}
