// The per-step update: draining into the sensors, the event callback, the
// deferred mode, clearing the per-update marks, pausing.
#include "InputTestFixture.h"

// For each record the sensor's own callback runs first, then the event callback with kind 0 and
// the record's stamp. After the last record comes one call with kind 1 and the time of the update.
TEST_F(InputTest, UpdateParsesRecordsInOrderAndCallsTheEventCallback) {
    ASSERT_EQ(Run("RUDOInputMgr.autoTimestamp(true)\n"
                  "RUDOInputMgr.setEventCallback(function(kind, t) note('event', kind, t) end)\n"
                  "d.mouseLeft:setCallback(function(down) note('left', down) end)\n"
                  "d.pointer:setCallback(function(x, y) note('pointer', x, y) end)"),
              0);
    Clock() += 0.5;
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    Clock() += 0.25;
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 3, 4);
    Clock() += 1;
    input->Update(1 / 60.0);
    // Stamps count from the base time set by autoTimestamp above: 0.5 for the button, 0.5 + 0.25 =
    // 0.75 for the pointer, and 1.75 for the update one second later.
    EXPECT_EQ(TakeLog(),
              "left,true\nevent,0,0.5\n"
              "pointer,3,4\nevent,0,0.75\n"
              "event,1,1.75");
    EXPECT_EQ(input->GetLength(), 0u);
    // An update with nothing queued still finishes with one call.
    input->Update(1 / 60.0);
    EXPECT_EQ(TakeLog(), "event,1,1.75");
    // Records written after an update are appended, not overwritten.
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, false);
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "left,false\nevent,0,1.75\nleft,true\nevent,0,1.75\nevent,1,1.75");
    ASSERT_EQ(Run("RUDOInputMgr.setEventCallback(nil)"), 0);
    // Without a callback the finishing call is gone too.
    input->Update(0);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(InputTest, DeferredRecordsWaitButMarksAreStillCleared) {
    ASSERT_EQ(Run("RUDOInputMgr.setEventCallback(function(kind) note('event', kind) end)\n"
                  "d.keyboard:setKeyCallback(function(key, down) note('key', key, down) end)"),
              0);
    // Key 30 goes down before deferring starts, so there is a fresh mark for the deferred updates
    // to clear.
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 30, true);
    input->Update(0);
    ASSERT_EQ(TakeLog(), "key,30,true\nevent,0\nevent,1");
    ASSERT_EQ(Eval("return d.keyboard:keyDown(30)"), "true");
    ASSERT_EQ(Run("RUDOInputMgr.deferEvents(true)"), 0);
    // Deferring still accepts records, unlike suspending. They stay queued through the three
    // updates below.
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 30, false);
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 31, true);
    for (int i = 0; i < 3; ++i) {
        input->Update(0);
        EXPECT_EQ(TakeLog(), "") << "no records and no finishing call while deferred";
        EXPECT_EQ(Eval("return tostring(d.keyboard:keyDown(30)) .. tostring(d.keyboard:keyIsDown(30))"), "falsetrue")
            << "the went-down mark is cleared, the key is still down";
    }
    // Called without an argument it ends deferring. The next update drains the waiting records in
    // their order and finishes with a single call.
    ASSERT_EQ(Run("RUDOInputMgr.deferEvents()"), 0);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "key,30,false\nevent,0\nkey,31,true\nevent,0\nevent,1");
}

TEST_F(InputTest, CallbackErrorsAreLoggedAndTheDrainGoesOn) {
    // note() comes before error(), so each call leaves an entry in the log even though it fails.
    ASSERT_EQ(Run("RUDOInputMgr.setEventCallback(function(kind) note('event', kind) error('boom') end)\n"
                  "d.mouseLeft:setCallback(function(down) error('bad button') end)"),
              0);
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, 2);
    BeginCapture();
    input->Update(0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("bad button"), std::string::npos) << log;
    EXPECT_NE(log.find("boom"), std::string::npos) << log;
    // Two records and the finishing call make three entries: a failing callback stops neither the
    // event call for its own record nor the calls after it.
    EXPECT_EQ(TakeLog(), "event,0\nevent,0\nevent,1");
    // The wheel record came after the failing button callback and was still parsed.
    EXPECT_EQ(Eval("return d.mouseWheel:getValue()"), "2");
}

TEST_F(InputTest, ResumingAfterAPauseResetsTheSensors) {
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 20, true);
    // This update separates the two keys: the next one clears the mark of key 20, so only key 21
    // counts as newly pressed when the pause comes.
    input->Update(0);
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 21, true);
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, 5);
    input->Update(0);                                            // the last update before the pause
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 22, true);  // queued during the pause: dropped
    input->ResumeAfterPause(3);
    EXPECT_EQ(input->GetLength(), 0u);
    // The base time was still 0, so the pause of 3 s is all it holds.
    EXPECT_EQ(input->GetBaseTime(), 3);
    input->Update(0);
    // A key pressed in the last update reads as up; one held from before keeps its state.
    EXPECT_EQ(Eval("local k = d.keyboard return table.concat({tostring(k:keyIsDown(21)), tostring(k:keyIsDown(20)), "
                   "tostring(k:keyIsDown(22))}, ' ')"),
              "false true false");
    // The button went down in the last update and is released like key 21, while the wheel keeps
    // its sum.
    EXPECT_EQ(Eval("return tostring(d.mouseLeft:isDown()) .. ' ' .. d.mouseWheel:getValue()"), "false 5");
}
