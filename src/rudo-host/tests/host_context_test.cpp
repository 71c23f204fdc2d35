// Context creation and deletion through the host interface, in process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-host/RUDOEnvironment.h"
#include "rudo-host/YUTContext.h"
#include "rudo-modules/KESPModules.h"
#include "rudo-host/YUTHost.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-gfx/JBGfxDevice.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/debug/RUDOTestMgr.h"
#include "rudo-lua/debug/RUDOTrace.h"
#include "rudo-lua/sample/RUDOSampleClasses.h"
#include "jb-vfs/JBFileSys.h"
#include "testing/JBTestSupport.h"

namespace {

// Checks that a host context comes up with its Lua runtime, environment, log, graphics device and
// script classes, and that it goes away again. The app-level initialisers run once for the whole
// suite, while each test makes its own context with YUTNewContext and ends it with YUTFreeContext.
// Between those two calls the tests look at the same state from two sides: the C++ singletons
// through Get(), and the globals of the active Lua runtime. The module context initialisers act on
// the current context, so tests that need module classes call them after YUTNewContext and before
// any script runs.
class HostContext : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        YUTInitApp();
        YUTModulesAppInitialize();
        KESPModulesAppInitialize();
    }
    // Pushes the global, compares its type and pops it, so the Lua stack stays balanced and the
    // later checks for a depth of 0 remain meaningful. Passing LUA_TNIL asks for absence. It
    // dereferences the active runtime, so a context must exist.
    bool GlobalIs(const char* name, int type) {
        lua_State* L = RUDOLuaRuntime::GetActive()->GetMainState().GetLuaState();
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        bool ok = lua_type(L, -1) == type;
        lua_pop(L, 1);
        return ok;
    }
};

}  // namespace

TEST_F(HostContext, NewContextHoldsRuntimeEnvironmentAndGlobals) {
    JBContext* context = YUTNewContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(YUTCurrentContext(), context);
    // These are ASSERTs because the lines below dereference the pointers; an EXPECT would record
    // the failure and then crash.
    ASSERT_NE(RUDOLuaRuntime::GetActive(), nullptr);
    ASSERT_NE(YUTContext::Get(), nullptr);
    EXPECT_TRUE(YUTContext::Get()->mMainFunction.IsEmpty());
    EXPECT_NE(RUDOEnvironment::Get(), nullptr);
    EXPECT_TRUE(GlobalIs("RUDOEnvironment", LUA_TTABLE));
    EXPECT_TRUE(GlobalIs("RUDOLogMgr", LUA_TTABLE));
    EXPECT_TRUE(GlobalIs("RUDOLuaRuntime", LUA_TTABLE));
    EXPECT_TRUE(GlobalIs("loadstring", LUA_TFUNCTION));
    // Setting up a context must leave nothing on the main Lua stack. GlobalIs pops what it pushes,
    // so a depth other than 0 comes from the set-up itself.
    EXPECT_EQ(lua_gettop(RUDOLuaRuntime::GetActive()->GetMainState().GetLuaState()), 0);
    ASSERT_NE(JBGfxDeviceMgr::Get(), nullptr);
    ASSERT_NE(JBGfxDeviceMgr::GetCurrentDevice(), nullptr);
    EXPECT_STREQ(JBGfxDeviceMgr::GetCurrentDevice()->GetName(), "GL");
    // The window adapter brings its own device later.
    EXPECT_EQ(JBGfxDeviceMgr::Get()->FindDevice("GL3"), nullptr);
    YUTFreeContext(context);
    // After the free, the test uses the old pointer only as a value to compare and look up,
    // without dereferencing it.
    EXPECT_EQ(YUTCurrentContext(), nullptr);
    EXPECT_FALSE(JBContextMgr::IsLive(context));
}

TEST_F(HostContext, NewContextPublishesTheNineCoreClasses) {
    JBContext* context = YUTNewContext();
    lua_State* L = RUDOLuaRuntime::GetActive()->GetMainState().GetLuaState();
    for (const char* name : {"RUDOLuaRuntime", "RUDOEnvironment", "RUDOLogMgr", "RUDOTrace", "RUDOTestMgr"}) {
        EXPECT_TRUE(GlobalIs(name, LUA_TTABLE)) << name;
    }
    for (const char* name : {"RUDOCanary", "RUDOFoo", "RUDOSerializer", "RUDODeserializer"}) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        // This has to stop the test on failure: indexing a nil with lua_getfield raises a Lua
        // error, and outside a protected call that ends the process.
        ASSERT_EQ(lua_type(L, -1), LUA_TTABLE) << name;
        lua_getfield(L, -1, "new");
        EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION) << name << " is a factory class";
        // Two values were pushed, the class table and its "new" field, so both are popped before
        // the next name.
        lua_pop(L, 2);
    }
    EXPECT_TRUE(GlobalIs("RUDOFooMgr", LUA_TNIL)) << "created, never registered";
    // The native singleton exists although scripts see no global of that name, which tells "not
    // registered" apart from "not created".
    EXPECT_NE(RUDOFooMgr::Get(), nullptr);
    EXPECT_NE(RUDOTrace::Get(), nullptr);
    EXPECT_NE(RUDOTestMgr::Get(), nullptr);
    EXPECT_EQ(lua_gettop(L), 0);
    YUTFreeContext(context);
}

