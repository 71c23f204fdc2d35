// Cost of the Lua binding, in one virtual machine:
//   - a native method call through the face (a getter and a setter of 3
//     numbers) with parameter checking on and off, beside the same method
//     with a hand-written prologue, a plain C-API method (luaL_checkudata,
//     luaL_checknumber) on a plain userdata, a plain Lua function and a
//     LuaJIT FFI call to C;
//   - objects created and collected, beside plain full userdata with a
//     metatable and "__gc" (the Lua-side loop keeps every object in an array
//     until the collection, so the JIT cannot drop the allocations).
//
//   rudo-host_binding_bench [calls=2000000] [objects=200000]
//   (JB_BENCH_SMOKE set: defaults 10000 calls, 1000 objects, a run check only)
//
// Prints ns per call pair and per object, the ratios, and the targets: a
// checked face call within 1.2x of the plain C-API method, an object within
// 2x of a plain userdata, the face within 5% of the hand-written prologue.
// Beside them, the floors: the face's checks and an engine object's tagged
// userdata with its shared metatable, each written in the plain C API with
// nothing behind.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

class RUDOBenchThing : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOBenchThing)
    RUDOBenchThing() { JB_RTTI_INIT(RUDOLuaObject); }

    // The same two methods with the prologue written by hand, for the
    // side-by-side figure.
    void FillInterfaceTable(RUDOLuaState& state) override {
        static const luaL_Reg methods[] = {{"setLocHand", &_setLoc}, {"getLocHand", &_getLoc}, {nullptr, nullptr}};
        luaL_register(state, nullptr, methods);
    }
    static int _setLoc(lua_State* L) {
        RUDOLuaState state(L);
        if (!RUDOLogMgr::CheckParams(state, "UNNN")) return 0;
        RUDOBenchThing* self = state.GetLuaObject<RUDOBenchThing>(1, true);
        if (!self) return 0;
        self->loc[0] = state.GetValue<double>(2, 0.0);
        self->loc[1] = state.GetValue<double>(3, 0.0);
        self->loc[2] = state.GetValue<double>(4, 0.0);
        return 0;
    }
    static int _getLoc(lua_State* L) {
        RUDOLuaState state(L);
        if (!RUDOLogMgr::CheckParams(state, "U")) return 0;
        RUDOBenchThing* self = state.GetLuaObject<RUDOBenchThing>(1, true);
        if (!self) return 0;
        state.Push(self->loc[0]);
        state.Push(self->loc[1]);
        state.Push(self->loc[2]);
        return 3;
    }
    double loc[3] = {0, 0, 0};
};

RUDO_LUA_FACE(RUDOBenchThing) {
    face.Methods({
        {"setLoc", "UNNN",
         [](RUDOBenchThing& self, RUDOLuaCall& call) {
             self.loc[0] = call.Next(0.0);
             self.loc[1] = call.Next(0.0);
             self.loc[2] = call.Next(0.0);
         }},
        {"getLoc", "U",
         [](RUDOBenchThing& self, RUDOLuaCall& call) { call.Return(self.loc[0], self.loc[1], self.loc[2]); }},
    });
}

// The plain C-API baseline: a full userdata of three doubles with a metatable.
const char* kPlainMeta = "BenchPlainLoc";
int PlainSetLoc(lua_State* L) {
    double* p = static_cast<double*>(luaL_checkudata(L, 1, kPlainMeta));
    p[0] = luaL_checknumber(L, 2);
    p[1] = luaL_checknumber(L, 3);
    p[2] = luaL_checknumber(L, 4);
    return 0;
}
int PlainGetLoc(lua_State* L) {
    double* p = static_cast<double*>(luaL_checkudata(L, 1, kPlainMeta));
    lua_pushnumber(L, p[0]);
    lua_pushnumber(L, p[1]);
    lua_pushnumber(L, p[2]);
    return 3;
}
int PlainGC(lua_State* L) {
    double* p = static_cast<double*>(lua_touserdata(L, 1));
    if (p) p[0] = -1;  // what a finalizer costs at least: a call that touches the block
    return 0;
}
int PlainNew(lua_State* L) {
    double* p = static_cast<double*>(lua_newuserdata(L, 3 * sizeof(double)));
    p[0] = p[1] = p[2] = 0;
    luaL_getmetatable(L, kPlainMeta);
    lua_setmetatable(L, -2);
    return 1;
}
void OpenPlain(lua_State* L) {
    luaL_newmetatable(L, kPlainMeta);
    lua_newtable(L);
    lua_pushcfunction(L, PlainSetLoc);
    lua_setfield(L, -2, "setLoc");
    lua_pushcfunction(L, PlainGetLoc);
    lua_setfield(L, -2, "getLoc");
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, PlainGC);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    lua_register(L, "plainNew", PlainNew);
}

