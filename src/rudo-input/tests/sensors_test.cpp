// Button, wheel and pointer semantics; the device and the sensor base as
// scripts see them.
#include "InputTestFixture.h"

// down() and up() are marks for the current update, while isDown() and isUp() give the state after
// the last record. The callback runs once per record, even when the state does not change.
TEST_F(InputTest, ButtonCountsEveryRecord) {
    ASSERT_EQ(Run("d.mouseLeft:setCallback(function(down) note(down) end)"), 0);
    const char* state =
        "local b = d.mouseLeft return table.concat({tostring(b:down()), tostring(b:up()), "
        "tostring(b:isDown()), tostring(b:isUp())}, ' ')";
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, false);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "true\nfalse");
    EXPECT_EQ(Eval(state), "true true false true") << "pressed and released within one update";
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "true\ntrue") << "a repeated down is not filtered";
    EXPECT_EQ(Eval(state), "true false true false");
    // An update without records clears the went-down mark and leaves the button held.
    input->Update(0);
    EXPECT_EQ(Eval(state), "false false true false");
}

// The value is a running sum over all updates, and the delta is the last record of the current
// update: 1 and -3 give a sum of -2 and a delta of -3.
TEST_F(InputTest, WheelSumsValuesAndKeepsTheLastAsDelta) {
    ASSERT_EQ(Run("d.mouseWheel:setCallback(function(v) note(v) end)"), 0);
    RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, 1);
    RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, -3);
    input->Update(0);
    EXPECT_EQ(Eval("return d.mouseWheel:getDelta() .. ' ' .. d.mouseWheel:getValue()"), "-3 -2");
    // With nothing queued the delta falls back to 0, but the sum stays.
    input->Update(0);
    EXPECT_EQ(Eval("return d.mouseWheel:getDelta() .. ' ' .. d.mouseWheel:getValue()"), "0 -2");
    // An axis sends positions: the sum is not a position.
    RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, 0.5f);
    // A record of 0 adds nothing yet still calls the callback. The sum is now -2 + 0.5 + 0 = -1.5,
    // although the last position sent is 0.
    RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, 0);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "1\n-3\n0.5\n0");
    EXPECT_EQ(Eval("return d.mouseWheel:getValue()"), "-1.5");
}

// Two records in one update leave the later position. Only the relative pointer has a callback, so
// the single log entry also shows that records are routed by sensor id.
TEST_F(InputTest, PointerKeepsItsLastPosition) {
    EXPECT_EQ(Eval("local x, y = d.pointer:getLoc() return x .. ' ' .. y"), "0 0");
    ASSERT_EQ(Run("d.pointerRelative:setCallback(function(x, y) note(x, y) end)"), 0);
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 10, 20);
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 11.5f, -2);
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER_RELATIVE, 1.5f, -2);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "1.5,-2");
    input->Update(0);
    // Neither an empty update nor resuming may move the pointer back to 0 0.
    input->ResumeAfterPause(1);
    EXPECT_EQ(Eval("local x, y = d.pointer:getLoc() return x .. ' ' .. y"), "11.5 -2");
}

TEST_F(InputTest, DevicesAndSensorsAsScriptsSeeThem) {
    struct Case {
        // Some cases use select('#', ...) to count the returned values, because that tells a call
        // returning nothing from one returning nil.
        const char* code;
        const char* expected;
    } cases[] = {
        {"return RUDOInputMgr.configuration", "SDL"},
        {"return d:getClassName()", "RUDOInputDevice"},
        {"return d.keyboard:getClassName() .. d.mouseLeft:getClassName() .. d.mouseWheel:getClassName() .. "
         "d.pointer:getClassName()",
         "RUDOKeyboardSensorRUDOButtonSensorRUDOWheelSensorRUDOPointerSensor"},
        {"return RUDOInputDevice.getHardwareInfo(d)", ""},
        {"return select('#', RUDOInputDevice.getHardwareInfo(42))", "0"},
        {"return d.mouseLeft:getTimestamp()", "0"},
        {"return select('#', RUDOInputDevice.new()) .. select('#', RUDOWheelSensor.new())", "00"},
        {"return tostring(RUDOSensor)", "nil"},
        {"return RUDOInputMgr.INPUT_EVENT .. RUDOInputMgr.FINISHED_UPDATE", "01"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
    // Methods refuse objects of other classes with the bad-cast report.
    BeginCapture();
    // Called with a dot, the method takes its object from the argument list, so a sensor can be
    // passed where a device is expected. The refused call returns no values instead of raising an
    // error, which would stop the script.
    EXPECT_EQ(Eval("return select('#', RUDOInputDevice.getHardwareInfo(d.keyboard))"), "0");
    EXPECT_EQ(Eval("return select('#', d.keyboard.getTimestamp(d))"), "0");
    std::string log = EndCapture();
    // The two reports name different classes, so each refused call is matched to its own message.
    EXPECT_NE(log.find("Bad cast at position 1: unexpected 'RUDOKeyboardSensor'"), std::string::npos) << log;
    EXPECT_NE(log.find("Bad cast at position 1: unexpected 'RUDOInputDevice'"), std::string::npos) << log;
}

TEST_F(InputTest, ReplacingASensorKeepsTheOldNamesValue) {
    RUDOInputDevice* device = input->GetDevice(0);
    EXPECT_EQ(device->GetSensor(9), nullptr) << "an id equal to the count";
    EXPECT_EQ(device->GetSensor(7), nullptr) << "an empty slot";
    // A script global keeps the first sensor reachable, so it can be compared with its
    // replacement.
    ASSERT_EQ(Run("old = d.mouseLeft"), 0);
    // Fills the same slot under a new name. The old name is not removed from the device and still
    // leads to the old sensor.
    input->SetSensor<RUDOButtonSensor>(0, MOUSE_LEFT, "primary");
    EXPECT_EQ(Eval("return tostring(d.mouseLeft == old) .. ' ' .. tostring(d.primary ~= old)"), "true true");
    // Records find their sensor by slot, so this one reaches the new sensor and the old one stays
    // up.
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    input->Update(0);
    EXPECT_EQ(Eval("return tostring(d.primary:isDown()) .. ' ' .. tostring(old:isDown())"), "true false");
    // A sensor for a slot the device does not have is not created.
    input->SetSensor<RUDOButtonSensor>(0, 9, "outside");
    EXPECT_EQ(Eval("return tostring(d.outside)"), "nil");
}
