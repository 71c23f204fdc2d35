// The joystick manager over SDL's virtual joysticks: device ids from the
// pool, hot-plug callbacks, the device's sensors, and the records polled
// state becomes.
#include "JoystickTestFixture.h"

#include "rudo-input/RUDOKeyboardSensor.h"
#include "rudo-input/RUDOWheelSensor.h"

// Follows two pads through the id pool. They take ids 1 and 2 in plug order, id 1 returns to the
// pool when pad A goes, and pad C then receives it while pad B keeps id 2. Plug takes the counts
// as axes, buttons, hats.
TEST_F(JoystickTest, PadsTakeIdsFromThePoolAndGiveThemBack) {
    const SDL_JoystickID a = Plug("pad A", 2, 4, 0);
    Plug("pad B", 2, 4, 0);
    manager->Update();
    EXPECT_EQ(TakeLog(), "add,pad A,true\nadd,pad B,true");
    ASSERT_NE(input->GetDevice(1), nullptr);
    ASSERT_NE(input->GetDevice(2), nullptr);
    EXPECT_EQ(input->GetDevice(1)->mName, "pad A");
    EXPECT_EQ(input->GetDevice(2)->mName, "pad B");
    EXPECT_EQ(Eval("return RUDOJoystickManagerSDL.getJoystickCount()"), "2");
    EXPECT_EQ(Eval("return RUDOInputMgr['pad B'] == pads['pad B']:getInputDevice()"), "true");

    manager->Update();
    EXPECT_EQ(TakeLog(), "") << "a pad already known is not added again";

    // SDL's device list changes here, but the callback is expected only from the Update that
    // follows, so the log is read after it.
    Unplug(a);
    manager->Update();
    EXPECT_EQ(TakeLog(), "remove,pad A,true") << "the callback sees the instance before it is emptied";
    EXPECT_EQ(manager->GetInstance(a), nullptr);
    // select('#') counts returned values, so the leading 0 means getInputDevice returns nothing at
    // all, not a nil. The name and the axis count of 2 still come from the detached instance,
    // although GetInstance no longer finds it by its SDL id.
    EXPECT_EQ(Eval("local p = pads['pad A'] return select('#', p:getInputDevice()) .. ' ' .. p:getName() .. ' ' .. "
                   "p:getAxeCount()"),
              "0 pad A 2")
        << "an unplugged pad stays valid for the scripts that hold it";

    Plug("pad C", 1, 1, 0);
    manager->Update();
    EXPECT_EQ(TakeLog(), "add,pad C,true");
    EXPECT_EQ(input->GetDevice(1)->mName, "pad C") << "the id released last is handed out first";
    EXPECT_EQ(input->GetDevice(2)->mName, "pad B");
    EXPECT_EQ(Eval("return RUDOJoystickManagerSDL.getJoystickCount()"), "2");
}

TEST_F(JoystickTest, ANinthPadWaitsForAFreeId) {
    std::vector<SDL_JoystickID> ids;
    // Nine pads against eight ids: p0 to p7 take ids 1 to 8, so ids[i] belongs to the device with
    // id i + 1, and p8 is left over.
    for (int i = 0; i < 9; ++i) ids.push_back(Plug(("p" + std::to_string(i)).c_str(), 0, 1, 0));
    testing::internal::CaptureStdout();
    // Two scans give two identical lines: the waiting pad is tried again at each Update, and one
    // failed attempt prints one line.
    manager->Update();
    manager->Update();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              " no more input device id in joystick manager pool\n"
              " no more input device id in joystick manager pool\n");
    EXPECT_EQ(TakeLog(),
              "add,p0,true\nadd,p1,true\nadd,p2,true\nadd,p3,true\nadd,p4,true\nadd,p5,true\n"
              "add,p6,true\nadd,p7,true");
    // A device callback that fails is logged and the scan goes on.
    ASSERT_EQ(Run("RUDOJoystickManagerSDL.setJoystickDeviceCallback(function(what, j)\n"
                  "  if what == 'remove' then error('boom') end note(what, j:getName()) end)"),
              0);
    // The replacement callback raises an error on 'remove' and passes only two values to note,
    // which is why the entry for p8 has no third field. Capturing starts before the scan so that
    // the error text lands in the log string.
    BeginCapture();
    Unplug(ids[3]);
    manager->Update();
    std::string log = EndCapture();
    EXPECT_NE(log.find("boom"), std::string::npos) << log;
    EXPECT_EQ(TakeLog(), "add,p8") << "the freed id goes to the waiting pad in the same scan";
    // ids[3] is p3, the holder of id 4, so that is the id p8 inherits.
    EXPECT_EQ(input->GetDevice(4)->mName, "p8");

    ASSERT_EQ(Run("RUDOJoystickManagerSDL.setJoystickDeviceCallback(nil)"), 0);
    // With the callback cleared the removal must still do its work. All eight ids were in use
    // again once p8 had replaced p3, and no pad is waiting now, so dropping p4 leaves exactly one
    // id in the pool.
    Unplug(ids[4]);
    manager->Update();
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(manager->GetPoolSize(), 1u);
}

