// Input set-up and input records through the host interface; the queue's
// bytes are decoded by Python's struct.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rudo-modules/KESPModules.h"
#include "rudo-host/YUTHost.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "testing/JBTestSupport.h"

namespace {

// Feeds keyboard, pointer, button, wheel and touch events through the host functions and checks
// what is queued and what scripts receive. Set-up builds one device whose sensors sit in fixed
// slots, and the enqueue calls address them by device and sensor number. Events first become byte
// records in the RUDOInputMgr queue, which Decode reads back without consuming them. Update then
// turns the records into calls of the script callbacks. The context must exist before the input is
// configured, and the slots must be reserved before they are filled.
class HostInput : public ::testing::Test {
protected:
    // Nine sensor slots are reserved, numbered 0 to 8, so touch takes the last one and slot 9 is
    // outside. Slots 1, 4, 5 and 7 stay empty, and the refusal test relies on slot 4 having no
    // sensor.
    void SetUp() override {
        YUTInitApp();
        context = YUTNewContext();
        YUTModulesContextInitialize();
        KESPModulesContextInitialize();
        YUTSetInputConfigurationName("SDL");
        YUTReserveInputDevices(9);
        YUTSetInputDevice(0, "device");
        YUTReserveInputDeviceSensors(0, 9);
        YUTSetInputDeviceKeyboard(0, 0, "keyboard");
        YUTSetInputDevicePointer(0, 2, "pointer");
        YUTSetInputDeviceButton(0, 3, "mouseLeft");
        YUTSetInputDeviceWheel(0, 6, "mouseWheel");
        YUTSetInputDeviceTouch(0, 8, "touch");
    }
    // GoogleTest runs this even when an ASSERT ended the test body early, so the next test starts
    // without a leftover context.
    void TearDown() override { YUTFreeContext(context); }

    // Returns false both when the text does not compile and when it raises an error, so a script
    // assert becomes a C++ expectation. Each call loads a new main function; values shared between
    // calls must be Lua globals, such as "seen".
    bool Lua(const char* code) {
        if (YUTLoadFuncFromText(code, std::strlen(code), "=input") != 0) return false;
        return YUTCallMain() == 0;
    }
    // The queue decoded record by record by the Python oracle.
    std::string Decode() {
        RUDOInputMgr* input = RUDOInputMgr::Get();
        std::vector<uint8_t> q(input->GetLength());
        // The read position is saved, moved to the start for the copy and put back, so that
        // decoding does not use up records that a later Update should handle.
        uint64_t cursor = input->GetCursor();
        input->SetCursor(0);
        if (!q.empty()) input->ReadBytes(q.data(), q.size());
        input->SetCursor(cursor);
        std::string hex;
        // Two hex digits and the terminator. Raw record bytes contain zeros, which cannot travel
        // in a command-line argument, so the value 10 is sent as "0a".
        char b[3];
        for (uint8_t v : q) {
            std::snprintf(b, sizeof b, "%02x", v);
            hex += b;
        }
        std::string out;
        // The "<" formats are little-endian without padding, so the header takes 1 + 1 + 8 = 10
        // bytes: device, sensor and time. A key record adds 4 + 4 + 1 bytes and is 19 long; a
        // button record adds one byte and is 11 long. Records carry no length, so a wrong size
        // shifts everything after it. An unknown device and sensor pair, a negative time or
        // truncated data raises an exception, and the test then sees "<decode failed>".
        int rc = jbtest::RunPythonCode(
            "import struct, sys\n"
            "d = bytes.fromhex(sys.argv[1]); i = 0\n"
            "kinds = {(0, 0): 'key', (0, 2): 'pointer', (0, 3): 'button', (0, 6): 'wheel', (0, 8): 'touch'}\n"
            "while i < len(d):\n"
            "    dev, sen, t = struct.unpack_from('<BBd', d, i); i += 10\n"
            "    assert t >= 0\n"
            "    k = kinds[(dev, sen)]\n"
            "    if k == 'button':\n"
            "        print('button', d[i]); i += 1\n"
            "    elif k == 'key':\n"
            "        sub, = struct.unpack_from('<I', d, i)\n"
            "        if sub == 0:\n"
            "            _, key, down = struct.unpack_from('<IIB', d, i); i += 9; print('key', key, down)\n"
            "        elif sub == 1:\n"
            "            _, cp = struct.unpack_from('<II', d, i); i += 8; print('char', hex(cp))\n"
            "        else:\n"
            "            _, s, l, n = struct.unpack_from('<IIII', d, i); i += 16\n"
            "            print('edit', s, l, d[i:i + n].decode()); i += n\n"
            "    elif k == 'pointer':\n"
            "        x, y = struct.unpack_from('<ff', d, i); i += 8; print('pointer', x, y)\n"
            "    elif k == 'wheel':\n"
            "        v, = struct.unpack_from('<f', d, i); i += 4; print('wheel', v)\n"
            "    else:\n"
            "        kind, tid, x, y, tt = struct.unpack_from('<IIfff', d, i); i += 20; print('touch', kind, tid, x, "
            "y)\n",
            {hex}, &out);
        return rc == 0 ? out : "<decode failed>";
    }

