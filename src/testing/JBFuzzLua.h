// For fuzz targets of decoders that scripts call: one context with an open
// Lua runtime and the standard libraries, as the tests' fixture makes it,
// with the log and the engine's printed reports silenced (JBFuzzQuiet.h).
// JBFuzzLua::Call runs a chunk (compiled once) with the input as its one
// string argument, protected: a decoder may refuse the input with a script
// error, but nothing may crash.
//
// The virtual machine's own heap is not scanned by the leak checker, so an
// engine object held only from there would look leaked: after every input
// (before libFuzzer's leak check looks) Collect does what the end of a
// simulation step does, and the runtime and context are closed at exit as
// the engine closes them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "testing/JBFuzzQuiet.h"

class JBFuzzLua {
public:
    // Opens the context and runtime (once per program).
    static lua_State* Open() {
        static lua_State* L = nullptr;
        if (L) return L;
        JBFuzzQuiet::Engine();
        JBLog::InstallContextHook();
        static JBContext* context = JBContextMgr::Create();
        RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
        RUDOScopedLuaState opened;
        runtime->Open(opened);
        runtime->OpenStandardLibs();
        L = runtime->GetMainState().GetLuaState();
        JBLog::Current()->SetLevel(LOG_NONE);
        atexit([] {
            if (RUDOLuaRuntime* r = RUDOLuaRuntime::Get()) r->Close();
            JBContextMgr::Delete(context);
        });
        return L;
    }

    // Compiles `code` (a chunk whose "..." is the input) on the first call;
    // runs it with the input. The stack is left as it was.
    static void Call(const char* code, const uint8_t* data, size_t size) {
        lua_State* L = Open();
        static int chunk = LUA_NOREF;
        if (chunk == LUA_NOREF) {
            if (luaL_loadstring(L, code) != 0) {
                fprintf(stderr, "fuzz chunk does not compile: %s\n", lua_tostring(L, -1));
                abort();
            }
            chunk = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        const int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
        lua_pcall(L, 1, 0, 0);
        lua_settop(L, top);
        Collect();
    }

    // A simulation step's collection: the holds between objects dropped,
    // a full collection, then every deferred release carried out.
    static void Collect() {
        RUDOLuaRuntime* runtime = RUDOLuaRuntime::Get();
        runtime->DropUserDataHolds();
        lua_gc(runtime->GetMainState().GetLuaState(), LUA_GCCOLLECT, 0);
        runtime->DrainDeferredReleases(0);
    }
};