TEST_F(JoystickTest, SensorLayoutOfAPadWithTwoHatsAndFourAxes) {
    Plug("pad", 4, 3, 2);
    manager->Update();
    RUDOInputDevice* device = input->GetDevice(1);
    ASSERT_NE(device, nullptr);
    // One sensor for all buttons, one per hat, one per axis and one for force feedback: 1 + 2 + 4
    // + 1 = 8. The order in the table below is part of the check, since sensors are fetched by
    // index.
    ASSERT_EQ(device->GetSensorCount(), 8u);
    const char* expected[][2] = {{"buttons", "RUDOKeyboardSensor"}, {"h0", "RUDOKeyboardSensor"},
                                 {"h1", "RUDOKeyboardSensor"},      {"a0", "RUDOWheelSensor"},
                                 {"a1", "RUDOWheelSensor"},         {"a2", "RUDOWheelSensor"},
                                 {"a3", "RUDOWheelSensor"},         {"FFB", "RUDOJoystickFFBSensorSDL"}};
    for (uint8_t i = 0; i < 8; ++i) {
        RUDOSensor* sensor = device->GetSensor(i);
        // The cast makes a failure print the index as a number; a uint8_t would be streamed as a
        // character.
        ASSERT_NE(sensor, nullptr) << int(i);
        EXPECT_EQ(sensor->mName, expected[i][0]);
        EXPECT_STREQ(sensor->TypeName(), expected[i][1]);
    }
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"local p = pads.pad return p:getButtonCount() .. p:getHatCount() .. p:getAxeCount()", "324"},
        {"return #pads.pad:getGUID() .. ' ' .. tostring(pads.pad:getGUID():match('^%x+$') ~= nil)", "32 true"},
        {"local dev = pads.pad:getInputDevice() return dev.h1:getClassName() .. ' ' .. dev.a3:getClassName()",
         "RUDOKeyboardSensor RUDOWheelSensor"},
        // SDL's virtual pads have no haptic device: every effect call says so.
        {"return tostring(pads.pad:hasFFB())", "false"},
        {"local f = pads.pad:getInputDevice().FFB return tostring(f:isSupported()) .. ' ' .. "
         "tostring(f:setVibration(0.5, 0.5)) .. ' ' .. table.concat({f:getVibration()}, ' ')",
         "false false 0 0"},
        {"local f = RUDOJoystickFFBSensorSDL return f.LEFT_LARGE .. f.LEFT_SMALL .. f.RIGHT_LARGE .. f.RIGHT_SMALL",
         "0123"},
        {"return select('#', RUDOJoystickManagerSDL.getJoystickInputDevice(0))", "0"},
    };
    // The chunk is streamed as well, because the cases share this one line and a failure would not
    // otherwise tell them apart.
    for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(JoystickTest, PolledChangesBecomeRecords) {
    JBTEST_REQUIRE_PYTHON("struct");
    const SDL_JoystickID id = Plug("pad", 4, 3, 2);
    manager->Update();
    EXPECT_EQ(input->GetLength(), 0u) << "a pad at rest queues nothing";
    SDL_Joystick* pad = Handle(id);
    ASSERT_NE(pad, nullptr);

    // Each change gets its own Update because the manager compares polled states: two hat moves
    // made before one scan would be seen as a single change. The parameter is auto since every
    // lambda has its own type.
    auto step = [&](auto set) {
        set();
        manager->Update();
    };
    // Hat directions are SDL bit flags (up 1, right 2, down 4, left 8) and the key number is the
    // bit's position. Up to right-up presses key 1 only, right-up to right releases key 0 only,
    // and left-down sets two bits at once, giving two records, key 2 before key 3.
    step([&] { SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_UP); });
    step([&] { SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP); });
    step([&] { SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT); });
    step([&] { SDL_JoystickSetVirtualHat(pad, 1, SDL_HAT_LEFTDOWN); });
    step([&] { SDL_JoystickSetVirtualAxis(pad, 0, -32768); });
    // The same value again adds no record: the expected text has a single a0 line.
    step([&] { SDL_JoystickSetVirtualAxis(pad, 0, -32768); });
    // Axis values are divided by 32768, so the negative end reaches exactly -1 while the positive
    // end stops at 32767 / 32768 = 0.999969482421875.
    step([&] { SDL_JoystickSetVirtualAxis(pad, 3, 32767); });
    step([&] { SDL_JoystickSetVirtualButton(pad, 2, 1); });
    // Two scans with the button held queue nothing; only the press and the release appear.
    step([] {});
    step([] {});
    step([&] { SDL_JoystickSetVirtualButton(pad, 2, 0); });

    std::string decoded;
    ASSERT_EQ(
        jbtest::RunPython(std::string(JB_TEST_DIR) + "/joystick_records.py", {Hex(Bytes(*input)), "2", "4"}, &decoded),
        0);
    // Eleven steps give nine records: the repeated axis value and the two idle scans add none, and
    // the diagonal on hat 1 adds two.
    EXPECT_EQ(decoded,
              "1 h0 key 0 1\n"
              "1 h0 key 1 1\n"
              "1 h0 key 0 0\n"
              "1 h1 key 2 1\n"
              "1 h1 key 3 1\n"
              "1 a0 axis -1.0\n"
              "1 a3 axis 0.999969482421875\n"
              "1 buttons key 2 1\n"
              "1 buttons key 2 0\n");

    // What the scripts read after the drain.
    input->Update(0);
    // All the records are drained by one Update, so button 2 reports both keyDown and keyUp,
    // having been pressed and released within it. Hat 0 ends at right, hence key 1 down and key 0
    // up. Lua prints the a3 delta with 14 significant digits, which rounds the value decoded
    // above.
    EXPECT_EQ(Eval("local dev = pads.pad:getInputDevice()\n"
                   "return table.concat({tostring(dev.h0:keyIsDown(1)), tostring(dev.h0:keyIsDown(0)),\n"
                   "  tostring(dev.h1:keyIsDown(2)), dev.a0:getDelta(), dev.a3:getDelta(), dev.a1:getValue(),\n"
                   "  tostring(dev.buttons:keyDown(2)), tostring(dev.buttons:keyUp(2))}, ' ')"),
              "true false true -1 0.99996948242188 0 true true");
}

