// The two-thread loop of the program (RunMainLoopAsync with the host's own
// hooks) for 300 steps with SDL's dummy video driver and no graphics
// device: scripts run on "Update Thread" every step and call the window
// callbacks from there, the pump runs on the main thread inside the
// hand-off, and a quit pushed after 300 steps ends both threads. Every step
// also pushes window input (keys, text, mouse buttons, wheel), which the
// pump writes into the input queue and the next step drains into the
// sensors' callbacks: a pump outside the hand-off races with the step at
// every step. Built a second time under ThreadSanitizer as a race test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <tuple>

#include "jb-gfx/JBGfxDeviceMgr.h"
#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/resources/RUDOGfxResource.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOSim.h"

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
// Input pushed by the steps, and what the sensors' callbacks saw.
int gKeysPushed = 0, gButtonsPushed = 0, gWheelsPushed = 0, gTextsPushed = 0;  // update thread
std::atomic<int> gKeysSeen{0}, gButtonsSeen{0}, gWheelsSeen{0}, gTextsSeen{0};

void PushWindowInput(int step) {
    SDL_Event event;
    for (bool down : {true, false}) {
        SDL_zero(event);
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + step % 26);
        if (SDL_PushEvent(&event) == 1) ++gKeysPushed;
        SDL_zero(event);
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        if (SDL_PushEvent(&event) == 1) ++gButtonsPushed;
    }
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    if (SDL_PushEvent(&event) == 1) ++gWheelsPushed;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    event.text.text[0] = static_cast<char>('a' + step % 26);
    if (SDL_PushEvent(&event) == 1) ++gTextsPushed;
}

// Called by the sensors' callbacks: 1 key, 2 button, 3 wheel, 4 text.
int TestInputSeen(lua_State* L) {
    switch (static_cast<int>(lua_tonumber(L, 1))) {
        case 1: ++gKeysSeen; break;
        case 2: ++gButtonsSeen; break;
        case 3: ++gWheelsSeen; break;
        case 4: ++gTextsSeen; break;
        default: break;
    }
    return 0;
}

// Called by the script every step, on the thread that runs Lua.
int TestStep(lua_State* L) {
    if (SDL_ThreadID() != gMainThread) ++gOffMainThread;
    if (gSteps.load() < 300) PushWindowInput(gSteps.load());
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
local device = RUDOInputMgr.device
device.keyboard:setKeyCallback(function() test_input_seen(1) end)
device.keyboard:setCharCallback(function() test_input_seen(4) end)
device.mouseLeft:setCallback(function() test_input_seen(2) end)
device.mouseWheel:setCallback(function() test_input_seen(3) end)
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
    KESPModulesContextInitialize();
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
    lua_register(L, "test_input_seen", TestInputSeen);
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
    // The quit is pumped at the next hand-off. The update before it may catch
    // up on a late frame with as many steps as the long-delay threshold lets
    // it (a loaded machine ran 307), never more.
    EXPECT_LE(gSteps.load(), 302 + static_cast<int>(RUDOSim::DEFAULT_LONG_DELAY_THRESHOLD));
    EXPECT_EQ(gOffMainThread.load(), gSteps.load());
    EXPECT_EQ(adapter.renderThread, gMainThread);
    // Every push reached its sensor but those of the last steps, whose
    // records the quit left in the queue.
    EXPECT_GT(gKeysPushed, 500);
    for (auto [seen, pushed, perStep] : {std::tuple{gKeysSeen.load(), gKeysPushed, 2},
                                         std::tuple{gButtonsSeen.load(), gButtonsPushed, 2},
                                         std::tuple{gWheelsSeen.load(), gWheelsPushed, 1},
                                         std::tuple{gTextsSeen.load(), gTextsPushed, 1}}) {
        EXPECT_LE(seen, pushed);
        EXPECT_GE(seen, pushed - 4 * perStep);
    }
    EXPECT_GT(adapter.presented, 0);
    // The loop freed the context once the update thread was joined.
    EXPECT_EQ(YUTCurrentContext(), nullptr);
    EXPECT_EQ(gReloadsAtEnd, 1);
    KESPSetHostAdapter(nullptr);
    SDL_DestroyWindow(adapter.GetWindow());
}

}  // namespace
