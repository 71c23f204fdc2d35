// Cost of the Lua binding, in one virtual machine:
//   - a native method call through the binding (a getter and a setter of 3
//     numbers) with parameter checking on and off,
//   - the same work as a plain Lua function and as a LuaJIT FFI call to C,
//   - objects created and collected per second beside setmetatable({}, mt).
//
//   rudo-host_binding_bench [calls=2000000] [objects=200000]
//   (JB_BENCH_SMOKE set: defaults 10000 calls, 1000 objects, a run check only)
//
// Prints ns per call (a set plus a get) and the ratios, with the JIT on and
// off.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaBinding.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

namespace {

class RUDOBenchThing : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOBenchThing)
    RUDOBenchThing() { JB_RTTI_INIT(RUDOLuaObject); }

    void FillInterfaceTable(RUDOLuaState& state) override {
        static const luaL_Reg methods[] = {{"setLoc", &_setLoc}, {"getLoc", &_getLoc}, {nullptr, nullptr}};
        luaL_register(state, nullptr, methods);
    }
    static int _setLoc(lua_State* L) {
        RUDOLuaState state(L);
        RUDOBenchThing* self = RUDOLuaSelf<RUDOBenchThing>(state, "UNNN");
        if (!self) return 0;
        self->loc[0] = state.GetValue<double>(2, 0.0);
        self->loc[1] = state.GetValue<double>(3, 0.0);
        self->loc[2] = state.GetValue<double>(4, 0.0);
        return 0;
    }
    static int _getLoc(lua_State* L) {
        RUDOLuaState state(L);
        RUDOBenchThing* self = RUDOLuaSelf<RUDOBenchThing>(state, "U");
        if (!self) return 0;
        state.Push(self->loc[0]);
        state.Push(self->loc[1]);
        state.Push(self->loc[2]);
        return 3;
    }
    double loc[3] = {0, 0, 0};
};

}  // namespace

// The C side of the FFI baseline (exported from the program).
extern "C" {
struct BenchLoc {
    double x, y, z;
};
__attribute__((visibility("default"), noinline)) void rudo_bench_set_loc(BenchLoc* o, double x, double y, double z) {
    o->x = x;
    o->y = y;
    o->z = z;
}
__attribute__((visibility("default"), noinline)) void rudo_bench_get_loc(const BenchLoc* o, double* out) {
    out[0] = o->x;
    out[1] = o->y;
    out[2] = o->z;
}
}