// What the engine's safety and layout cost by themselves, written in the plain
// C API with no engine object behind: the floor the face is measured against.
//   layoutNew()   a two-word userdata (the object pointer, then a tag: the
//                 block's address mixed with a secret) whose metatable is
//                 one table shared by every object of the class, with
//                 "__gc", "__tostring", "rudo", "__index" (the method table)
//                 and "__newindex": an engine object's userdata as it is
//                 made before a script writes a field on it.
//   setLoc/getLoc on it: the checks of a checked face method (the block
//                 size and tag of argument 1, the type of each argument),
//                 then the work.
double gLayoutLoc[3];
const uintptr_t kLayoutSecret = 0x5bd1e995a5a5a5a5u;
void** LayoutBlock(lua_State* L) {
    void** block = static_cast<void**>(lua_touserdata(L, 1));
    if (!block || lua_objlen(L, 1) != 2 * sizeof(void*)) return nullptr;
    return reinterpret_cast<uintptr_t>(block[1]) == (reinterpret_cast<uintptr_t>(block) ^ kLayoutSecret) ? block
                                                                                                         : nullptr;
}
int LayoutSetLoc(lua_State* L) {
    void** block = LayoutBlock(L);
    if (!block || !*block) return 0;
    for (int i = 2; i <= 4; ++i)
        if (lua_type(L, i) != LUA_TNUMBER) return 0;
    double* p = static_cast<double*>(*block);
    p[0] = lua_tonumber(L, 2);
    p[1] = lua_tonumber(L, 3);
    p[2] = lua_tonumber(L, 4);
    return 0;
}
int LayoutGetLoc(lua_State* L) {
    void** block = LayoutBlock(L);
    if (!block || !*block) return 0;
    double* p = static_cast<double*>(*block);
    lua_pushnumber(L, p[0]);
    lua_pushnumber(L, p[1]);
    lua_pushnumber(L, p[2]);
    return 3;
}
int LayoutGC(lua_State* L) {
    if (void** block = static_cast<void**>(lua_touserdata(L, 1))) *block = nullptr;
    return 0;
}
// Upvalue: the class's shared metatable (made once, as the engine's is).
int LayoutNew(lua_State* L) {
    void** block = static_cast<void**>(lua_newuserdata(L, 2 * sizeof(void*)));
    block[0] = gLayoutLoc;
    block[1] = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(block) ^ kLayoutSecret);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}
int LayoutFirstWrite(lua_State*) { return 0; }
void OpenLayout(lua_State* L) {
    lua_createtable(L, 0, 6);  // the shared metatable
    lua_newtable(L);           // the method table
    lua_pushcfunction(L, LayoutSetLoc);
    lua_setfield(L, -2, "setLoc");
    lua_pushcfunction(L, LayoutGetLoc);
    lua_setfield(L, -2, "getLoc");
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, LayoutGC);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "__gc");
    lua_setfield(L, -2, "__tostring");
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "rudo");
    lua_pushcfunction(L, LayoutFirstWrite);
    lua_setfield(L, -2, "__newindex");
    lua_pushcclosure(L, LayoutNew, 1);
    lua_setglobal(L, "layoutNew");
}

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
    auto loop = [](const char* make, const char* set, const char* get) {
        return std::string("local t = ") + make + " local s = 0 for i = 1, N do t:" + set +
               "(i, 2, 3) local x, y, z = t:" + get + "() s = s + x + y + z end return s";
    };
    std::string face = loop("RUDOBenchThing.new()", "setLoc", "getLoc");
    std::string hand = loop("RUDOBenchThing.new()", "setLocHand", "getLocHand");
    std::string capi = loop("plainNew()", "setLoc", "getLoc");
    std::string same = loop("layoutNew()", "setLoc", "getLoc");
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

    JBLog* log = JBLog::Current();
    // Interleaved twice, best of the two: the machine is shared.
    double checked = 1e30, handChecked = 1e30, unchecked = 1e30, handUnchecked = 1e30, base = 1e30, floor = 1e30;
    for (int round = 0; round < 2; ++round) {
        log->SetTypeCheckLuaParams(true);
        checked = std::min(checked, Time(face, calls));
        handChecked = std::min(handChecked, Time(hand, calls));
        log->SetTypeCheckLuaParams(false);
        unchecked = std::min(unchecked, Time(face, calls));
        handUnchecked = std::min(handUnchecked, Time(hand, calls));
        base = std::min(base, Time(capi, calls));
        floor = std::min(floor, Time(same, calls));
    }
    log->SetTypeCheckLuaParams(true);
    double lua = Time(plain, calls);
    double cffi = Time(ffi, calls);
    auto ns = [&](double s) { return s * 1e9 / calls; };
    std::printf("[%s] per call pair (set + get of 3 numbers):\n", jitMode);
    std::printf("  face, checked          %8.1f ns   %5.2fx C-API (target 1.2x)\n", ns(checked), checked / base);
    std::printf("  hand prologue, checked %8.1f ns   face/hand %5.3f (target within 5%%)\n", ns(handChecked),
                checked / handChecked);
    std::printf("  face, unchecked        %8.1f ns   %5.2fx C-API\n", ns(unchecked), unchecked / base);
    std::printf("  hand prologue, unchecked %6.1f ns   face/hand %5.3f\n", ns(handUnchecked),
                unchecked / handUnchecked);
    std::printf("  plain C-API method     %8.1f ns   (luaL_checkudata + luaL_checknumber)\n", ns(base));
    std::printf("  C-API, the face's checks %6.1f ns   %5.2fx C-API; face checked/this %5.2f\n", ns(floor),
                floor / base, checked / floor);
    std::printf("  plain Lua function     %8.1f ns\n", ns(lua));
    std::printf("  LuaJIT FFI to C        %8.1f ns\n", ns(cffi));
}

