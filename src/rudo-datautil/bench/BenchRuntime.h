// What the data-utility benches share: a context with an open Lua runtime
// (for the classes whose work is building Lua values) and the smoke switch.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

namespace dubench {

inline bool Smoke() { return std::getenv("JB_BENCH_SMOKE") != nullptr; }

struct Runtime {
    Runtime() {
        jb_vfs_init();
        JBLog::InstallContextHook();
        context = JBContextMgr::Create();
        runtime = RUDOLuaRuntime::Affirm();
        RUDOScopedLuaState opened;
        runtime->Open(opened);
        runtime->OpenStandardLibs();
        L = runtime->GetMainState().GetLuaState();
    }
    ~Runtime() {
        runtime->Close();
        JBContextMgr::Delete(context);
    }
    void Run(const char* code) {
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            std::fprintf(stderr, "bench script failed: %s\n", lua_tostring(L, -1));
            std::exit(1);
        }
    }
    JBContext* context;
    RUDOLuaRuntime* runtime;
    lua_State* L;
};

}  // namespace dubench