namespace {

lua_State* gL = nullptr;

// Seconds to run the chunk (after one untimed warm-up run of the same chunk).
double Time(const std::string& code, long n) {
    std::string chunk = "local N = ... " + code;
    if (luaL_loadbuffer(gL, chunk.data(), chunk.size(), "=bench") != 0) {
        std::fprintf(stderr, "bench chunk does not compile: %s\n", lua_tostring(gL, -1));
        std::exit(1);
    }
    lua_pushvalue(gL, -1);
    lua_pushnumber(gL, n / 10 > 0 ? n / 10 : 1);
    if (lua_pcall(gL, 1, 0, 0) != 0) {
        std::fprintf(stderr, "bench failed: %s\n", lua_tostring(gL, -1));
        std::exit(1);
    }
    lua_pushnumber(gL, n);
    auto start = std::chrono::steady_clock::now();
    if (lua_pcall(gL, 1, 0, 0) != 0) {
        std::fprintf(stderr, "bench failed: %s\n", lua_tostring(gL, -1));
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RunCalls(long calls, const char* jitMode) {
    luaL_dostring(gL, jitMode);
    const char* native =
        "local t = RUDOBenchThing.new() local s = 0 "
        "for i = 1, N do t:setLoc(i, 2, 3) local x, y, z = t:getLoc() s = s + x + y + z end return s";
    const char* plain =
        "local t = {x = 0, y = 0, z = 0} "
        "local function setLoc(o, x, y, z) o.x = x o.y = y o.z = z end "
        "local function getLoc(o) return o.x, o.y, o.z end "
        "local s = 0 for i = 1, N do setLoc(t, i, 2, 3) local x, y, z = getLoc(t) s = s + x + y + z end return s";
    const char* ffi =
        "local ffi = require('ffi') local C = ffi.C "
        "local t = ffi.new('struct BenchLoc') local out = ffi.new('double[3]') local s = 0 "
        "for i = 1, N do C.rudo_bench_set_loc(t, i, 2, 3) C.rudo_bench_get_loc(t, out) "
        "s = s + out[0] + out[1] + out[2] end return s";

    if (std::getenv("RUDO_BENCH_DETAIL")) {
        double lookup =
            Time("local t = RUDOBenchThing.new() local f for i = 1, N do f = t.setLoc f = t.getLoc end", calls);
        double empty = Time("local f = RUDOBenchThing.getTypeID for i = 1, N do f() f() end", calls);
        std::printf("  detail: method lookups %.1f ns, two empty C calls %.1f ns\n", lookup * 1e9 / calls,
                    empty * 1e9 / calls);
    }
    RUDOLogMgr::Get()->SetTypeCheckLuaParams(true);
    double checked = Time(native, calls);
    RUDOLogMgr::Get()->SetTypeCheckLuaParams(false);
    double unchecked = Time(native, calls);
    RUDOLogMgr::Get()->SetTypeCheckLuaParams(true);
    double lua = Time(plain, calls);
    double cffi = Time(ffi, calls);
    auto ns = [&](double s) { return s * 1e9 / calls; };
    std::printf("[%s] per call pair (set + get of 3 numbers):\n", jitMode);
    std::printf("  native, checked     %8.1f ns   %6.2fx FFI   %6.2fx Lua\n", ns(checked), checked / cffi,
                checked / lua);
    std::printf("  native, unchecked   %8.1f ns   %6.2fx FFI   %6.2fx Lua\n", ns(unchecked), unchecked / cffi,
                unchecked / lua);
    std::printf("  plain Lua function  %8.1f ns\n", ns(lua));
    std::printf("  LuaJIT FFI to C     %8.1f ns\n", ns(cffi));
}

void RunObjects(long objects, const char* jitMode) {
    luaL_dostring(gL, jitMode);
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    const char* native =
        "local new = RUDOBenchThing.new for i = 1, N do local t = new() end collectgarbage() collectgarbage()";
    const char* tables =
        "local mt = {__index = {}} for i = 1, N do local t = setmetatable({}, mt) end collectgarbage() "
        "collectgarbage()";
    double a = Time(native, objects);
    uint64_t left = runtime->GetLiveObjectCount();
    runtime->SetDeferredBatch(256);
    double d = Time(native + std::string(" ") + "", objects);
    runtime->DrainDeferredReleases(0);
    runtime->SetDeferredBatch(0);
    double b = Time(tables, objects);
    std::printf("[%s] objects created and collected:\n", jitMode);
    std::printf("  RUDOBenchThing.new   %10.0f /s (deferral off)   %10.0f /s (deferral on, drained after)\n",
                objects / a, objects / d);
    std::printf("  setmetatable({}, mt) %10.0f /s   ratio %.1fx\n", objects / b, (objects / b) / (objects / a));
    std::printf("  live engine objects after collection: %llu\n", static_cast<unsigned long long>(left));
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    long calls = argc > 1 ? std::atol(argv[1]) : smoke ? 10000 : 2000000;
    long objects = argc > 2 ? std::atol(argv[2]) : smoke ? 1000 : 200000;
    jb_vfs_init();
    JBLog::InstallContextHook();
    JBContext* context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    RUDOLogMgr::Affirm();
    {
        RUDOScopedLuaState opened;
        runtime->Open(opened);
    }
    runtime->OpenStandardLibs();
    gL = runtime->GetMainState().GetLuaState();
    RUDORegisterLuaClass<RUDOBenchThing>();
    luaL_dostring(gL,
                  "require('ffi').cdef[[ struct BenchLoc { double x, y, z; };"
                  " void rudo_bench_set_loc(struct BenchLoc*, double, double, double);"
                  " void rudo_bench_get_loc(const struct BenchLoc*, double*); ]]");

    for (const char* mode : {"jit.on()", "jit.off()"}) {
        RunCalls(calls, mode);
        RunObjects(objects, mode);
    }
    runtime->Close();
    JBContextMgr::Delete(context);
    return 0;
}