TEST_F(JoystickTest, InstancesScriptsMakeAreBoundToNoPad) {
    Plug("pad", 1, 1, 1);
    manager->Update();
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"local j = RUDOJoystickInstanceSDL.new() return j:getButtonCount() .. j:getHatCount() .. j:getAxeCount() .. "
         "' ' .. select('#', j:getInputDevice()) .. ' [' .. j:getName() .. '] ' .. tostring(j:hasFFB())",
         "000 0 [] false"},
        {"return RUDOJoystickInstanceSDL.getClassName() .. ' ' .. RUDOJoystickManagerSDL.getClassName()",
         "RUDOJoystickInstanceSDL RUDOJoystickManagerSDL"},
        {"return select('#', RUDOJoystickFFBSensorSDL.new())", "0"},
    };
    // An instance made by a script reads as empty (zero counts, no device, an empty name) even
    // though a real pad is plugged in. The force feedback sensor cannot be made this way: its new
    // returns no value.
    for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
    BeginCapture();
    // The dot call passes d as the self argument. An object of another class must be refused with
    // a report and no return value, not read as a joystick instance.
    EXPECT_EQ(Eval("return select('#', pads.pad.getName(d))"), "0");
    std::string log = EndCapture();
    EXPECT_NE(log.find("Bad cast at position 1: unexpected 'RUDOInputDevice'"), std::string::npos) << log;
}
