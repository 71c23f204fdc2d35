// A context with an open Lua runtime, and capture of everything the log prints.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "testing/JBLogCapture.h"
#include "testing/JBTestSupport.h"

class RudoLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        jb_vfs_init();
        JBLog::InstallContextHook();
        context = JBContextMgr::Create();
        runtime = RUDOLuaRuntime::Affirm();
        RUDOScopedLuaState opened;
        runtime->Open(opened);
        runtime->OpenStandardLibs();
        L = runtime->GetMainState().GetLuaState();
    }

    void TearDown() override {
        EndCapture();
        if (runtime) runtime->Close();
        JBContextMgr::Delete(context);
    }

    // Publishes the globals "RUDOLogMgr" and "RUDOLuaRuntime".
    void RegisterCoreClasses() {
        RUDORegisterLuaClass<RUDOLogMgr>();
        RUDORegisterLuaClass<RUDOLuaRuntime>();
    }

    // Everything JBLog prints from now on goes to a file, read back by EndCapture.
    void BeginCapture() { ASSERT_TRUE(capture.Begin(dir.file("log.txt"))); }
    std::string EndCapture() { return capture.End(); }

    // Runs a chunk named "=test" with the engine's error handler; 0 on success.
    int Run(const char* code) {
        RUDOLuaState state(L);
        if (luaL_loadbuffer(L, code, strlen(code), "=test") != 0) {
            ADD_FAILURE() << "does not compile: " << lua_tostring(L, -1);
            lua_pop(L, 1);
            return -1;
        }
        int status = state.DebugCall(0, 0);
        if (status != 0) lua_pop(L, 1);
        return status;
    }
    // Runs a chunk that returns one value, left on the stack.
    void Eval(const char* code) {
        ASSERT_EQ(luaL_loadbuffer(L, code, strlen(code), "=test"), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
    }

    jbtest::TempDir dir;
    JBContext* context = nullptr;
    RUDOLuaRuntime* runtime = nullptr;
    lua_State* L = nullptr;
    JBLogCapture capture;
};