    JBContext* context = nullptr;
};

}  // namespace

TEST_F(HostInput, DevicesAndSensorsArePublished) {
    EXPECT_TRUE(
        Lua("assert(RUDOInputMgr.configuration == 'SDL')\n"
            "local d = RUDOInputMgr.device\n"
            "assert(d:getClassName() == 'RUDOInputDevice')\n"
            "assert(d.keyboard and d.pointer and d.mouseLeft and d.mouseWheel and d.touch)\n"
            "assert(d.mouseMiddle == nil)\n"));
    // Objects only the engine creates.
    EXPECT_TRUE(Lua(
        "assert(RUDOInputDevice.new() == nil and RUDOKeyboardSensor.new() == nil and RUDOButtonSensor.new() == nil)"));
}

TEST_F(HostInput, RecordsHaveTheirHeaderAndPayload) {
    JBTEST_REQUIRE_PYTHON("struct");
    // The device and sensor numbers select the slot filled in set-up; the type of the sensor there
    // must match the kind of event.
    EXPECT_TRUE(YUTEnqueueButtonEvent(0, 3, true));
    YUTEnqueueKeyboardKeyEvent(0, 0, 65, true);
    YUTEnqueueKeyboardKeyEvent(0, 0, 512, true);  // dropped
    // Text becomes one record per code point, not per byte: C3 A9 gives 0xe9 and F0 9F 98 80 gives
    // 0x1f600. The newline produces no record.
    YUTEnqueueKeyboardTextEvent(0, 0, "a\n\xc3\xa9\xf0\x9f\x98\x80");
    // The last argument is the byte length of the text, 5 for "hello". The decoder uses it to find
    // where the next record starts.
    EXPECT_TRUE(YUTEnqueueKeyboardEditEvent(0, 0, "hello", 1, 2, 5));
    // Values such as 1.5, -2.25 and 0.5 are exact in a 32-bit float, so Python prints them back
    // unchanged and the text comparison holds.
    EXPECT_TRUE(YUTEnqueuePointerEvent(0, 2, 1.5f, -2.25f));
    EXPECT_TRUE(YUTEnqueueTouchEvent(0, 8, 7, false, 3.0f, 4.0f));
    YUTEnqueueWheelEvent(0, 6, 0.5f);
    EXPECT_EQ(Decode(),
              "button 1\nkey 65 1\nchar 0x61\nchar 0xe9\nchar 0x1f600\nedit 1 2 hello\npointer 1.5 -2.25\n"
              "touch 2 7 3.0 4.0\nwheel 0.5\n");
}

