// The event pump with SDL's dummy video driver: events pushed with
// SDL_PushEvent reach the sensors and their Lua callbacks once the input
// manager drains its queue (as the simulation step does); focus and quit
// reach the simulation's listeners; the host's user events change the
// window; a recording of pumped events decodes with a Python struct reader
// written from the record layout, and plays back to the same callbacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-host/YUTHost.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-sim/RUDOSim.h"
#include "testing/JBTestSupport.h"

namespace {

// A window without a graphics API; its drawable can be made larger than it.
class EventsAdapter : public KESPSDLAdapter {
public:
    void CreateWindow(const char* title, int width, int height) override {
        if (mWindow) {
            SDL_SetWindowSize(mWindow, width, height);
            return;
        }
        mWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    }
    void GetDrawableSize(int* width, int* height) override {
        GetWindowSize(width, height);
        *width *= drawableScale;
        *height *= drawableScale;
    }
    void Close() {
        if (mWindow) SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
    int drawableScale = 1;
};

class HostEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The host's numbers are the first ones SDL hands out.
        registered = KESPRegisterHostEvents();
        KESPSetWindowThread();
    }

    void SetUp() override {
        ASSERT_TRUE(registered);
        YUTInitApp();
        context = YUTNewContext();
        YUTModulesContextInitialize();
        KESPModulesContextInitialize();
        KESPDeclareHostInputDevices();
        KESPInstallHostCallbacks();
        KESPSetHostAdapter(&adapter);
        L = RUDOLuaRuntime::GetActive()->GetMainState().GetLuaState();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_EQ(
            Run("log = {}\n"
                "function note(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) "
                "end log[#log + 1] = table.concat(t, ',') end\n"
                "d = RUDOInputMgr.device\n"
                "d.keyboard:setKeyCallback(function(k, down) note('key', k, down) end)\n"
                "d.keyboard:setCharCallback(function(c) note('char', c) end)\n"
                "d.keyboard:setEditCallback(function(t, s, l) note('edit', #t, t, s, l) end)\n"
                "d.mouseLeft:setCallback(function(down) note('left', down) end)\n"
                "d.mouseMiddle:setCallback(function(down) note('middle', down) end)\n"
                "d.mouseRight:setCallback(function(down) note('right', down) end)\n"
                "d.mouseWheel:setCallback(function(v) note('wheel', v) end)\n"
                "RUDOSim.setListener(RUDOSim.EVENT_FOCUS_LOST, function() note('focus lost') end)\n"
                "RUDOSim.setListener(RUDOSim.EVENT_FOCUS_GET, function() note('focus get') end)\n"
                "RUDOSim.setListener(RUDOSim.EVENT_STOP, function() note('stop') end)\n"),
            0);
        Settle();
    }

    // On a real display windows send events of their own (focus, exposure):
    // they are pumped away before a test pushes its own.
    void Settle() {
        SDL_Delay(20);
        PumpAndDrain();
    }

    void TearDown() override {
        KESPSetHostAdapter(nullptr);
        adapter.Close();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        YUTFreeContext(context);
    }

    int Run(const char* code) {
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return -1;
        }
        return 0;
    }
    std::string TakeLog() {
        luaL_loadstring(L, "local s = table.concat(log, '\\n') log = {} return s");
        lua_pcall(L, 0, 1, 0);
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }
    // The pump, then the drain of the next simulation step.
    std::string PumpAndDrain() {
        PumpHostEvents();
        RUDOInputMgr::Get()->Update(1.0 / 60.0);
        return TakeLog();
    }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    static SDL_Event Key(Uint32 type, SDL_Scancode code, Uint8 repeat) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event Button(Uint32 type, Uint8 button) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.button.button = button;
        return e;
    }
    static SDL_Event Wheel(Uint32 which, Sint32 y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = which;
        e.wheel.x = 7;
        e.wheel.y = y;
        return e;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    static SDL_Event Text(Uint32 type, const char* text) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        if (type == SDL_TEXTINPUT) {
            std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        } else {
            std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
            e.edit.start = 1;
            e.edit.length = 2;
        }
        return e;
    }

    static bool registered;
    JBContext* context = nullptr;
    lua_State* L = nullptr;
    EventsAdapter adapter;
};
bool HostEvents::registered = false;

TEST_F(HostEvents, KeysIgnoreRepeatsAndCarryScancodes) {
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A, 0));
    for (int i = 0; i < 3; ++i) Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A, 1));
    Push(Key(SDL_KEYUP, SDL_SCANCODE_A, 0));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_F1, 0));
    EXPECT_EQ(PumpAndDrain(), "key,4,true\nkey,4,false\nkey,58,true");
}

TEST_F(HostEvents, MouseButtonsAndWheelReachTheirSensors) {
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1));  // no sensor
    Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    Push(Wheel(SDL_TOUCH_MOUSEID, 5));  // a touch pad's wheel: nothing
    Push(Wheel(0, -2));
    EXPECT_EQ(PumpAndDrain(), "left,true\nmiddle,true\nright,true\nleft,false\nwheel,-2");
}

TEST_F(HostEvents, TextAndCompositionBecomeKeyboardRecords) {
    Push(Text(SDL_TEXTINPUT, "a\xc3\xa9\xe2\x82\xac"));  // a, e acute, euro sign
    Push(Text(SDL_TEXTEDITING, "\xe3\x81\x8b"));
    std::string log = PumpAndDrain();
    EXPECT_EQ(log, "char,a\nchar,\xc3\xa9\nchar,\xe2\x82\xac\nedit,3,\xe3\x81\x8b,1,2") << log;
}

