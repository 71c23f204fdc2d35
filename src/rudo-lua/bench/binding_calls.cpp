// Cost of the binding entry (argument check, self cast, typed reads) and of
// reference ids, each beside its plain Lua C API baseline.
//
//   rudo-lua_binding_calls [iterations]   (default 2000000)
//   (JB_BENCH_SMOKE set: defaults 10000 iterations, a run check only)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using rudobench::Seconds;

class BenchThing : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(BenchThing)
    BenchThing() { JB_RTTI_INIT(RUDOLuaObject); }
    float x = 0, y = 0;
};

RUDO_LUA_FACE(BenchThing) {}

// The floor for the comparison: a plain C function that reads one number, with no argument check
// and no self cast.
int Bare(lua_State* L) {
    (void)lua_tonumber(L, 2);
    return 0;
}

int Binding(lua_State* L) {
    RUDOLuaState state(L);
    // The pattern covers the object and the two numbers, in stack order. A mismatch returns before
    // the cast and the reads, so only matching calls measure the full path.
    if (!RUDOLogMgr::CheckParams(state, "UNN")) return 0;
    BenchThing* self = state.GetLuaObject<BenchThing>(1, true);
    if (!self) return 0;
    self->x = state.GetValue<float>(2, 0.0f);
    self->y = state.GetValue<float>(3, 0.0f);
    return 0;
}

// The count travels as the global N, so the chunk takes no arguments. Loading happens before
// TimedCall and stays out of the figure.
double RunScript(lua_State* L, const char* code, long n) {
    lua_pushnumber(L, (lua_Number)n);
    lua_setglobal(L, "N");
    rudobench::Check(L, luaL_loadstring(L, code));
    return rudobench::TimedCall(L, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    // An explicit count wins over the smoke default.
    long n = argc > 1 ? atol(argv[1]) : smoke ? 10000 : 2000000;
    rudobench::Machine machine;
    RUDOLuaRuntime* runtime = machine.runtime;
    lua_State* L = machine.L;
    // Registration has to precede the scripts, which call BenchThing.new().
    RUDORegisterLuaClass<BenchThing>();
    lua_register(L, "bare", Bare);
    lua_register(L, "binding", Binding);

    double bare = RunScript(L, "local t = BenchThing.new() for i = 1, N do bare(t, i, 2) end", n);
    double bound = RunScript(L, "local t = BenchThing.new() for i = 1, N do binding(t, i, 2) end", n);
    // The same script runs again with parameter type checks off, so its distance from the previous
    // figure is the cost of checking.
    JBLog::Current()->SetTypeCheckLuaParams(false);
    double unchecked = RunScript(L, "local t = BenchThing.new() for i = 1, N do binding(t, i, 2) end", n);
    // Total seconds become nanoseconds per call: 0.2 s over 2000000 calls gives 100 ns, the Lua
    // loop included.
    printf("bare C function      %8.1f ns/call\n", bare / n * 1e9);
    printf("binding, checked     %8.1f ns/call\n", bound / n * 1e9);
    printf("binding, unchecked   %8.1f ns/call\n", unchecked / n * 1e9);

    RUDOLuaState state(L);
    lua_newtable(L);
    double start = Seconds();
    for (long i = 0; i < n; ++i) runtime->ClearRef(runtime->MakeRef(state, -1, false));
    double ours = Seconds() - start;
    start = Seconds();
    for (long i = 0; i < n; ++i) {
        // luaL_ref pops what it stores, so each pass refers to a copy and the table stays on top
        // for the next one.
        lua_pushvalue(L, -1);
        luaL_unref(L, LUA_REGISTRYINDEX, luaL_ref(L, LUA_REGISTRYINDEX));
    }
    double registry = Seconds() - start;
    lua_pop(L, 1);
    printf("ref + unref (engine) %8.1f ns/pair\n", ours / n * 1e9);
    printf("ref + unref (luaL)   %8.1f ns/pair\n", registry / n * 1e9);

    return 0;
}
