// Input recordings played back over any bytes: the desktop's device 0 and a
// device of the other sensors (compass, location, motion, stick) built as
// the host and tests build them, every sensor with a script callback, and
// the recording drained through a few updates.
#include "rudo-data/RUDOStreams.h"
#include "rudo-input/RUDOButtonSensor.h"
#include "rudo-input/RUDOCompassSensor.h"
#include "rudo-input/RUDOInputLuaClasses.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOJoystickSensor.h"
#include "rudo-input/RUDOKeyboardSensor.h"
#include "rudo-input/RUDOLocationSensor.h"
#include "rudo-input/RUDOMotionSensor.h"
#include "rudo-input/RUDOPointerSensor.h"
#include "rudo-input/RUDOTouchSensor.h"
#include "rudo-input/RUDOWheelSensor.h"
#include "testing/JBFuzzLua.h"

namespace {

// The lambda given to SetClock reads this variable, so the manager's time moves only when the
// fuzzer adds to it. It is not set back between inputs: four updates of 0.5 advance it by 2
// seconds per input.
double gPlaybackNow = 1000.0;
RUDOInputMgr* gInput = nullptr;

}  // namespace

// Builds the manager, devices and callbacks once per process. Inputs share them, so sensor state
// left by one recording is still there when the next one plays.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lua_State* L = JBFuzzLua::Open();
    gInput = RUDOInputMgr::Affirm();
    gInput->SetClock([] { return gPlaybackNow; });
    RUDOInputRegisterLuaClasses();
    gInput->SetConfigurationName("SDL");
    // Nine device slots are reserved but just 0 and 1 are filled, so a record's device byte can
    // also name an empty slot or one past the reserved range.
    gInput->ReserveDevices(9);
    gInput->SetDevice(0, "device");
    gInput->ReserveSensors(0, 9);
    gInput->SetSensor<RUDOKeyboardSensor>(0, 0, "keyboard");
    gInput->SetSensor<RUDOPointerSensor>(0, 1, "pointerRelative");
    gInput->SetSensor<RUDOPointerSensor>(0, 2, "pointer");
    gInput->SetSensor<RUDOButtonSensor>(0, 3, "mouseLeft");
    gInput->SetSensor<RUDOButtonSensor>(0, 4, "mouseMiddle");
    gInput->SetSensor<RUDOButtonSensor>(0, 5, "mouseRight");
    gInput->SetSensor<RUDOWheelSensor>(0, 6, "mouseWheel");
    // Slot 7 stays empty between the wheel and touch, which lets a record name a sensor slot
    // without a sensor.
    gInput->SetSensor<RUDOTouchSensor>(0, 8, "touch");
    gInput->SetDevice(1, "sensors");
    gInput->ReserveSensors(1, 4);
    gInput->SetSensor<RUDOCompassSensor>(1, 0, "compass");
    gInput->SetSensor<RUDOLocationSensor>(1, 1, "location");
    gInput->SetSensor<RUDOMotionSensor>(1, 2, "motion");
    gInput->SetSensor<RUDOJoystickSensor>(1, 3, "stick");
    // The callback counts its arguments and logs nothing, so long runs gather no text.
    const char* callbacks = R"(
local n = 0
local function note(...) n = n + select("#", ...) end
RUDOInputMgr.setEventCallback(note)
local d, s = RUDOInputMgr.device, RUDOInputMgr.sensors
d.keyboard:setKeyCallback(note) d.keyboard:setCharCallback(note) d.keyboard:setEditCallback(note)
d.mouseLeft:setCallback(note) d.mouseWheel:setCallback(note) d.pointer:setCallback(note)
d.pointerRelative:setCallback(note) d.touch:setCallback(note)
s.compass:setCallback(note) s.location:setCallback(note) s.motion:setCallback(note) s.stick:setCallback(note)
)";
    // A broken script ends the process at startup; otherwise the inputs would run without
    // callbacks.
    if (luaL_loadstring(L, callbacks) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        fprintf(stderr, "callbacks: %s\n", lua_tostring(L, -1));
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RUDOMemStream* recording = new RUDOMemStream;
    if (size) recording->WriteBytes(data, size);
    // Writing leaves the cursor at the end, so it goes back to 0 for playback to read from the
    // first byte.
    recording->SetCursor(0);
    gInput->SetRecorder(recording);
    gInput->SetPlayback(true);
    for (int i = 0; i < 4; ++i) {
        gPlaybackNow += 0.5;
        gInput->Update(0.5);
    }
    // Playback ends and the manager lets go of this input's stream before the next input brings
    // its own.
    gInput->SetPlayback(false);
    gInput->SetRecorder(nullptr);
    JBFuzzLua::Collect();
    return 0;
}
