// The two-thread loop of the program (RunMainLoopAsync with the host's own
// hooks) for 300 steps with SDL's dummy video driver and no graphics
// device: scripts run on "Update Thread" every step and call the window
// callbacks from there, the pump runs on the main thread inside the
// hand-off, and a quit pushed after 300 steps ends both threads. Built a
// second time under ThreadSanitizer as a race test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "jb-gfx/JBGfxDeviceMgr.h"
#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOGfxResource.h"
#include "rudo-gfx/standin/RUDORenderMgr.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// A resource with nothing native, to see when its reloader runs.
class LoopResource : public RUDOGfxResource {
public:
    RUDO_LUA_FACTORY_CLASS(LoopResource)
    LoopResource() { JB_RTTI_INIT(RUDOGfxResource); }
    ~LoopResource() override { Destroy(); }
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    bool OnGPUCreate() override { return true; }
    void OnGPUBind() override {}
    void OnGPUDeleteOrDiscard(bool) override {}
    void OnGPUUnbind() override {}
    bool OnGPUUpdate() override { return true; }
};

}  // namespace

RUDO_LUA_FACE(LoopResource) {}

namespace {

class AsyncLoopAdapter : public KESPSDLAdapter {
public:
    void CreateWindow(const char* title, int width, int height) override {
        if (!mWindow) mWindow = SDL_CreateWindow(title, 0, 0, width, height, 0);
    }
    void InitRenderThread() override { renderThread = SDL_ThreadID(); }
    void Present() override { ++presented; }
    SDL_threadID renderThread = 0;
    int presented = 0;  // render thread only
};

std::atomic<int> gSteps{0};
std::atomic<int> gOffMainThread{0};
std::atomic<int> gReloadsAtEnd{-1};
SDL_threadID gMainThread = 0;

// Called by the script every step, on the thread that runs Lua.
int TestStep(lua_State* L) {
    if (SDL_ThreadID() != gMainThread) ++gOffMainThread;
    lua_getglobal(L, "reloads");
    gReloadsAtEnd = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    if (++gSteps == 300) {
        SDL_Event quit;
        SDL_zero(quit);
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return 0;
}

const char kAsyncLoopScript[] = R"(
stopped = 0
local timer = RUDOTimer.new()
timer:setMode(RUDOTimer.LOOP)
timer:setSpan(1)
timer:setListener(RUDOAction.EVENT_ACTION_POST_UPDATE, function()
    test_step()
    -- Window work asked for from the update thread.
    RUDOSim.showCursor()
    RUDOSim.setRelativeMouseMode(false)
    RUDOSim.setClipboard("step")
    clip = RUDOSim.getClipboard()
    RUDOSim.raiseWindow()
    RUDOSim.setTextInputRect(1, 2, 30, 40)
end)
timer:start()
RUDOSim.setListener(RUDOSim.EVENT_STOP, function() stopped = stopped + 1 end)
RUDORenderMgr.setAsync(true)
)";

TEST(HostAsyncLoop, ThreeHundredStepsThenQuit) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_TRUE(KESPRegisterHostEvents());
    KESPSetWindowThread();
    gMainThread = SDL_ThreadID();

    YUTInitApp();
    YUTNewContext();
    YUTModulesContextInitialize();
    // No graphics device: nothing is drawn, the loop's logic runs whole.
    JBGfxDeviceMgr::Get()->SelectDevice("none");
    KESPDeclareHostInputDevices();
    KESPInstallHostCallbacks();
    AsyncLoopAdapter adapter;
    KESPSetHostAdapter(&adapter);
    adapter.OpenWindow("async loop test", 64, 48);
    ASSERT_NE(adapter.GetWindow(), nullptr);

    lua_State* L = RUDOLuaRuntime::GetActive()->GetMainState().GetLuaState();
    lua_register(L, "test_step", TestStep);
    ASSERT_EQ(luaL_loadstring(L, kAsyncLoopScript), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    ASSERT_TRUE(YUTIsRenderAsync());

    // A described resource with a Lua reloader: the context detection at
    // the start of the loop renews it, reloader included.
    LoopResource* resource = new LoopResource;
    {
        RUDOLuaState state(L);
        resource->PushLuaUserdata(state);  // the script's: it goes with the context
        lua_setglobal(L, "loop_resource");
    }
    resource->FinishInit();
    resource->Affirm();
    ASSERT_EQ(luaL_loadstring(L, "reloads = (reloads or 0) + 1"), 0);
    {
        RUDOLuaState state(L);
        resource->mReloader.SetRef(resource, state, -1);
    }
    lua_pop(L, 1);

    RunMainLoopAsync();

    EXPECT_GE(gSteps.load(), 300);
    EXPECT_LE(gSteps.load(), 302);  // the quit is pumped at the next hand-off
    EXPECT_EQ(gOffMainThread.load(), gSteps.load());
    EXPECT_EQ(adapter.renderThread, gMainThread);
    EXPECT_GT(adapter.presented, 0);
    // The render loop freed the context before the update thread was joined.
    EXPECT_EQ(YUTCurrentContext(), nullptr);
    EXPECT_EQ(gReloadsAtEnd, 1);
    KESPSetHostAdapter(nullptr);
    SDL_DestroyWindow(adapter.GetWindow());
}

}  // namespace
