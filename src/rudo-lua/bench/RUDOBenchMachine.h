// What the benches that run scripts share: a clock, a fatal check of a Lua
// status, and the engine's script machine as a bench runs it.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"

namespace rudobench {

inline double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Ends the bench with the message on top of the stack when `status` is an
// error: a figure measured past a failed script would mean nothing.
inline void Check(lua_State* L, int status) {
    if (status != 0) {
        fprintf(stderr, "%s\n", lua_tostring(L, -1));
        exit(1);
    }
}

// Seconds taken by a protected call of the function below its `args`
// arguments, which the caller has pushed.
inline double TimedCall(lua_State* L, int args) {
    double start = Seconds();
    Check(L, lua_pcall(L, args, 0, 0));
    return Seconds() - start;
}

// A fresh context whose log is its own, with the runtime open and the
// standard libraries loaded; closed and deleted again when it goes, after
// everything the bench made in it.
class Machine {
public:
    Machine() {
        JBLog::InstallContextHook();
        context = JBContextMgr::Create();
        runtime = RUDOLuaRuntime::Affirm();
        {
            RUDOScopedLuaState opened;  // must not outlive the machine
            runtime->Open(opened);
        }
        runtime->OpenStandardLibs();
        L = runtime->GetMainState().GetLuaState();
    }
    ~Machine() {
        runtime->Close();
        JBContextMgr::Delete(context);
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    JBContext* context = nullptr;
    RUDOLuaRuntime* runtime = nullptr;
    lua_State* L = nullptr;
};

}  // namespace rudobench
