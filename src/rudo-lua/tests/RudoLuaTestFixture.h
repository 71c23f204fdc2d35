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
    // The value a chunk returns, read as a number, a boolean or the whole
    // string (embedded zeros kept), and popped.
    double Number(const char* code) {
        Eval(code);
        double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    bool Bool(const char* code) {
        Eval(code);
        bool b = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return b;
    }
    std::string String(const char* code) {
        Eval(code);
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        std::string out = s ? std::string(s, n) : "<not a string>";
        lua_pop(L, 1);
        return out;
    }

    // The object of class T in the Lua global `name`, or null (nil, another
    // class, no object).
    template <class T>
    T* Global(const char* name) {
        lua_getglobal(L, name);
        T* object = RUDOLuaState(L).GetLuaObject<T>(-1, false);
        lua_pop(L, 1);
        return object;
    }

    jbtest::TempDir dir;
    JBContext* context = nullptr;
    RUDOLuaRuntime* runtime = nullptr;
    lua_State* L = nullptr;
    JBLogCapture capture;
};