void RunObjects(long objects, const char* jitMode) {
    luaL_dostring(gL, jitMode);
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    auto churn = [](const char* make) {
        return std::string("local new = ") + make +
               " local keep = {} for i = 1, N do keep[i] = new() end keep = nil collectgarbage() collectgarbage()";
    };
    std::string native = churn("RUDOBenchThing.new");
    std::string plain = churn("plainNew");
    std::string same = churn("layoutNew");
    // Interleaved twice, best of the two: the machine is shared.
    double off = 1e30, on = 1e30, base = 1e30, floor = 1e30;
    // Counted from here, after the call loops' objects are gone: the
    // machine's own singletons (the log manager) live on.
    lua_gc(gL, LUA_GCCOLLECT, 0);
    lua_gc(gL, LUA_GCCOLLECT, 0);
    const uint64_t before = runtime->GetLiveObjectCount();
    uint64_t left = 0;
    for (int round = 0; round < 2; ++round) {
        off = std::min(off, Time(native, objects));
        left = std::max(left, runtime->GetLiveObjectCount() - before);
        runtime->SetDeferredBatch(256);
        on = std::min(on, Time(native, objects));
        runtime->DrainDeferredReleases(0);
        runtime->SetDeferredBatch(0);
        base = std::min(base, Time(plain, objects));
        floor = std::min(floor, Time(same, objects));
    }
    auto ns = [&](double s) { return s * 1e9 / objects; };
    std::printf("[%s] an object created and collected:\n", jitMode);
    std::printf("  RUDOBenchThing.new, deferral off %8.1f ns   %5.2fx plain (target 2x)\n", ns(off), off / base);
    std::printf("  RUDOBenchThing.new, deferral on  %8.1f ns   %5.2fx plain (target 2x; drained after)\n", ns(on),
                on / base);
    std::printf("  plain userdata + metatable + __gc %7.1f ns\n", ns(base));
    std::printf("  the same layout in the C API      %7.1f ns   %5.2fx plain; engine off/this %5.2f\n", ns(floor),
                floor / base, off / floor);
    std::printf("  bench objects left after collection: %llu\n", static_cast<unsigned long long>(left));
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    long calls = argc > 1 ? std::atol(argv[1]) : smoke ? 10000 : 2000000;
    long objects = argc > 2 ? std::atol(argv[2]) : smoke ? 1000 : 200000;
    jb_vfs_init();
    rudobench::Machine machine;
    RUDOLogMgr::Affirm();
    gL = machine.L;
    RUDORegisterLuaClass<RUDOBenchThing>();
    OpenPlain(gL);
    OpenLayout(gL);
    luaL_dostring(gL,
                  "require('ffi').cdef[[ struct BenchLoc { double x, y, z; };"
                  " void rudo_bench_set_loc(struct BenchLoc*, double, double, double);"
                  " void rudo_bench_get_loc(const struct BenchLoc*, double*); ]]");

    for (const char* mode : {"jit.on()", "jit.off()"}) {
        RunCalls(calls, mode);
        RunObjects(objects, mode);
    }
    return 0;
}