TEST_F(HostEvents, FocusAndQuitReachTheSimulation) {
    KESPHostRelativeMouse(true);
    PumpAndDrain();
    ASSERT_TRUE(KESPGetRelativeMouseFlag());
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    // Focus goes at once; the empty composition record waits for the drain.
    PumpHostEvents();
    EXPECT_EQ(TakeLog(), "focus lost");
    RUDOInputMgr::Get()->Update(1.0 / 60.0);
    EXPECT_EQ(TakeLog(), "edit,0,,0,0");
    // The script's wish for relative mode survives the focus change.
    EXPECT_TRUE(KESPGetRelativeMouseFlag());
    Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(PumpAndDrain(), "focus get");
    KESPHostRelativeMouse(false);
    PumpAndDrain();
    EXPECT_FALSE(KESPGetRelativeMouseFlag());

    ASSERT_TRUE(YUTIsSimRunning());
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_EQ(PumpAndDrain(), "stop");
    EXPECT_FALSE(YUTIsSimRunning());
}

TEST_F(HostEvents, OpenWindowWorksInDrawablePixels) {
    adapter.drawableScale = 2;
    // No window yet: it is made at once. The scale is still 1.
    ASSERT_EQ(Run("RUDOSim.openWindow('events test', 640, 360)"), 0);
    ASSERT_NE(adapter.GetWindow(), nullptr);
    EXPECT_FLOAT_EQ(KESPGetPixelScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(KESPGetPixelScaleY(), 2.0f);
    // With a window the request waits for the pump, and 1280 x 720
    // drawable pixels are 640 x 360 window units.
    ASSERT_EQ(Run("RUDOSim.openWindow('events test', 1280, 720)"), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(adapter.GetWindow(), &w, &h);
    EXPECT_EQ(w, 640);
    PumpAndDrain();
    SDL_GetWindowSize(adapter.GetWindow(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    ASSERT_EQ(Run("RUDOSim.openWindow('events test', 400, 200)"), 0);
    PumpAndDrain();
    SDL_GetWindowSize(adapter.GetWindow(), &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
}

TEST_F(HostEvents, ClipboardIsBoundedAndSafeFromAnotherThread) {
    std::string big(10000, 'x');
    big[8190] = 'y';
    KESPHostWriteClipboard(big.c_str());
    // The simulation reads through an 8192-byte buffer.
    ASSERT_EQ(Run("clip = RUDOSim.getClipboard()"), 0);
    luaL_loadstring(L, "return #clip .. ' ' .. clip:sub(-1)");
    lua_pcall(L, 0, 1, 0);
    EXPECT_STREQ(lua_tostring(L, -1), "8191 y");
    lua_pop(L, 1);

    // From another thread: the write is carried out by the next pump, and
    // a read sees the new text at once.
    std::string seen;
    std::thread other([&] {
        KESPHostWriteClipboard("from the update thread");
        char buffer[64];
        KESPHostReadClipboard(buffer, sizeof buffer);
        seen = buffer;
    });
    other.join();
    EXPECT_EQ(seen, "from the update thread");
    PumpHostEvents();
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "from the update thread");
    SDL_free(text);
}

TEST_F(HostEvents, RecordingOfPumpedEventsDecodesAndPlaysBack) {
    JBTEST_REQUIRE_PYTHON("struct");
    RUDOMemStream* recording = new RUDOMemStream;
    RUDOInputMgr* input = RUDOInputMgr::Get();
    ASSERT_TRUE(adapter.OpenWindow("events test", 200, 100));
    Settle();
    input->SetRecorder(recording);
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_B, 0));
    Push(Text(SDL_TEXTINPUT, "b"));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    Push(Wheel(0, 3));
    SDL_Event finger;
    SDL_zero(finger);
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 0x100000007LL;  // the low 32 bits are the id
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    Push(finger);
    finger.type = SDL_FINGERUP;
    Push(finger);
    std::string live = PumpAndDrain();
    EXPECT_EQ(live, "key,5,true\nchar,b\nright,true\nwheel,3");

    std::vector<uint8_t> bytes(recording->GetLength());
    recording->SetCursor(0);
    recording->ReadBytes(bytes.data(), bytes.size());
    std::string hex;
    for (uint8_t b : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    std::string out;
    ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-input/tests/input_records.py", {hex}, &out), 0);
    // Without the time column: device, sensor and payload.
    std::string fields;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        size_t first = line.find(' '), second = line.find(' ', first + 1), third = line.find(' ', second + 1);
        fields += line.substr(0, second) + line.substr(third) + "\n";
        at = end + 1;
    }
    EXPECT_EQ(fields,
              "0 0 key 5 1\n"
              "0 0 char 98\n"
              "0 5 button 1\n"
              "0 6 wheel 3.0\n"
              "0 8 touch 0 7 100.0 25.0\n"
              "0 8 touch 2 7 100.0 25.0\n")
        << out;

    // Played back, the recording gives the callbacks again, in order.
    input->SetRecorder(nullptr);
    KESPDeclareHostInputDevices();
    ASSERT_EQ(Run("d = RUDOInputMgr.device\n"
                  "d.keyboard:setKeyCallback(function(k, down) note('key', k, down) end)\n"
                  "d.keyboard:setCharCallback(function(c) note('char', c) end)\n"
                  "d.mouseRight:setCallback(function(down) note('right', down) end)\n"
                  "d.mouseWheel:setCallback(function(v) note('wheel', v) end)\n"),
              0);
    RUDOMemStream* playback = new RUDOMemStream;
    playback->WriteBytes(bytes.data(), bytes.size());
    playback->SetCursor(0);
    input->SetRecorder(playback);
    input->SetPlayback(true);
    TakeLog();
    input->Update(1.0 / 60.0);
    EXPECT_EQ(TakeLog(), live);
}

}  // namespace