TEST_F(HostContext, ModulesPublishTheGameClassesThatExist) {
    JBContext* context = YUTNewContext();
    YUTModulesContextInitialize();
    KESPModulesContextInitialize();
    lua_State* L = RUDOLuaRuntime::GetActive()->GetMainState().GetLuaState();
    for (const char* name :
         {"RUDOManualTimer", "KESPSteppedCoroutine", "RUDOTransformListener", "RUDOTransform", "RUDOTimer"}) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        ASSERT_EQ(lua_type(L, -1), LUA_TTABLE) << name;
        lua_getfield(L, -1, "new");
        EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION) << name;
        lua_pop(L, 2);
    }
    YUTFreeContext(context);
}

TEST_F(HostContext, FreeingNullLeavesNoContextCurrentAndDeletesNothing) {
    JBContext* context = YUTNewContext();
    // Freeing null still clears the current context, but the one made above stays live. The test
    // therefore keeps its pointer and frees it explicitly afterwards.
    YUTFreeContext(nullptr);
    EXPECT_EQ(YUTCurrentContext(), nullptr);
    EXPECT_TRUE(JBContextMgr::IsLive(context));
    YUTFreeContext(context);
    EXPECT_FALSE(JBContextMgr::IsLive(context));
}

TEST_F(HostContext, ContextWithLiveScriptObjectsIsDeletedCleanly) {
    // The second round shows that the first teardown left nothing behind that stops a new context
    // from being created, scripted and freed in the same process.
    for (int round = 0; round < 2; ++round) {
        JBContext* context = YUTNewContext();
        YUTModulesContextInitialize();
        KESPModulesContextInitialize();
        // The script leaves work for teardown: a global table holding five GUIDs, two listeners
        // and an extended environment. One listener raises an error, which must not keep the
        // context from being deleted.
        const char* code =
            "keep = {}\n"
            "RUDOEnvironment.setListener(0, function() end)\n"
            "RUDOEnvironment.extend('E2')\n"
            "for i = 1, 5 do keep[i] = RUDOEnvironment.generateGUID() end\n"
            "RUDOSim.setListener(4, function() error('stop during teardown is fine') end)\n";
        ASSERT_EQ(YUTLoadFuncFromText(code, std::strlen(code), "=teardown"), 0);
        ASSERT_EQ(YUTCallMain(), 0);
        YUTSetDisplaySize(320, 200);
        YUTUpdateSim();
        YUTFreeContext(context);
        EXPECT_EQ(YUTCurrentContext(), nullptr);
    }
}

TEST_F(HostContext, WorkingDirectoryThatDoesNotFitGivesNull) {
    JBContext* context = YUTNewContext();
    // Two bytes have room for one character and its terminator, so a path of just "/" would fit.
    // The refusal relies on the test running in a directory other than the root.
    char small[2] = {'x', 0};
    EXPECT_EQ(YUTReadWorkingDirectory(small, sizeof small), nullptr);
    EXPECT_EQ(small[0], 'x') << "the buffer is left untouched";
    char big[4096];
    ASSERT_EQ(YUTReadWorkingDirectory(big, sizeof big), big);
    EXPECT_EQ(big[0], '/');
    YUTFreeContext(context);
}

TEST_F(HostContext, EnvironmentStoresFromNativeCode) {
    JBContext* context = YUTNewContext();
    RUDOEnvironment* environment = RUDOEnvironment::Get();
    SetEnvironmentValue(environment, "GraphicsAPI", "GL3");
    environment->SetValueInt("screenDpi", 144);
    // A failed assert in the script makes YUTCallMain return nonzero, which is how the script's
    // view of the native values gets back to the test.
    const char* code = "assert(RUDOEnvironment.GraphicsAPI == 'GL3' and RUDOEnvironment.screenDpi == 144)\n";
    ASSERT_EQ(YUTLoadFuncFromText(code, std::strlen(code), "=env"), 0);
    EXPECT_EQ(YUTCallMain(), 0);
    // A null value removes the entry, so the script reads nil afterwards and not an empty string.
    SetEnvironmentValue(environment, "GraphicsAPI", nullptr);
    const char* gone = "assert(RUDOEnvironment.GraphicsAPI == nil)\n";
    ASSERT_EQ(YUTLoadFuncFromText(gone, std::strlen(gone), "=env2"), 0);
    EXPECT_EQ(YUTCallMain(), 0);
    YUTFreeContext(context);
}

// File-system errors are reports like any other: they reach the log file.
TEST_F(HostContext, FileSystemErrorsReachTheLogFile) {
    // Declared before the context, so the directory outlives both the context and the log file
    // written inside it.
    jbtest::TempDir dir;
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("bad.zip"), "not a zip at all, just bytes"));
    JBContext* context = YUTNewContext();
    ASSERT_NE(RUDOLogMgr::Get(), nullptr);
    // The log manager belongs to the context, so the file can be opened only once the context
    // exists, and it must be open before the mount fails. It is closed before the bytes are read
    // back, so that buffered text is on disk.
    RUDOLogMgr::Get()->OpenFile(dir.file("log.txt").c_str());
    EXPECT_FALSE(JBFileSys::MountVirtualDirectory(dir.file("m").c_str(), dir.file("bad.zip").c_str()));
    RUDOLogMgr::Get()->CloseFile();
    YUTFreeContext(context);
    std::vector<uint8_t> log = jbtest::ReadFileBytes(dir.file("log.txt"));
    std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("ZIP ERROR: "), std::string::npos) << text;
    EXPECT_NE(text.find("no end of central directory record"), std::string::npos) << text;
}