TEST_F(HostInput, RecordsForMissingOrMismatchedSensorsAreRefused) {
    // The length is taken first because returning false is not enough: a refused event must not
    // leave a partial record in the queue either.
    uint64_t before = RUDOInputMgr::Get()->GetLength();
    EXPECT_FALSE(YUTEnqueueButtonEvent(0, 2, true)) << "sensor 2 is a pointer";
    EXPECT_FALSE(YUTEnqueueButtonEvent(0, 4, true)) << "no sensor in slot 4";
    EXPECT_FALSE(YUTEnqueueButtonEvent(5, 3, true)) << "no device 5";
    EXPECT_FALSE(YUTEnqueuePointerEvent(200, 0, 0, 0)) << "no such device slot";
    // This button event is valid otherwise, so suspension alone is the reason for its refusal.
    RUDOInputMgr::Get()->SetSuspended(true);
    EXPECT_FALSE(YUTEnqueueButtonEvent(0, 3, true));
    RUDOInputMgr::Get()->SetSuspended(false);
    YUTSetInputDeviceButton(0, 9, "outside");  // beyond the reserved slots: nothing
    EXPECT_EQ(RUDOInputMgr::Get()->GetLength(), before);
    EXPECT_TRUE(Lua("assert(RUDOInputMgr.device.outside == nil)"));
}

TEST_F(HostInput, ReplacingADeviceReleasesTheOldOne) {
    // The count falls by the old device and its five sensors, 6 in all, and rises by the new
    // device and one sensor, 2 in all, hence live - 4. The button is set twice in the same slot,
    // so the first of the two must be released as well.
    uint64_t live = RUDOLuaRuntime::GetActive()->GetLiveObjectCount();
    YUTSetInputDevice(0, "device");
    YUTReserveInputDeviceSensors(0, 2);
    YUTSetInputDeviceButton(0, 1, "b");
    YUTSetInputDeviceButton(0, 1, "b");
    // In Lua, an object with a finalizer survives the cycle that finalizes it, so a single
    // collection is not enough to be rid of it.
    ASSERT_TRUE(Lua("collectgarbage() collectgarbage()"));
    RUDOLuaRuntime::GetActive()->ForceGarbageCollection(4);
    // The old device and its five sensors are gone; the new device holds one sensor.
    EXPECT_EQ(RUDOLuaRuntime::GetActive()->GetLiveObjectCount(), live - 4);
    // The device is held through a userdata key in the manager's metatable. A second such key
    // would keep the replaced device alive however often the collector runs.
    EXPECT_TRUE(Lua(
        "local n = 0 for k in pairs(getmetatable(RUDOInputMgr)) do if type(k) == 'userdata' then n = n + 1 end end\n"
        "assert(n == 1, 'the manager holds only its current device, found ' .. n)"));
}

TEST_F(HostInput, RecordsReachTheScriptsCallbacksAtTheUpdate) {
    ASSERT_TRUE(
        Lua("seen = {}\n"
            "local d = RUDOInputMgr.device\n"
            "d.keyboard:setKeyCallback(function(k, down) seen[#seen + 1] = 'key ' .. k .. ' ' .. tostring(down) end)\n"
            "d.keyboard:setCharCallback(function(c) seen[#seen + 1] = 'char ' .. c end)\n"
            "d.mouseLeft:setCallback(function(down) seen[#seen + 1] = 'left ' .. tostring(down) end)\n"
            "d.mouseWheel:setCallback(function(v) seen[#seen + 1] = 'wheel ' .. v end)"));
    YUTEnqueueKeyboardKeyEvent(0, 0, 41, true);
    YUTEnqueueKeyboardKeyEvent(0, 0, -1, true);  // no such key: nothing
    YUTEnqueueKeyboardTextEvent(0, 0, "q");
    YUTEnqueueButtonEvent(0, 3, true);
    YUTEnqueueWheelEvent(0, 6, -2);
    // Enqueueing only stores records; no callback may run until Update.
    EXPECT_TRUE(Lua("assert(#seen == 0, 'nothing before the update')"));
    // The divisor is 60.0 because the integer division 1 / 60 would give a step of 0.
    RUDOInputMgr::Get()->Update(1 / 60.0);
    // The callbacks fire in the order of the enqueue calls, and the rejected key -1 leaves no
    // entry. The sensors' own state must agree with the callbacks once Update has returned.
    EXPECT_TRUE(
        Lua("local s = table.concat(seen, ', ')\n"
            "assert(s == 'key 41 true, char q, left true, wheel -2', s)\n"
            "local d = RUDOInputMgr.device\n"
            "assert(d.keyboard:keyDown(41) and d.mouseLeft:isDown() and d.mouseWheel:getDelta() == -2)"));
}
