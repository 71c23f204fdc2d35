// Compass, location, motion and stick sensors: no desktop writer feeds
// them, so they are fed a recording written by an outside script.
#include "InputTestFixture.h"

#include "rudo-data/RUDOStreams.h"
#include "rudo-input/RUDOCompassSensor.h"
#include "rudo-input/RUDOJoystickSensor.h"
#include "rudo-input/RUDOLocationSensor.h"
#include "rudo-input/RUDOMotionSensor.h"

// Adds device 1 with the four sensors beside the desktop's device 0. The base SetUp has to run
// first, since it creates the manager and the Lua state used here.
class PlaybackSensors : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        input->SetDevice(1, "sensors");
        input->ReserveSensors(1, 4);
        input->SetSensor<RUDOCompassSensor>(1, 0, "compass");
        input->SetSensor<RUDOLocationSensor>(1, 1, "location");
        input->SetSensor<RUDOMotionSensor>(1, 2, "motion");
        input->SetSensor<RUDOJoystickSensor>(1, 3, "stick");
        ASSERT_EQ(Run("s = RUDOInputMgr.sensors"), 0);
    }
};

// The heading is one value because a call that is not last in a Lua table list is cut to its first
// result; getLocation comes last and gives all six of its values.
const char* kGetters =
    "return table.concat({s.compass:getHeading(), s.location:getLocation()}, ' ') .. ' | ' .. "
    "table.concat({s.motion:getLevel()}, ' ') .. ' | ' .. table.concat({s.stick:getVector()}, ' ')";

TEST_F(PlaybackSensors, ReadTheirRecordsFromARecording) {
    JBTEST_REQUIRE_PYTHON("struct");
    EXPECT_EQ(Eval(kGetters), "0 0 0 0 0 0 0 | 0 0 0 | 0 0") << "before any record";
    ASSERT_EQ(Run("s.compass:setCallback(function(...) note('compass', ...) end)\n"
                  "s.location:setCallback(function(...) note('location', ...) end)\n"
                  "s.motion:setCallback(function(...) note('motion', ...) end)\n"
                  "s.stick:setCallback(function(...) note('stick', ...) end)"),
              0);

    std::string hex;
    ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/sensor_stream.py", {}, &hex), 0);
    RUDOMemStream* recording = new RUDOMemStream;
    // Two hex digits make one byte; the i + 1 bound leaves out a single character at the end, such
    // as a line break.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const uint8_t byte = static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16));
        recording->WriteBytes(&byte, 1);
    }
    recording->SetCursor(0);
    input->SetRecorder(recording);
    input->SetPlayback(true);
    // One update drains the whole recording. Callbacks come in record order, and the second motion
    // record replaces the first, so getLevel then gives 2 0 0.
    input->Update(0);

    EXPECT_EQ(TakeLog(),
              "compass,90.5\nlocation,1.5,2.5,4,3.5,5,6\nmotion,0.25,-0.5,1\nstick,0.75,-1\n"
              "motion,2,0,0");
    // The cursor reaches the end exactly when the sensors together read as many bytes as the
    // script wrote.
    EXPECT_EQ(recording->GetCursor(), recording->GetLength());
    EXPECT_EQ(Eval(kGetters), "90.5 1.5 2.5 4 3.5 5 6 | 2 0 0 | 0.75 -1");
    // Motion reports 3, later than the stick's 2, because its second record is the last in the
    // recording.
    EXPECT_EQ(Eval("return table.concat({s.compass:getTimestamp(), s.location:getTimestamp(), "
                   "s.motion:getTimestamp(), s.stick:getTimestamp()}, ' ')"),
              "0.5 1 3 2");

    // No Reset or ClearState of their own: values stay over updates and pauses.
    input->SetPlayback(false);
    input->Update(0);
    input->ResumeAfterPause(1);
    EXPECT_EQ(Eval(kGetters), "90.5 1.5 2.5 4 3.5 5 6 | 2 0 0 | 0.75 -1");
}

TEST_F(PlaybackSensors, ScriptsSeeTheClassesButCannotMakeThem) {
    const char* classes[] = {"RUDOCompassSensor", "RUDOLocationSensor", "RUDOMotionSensor", "RUDOJoystickSensor",
                             "RUDOTouchSensor"};
    for (const char* name : classes) {
        // select('#', ...) counts results, so the 0 means new() returns nothing at all, not even
        // nil.
        std::string code = std::string("return ") + name + ".getClassName() .. ' ' .. select('#', " + name +
                           ".new()) .. ' ' .. tostring(" + name + ".getTypeID() > 0)";
        EXPECT_EQ(Eval(code.c_str()), std::string(name) + " 0 true") << name;
    }
    EXPECT_EQ(Eval("return s.motion:getClassName() .. ' ' .. d.touch:getClassName()"),
              "RUDOMotionSensor RUDOTouchSensor");
}
