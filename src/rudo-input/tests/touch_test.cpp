// The touch sensor: slots, moves and lifts, repeated-tap numbers and their
// expiry, cancel records, and the queries scripts make.
#include "InputTestFixture.h"

#include <algorithm>

#include "rudo-data/RUDOStreams.h"
#include "rudo-input/RUDOInputRecord.h"

class TouchTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_EQ(Run("t = d.touch t:setCallback(function(...) note(...) end)"), 0);
    }
    // One record at clock time `at` (seconds after the fixture's 1000), then
    // the update at that time.
    void Touch(double at, uint32_t id, bool down, float x, float y, bool update = true) {
        Clock() = 1000.0 + at;
        ASSERT_TRUE(RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, id, down, x, y));
        if (update) input->Update(0);
    }
    void UpdateAt(double at) {
        Clock() = 1000.0 + at;
        input->Update(0);
    }
    // A record kind no desktop writer produces (a recording's cancel).
    void Cancel() {
        ASSERT_TRUE(input->WriteEventHeader(0, TOUCH, RUDOTouchSensor::GetTypeID()));
        rudo_input::Write<uint32_t>(*input, RUDOTouchSensor::TOUCH_CANCEL);
        input->Update(0);
    }
};

TEST_F(TouchTest, RepeatedTapsNearbyCountUp) {
    Touch(10.0, 1, true, 100, 100);
    Touch(10.1, 1, false, 100, 100);
    Touch(10.4, 2, true, 120, 110);  // within the margin: the second tap of a double tap
    Touch(10.5, 3, true, 300, 100);  // outside the 50 margin
    EXPECT_EQ(TakeLog(), "0,0,100,100,1\n2,0,100,100,1\n0,0,120,110,2\n0,1,300,100,1");
    // A third tap at the place of the second counts three.
    Touch(10.55, 2, false, 120, 110);
    Touch(10.8, 4, true, 110, 105);
    EXPECT_EQ(TakeLog(), "2,0,120,110,2\n0,0,110,105,3");
}

TEST_F(TouchTest, TapsExpireAndSlotsStartAgainAtZero) {
    Touch(10.0, 1, true, 100, 100);
    Touch(10.1, 1, false, 100, 100);
    Touch(10.7, 2, true, 100, 100);  // 0.7 s after the tap's down: too late for a double tap
    Touch(10.8, 2, false, 100, 100);
    EXPECT_EQ(TakeLog(), "0,0,100,100,1\n2,0,100,100,1\n0,0,100,100,1\n2,0,100,100,1");
    // A second touch while the first is held takes slot 1; once every touch
    // has ended and the taps have expired, the next one takes slot 0 again.
    Touch(20.0, 3, true, 0, 0);
    Touch(20.1, 4, true, 500, 500);
    Touch(20.2, 3, false, 0, 0);
    Touch(20.3, 5, true, 900, 900);
    EXPECT_EQ(Eval("return table.concat({t:getActiveTouches()}, ' ')"), "1 0");
    Touch(20.4, 4, false, 500, 500, false);
    Touch(20.4, 5, false, 900, 900);
    UpdateAt(21.5);
    EXPECT_EQ(Eval("return t:countTouches()"), "0");
    TakeLog();
    Touch(22.0, 6, true, 0, 0);
    EXPECT_EQ(TakeLog(), "0,0,0,0,1");
}

TEST_F(TouchTest, MovesKeepTheTapNumberOfTheirDown) {
    Touch(10.0, 1, true, 100, 100);
    Touch(10.1, 1, false, 100, 100);
    Touch(10.3, 2, true, 100, 100);
    Touch(10.35, 2, true, 140, 60);
    Touch(10.4, 2, true, 400, 400);
    EXPECT_EQ(TakeLog(), "0,0,100,100,1\n2,0,100,100,1\n0,0,100,100,2\n1,0,140,60,2\n1,0,400,400,2");
    EXPECT_EQ(Eval("local x, y, n = t:getTouch(0) return x .. ' ' .. y .. ' ' .. n"), "400 400 2");
    // The tap a lift records is the touch's previous record: lifted far
    // away, the lift counts no repeat, and a tap where the finger was before
    // counts three.
    Touch(10.5, 2, false, 1000, 1000);
    Touch(10.6, 3, true, 400, 400);
    EXPECT_EQ(TakeLog(), "2,0,1000,1000,0\n0,0,400,400,3");
}

TEST_F(TouchTest, FlagsOfATouchAcrossUpdates) {
    const char* flags =
        "return table.concat({tostring(t:down()), tostring(t:isDown()), tostring(t:up()), t:countTouches()}, ' ')";
    Touch(1.0, 7, true, 5, 5, false);
    Touch(1.0, 7, false, 5, 5);
    EXPECT_EQ(Eval(flags), "false false true 1") << "down and up within one update";
    UpdateAt(1.1);
    EXPECT_EQ(Eval("return t:countTouches()"), "0") << "gone after the next update";
    UpdateAt(2.0);
    EXPECT_EQ(Eval("return select('#', t:down()) .. select('#', t:isDown()) .. select('#', t:up())"), "000")
        << "idle and reset: no slot to answer for";

    Touch(5.0, 8, true, 5, 5);
    EXPECT_EQ(Eval(flags), "true true false 1");
    UpdateAt(5.1);
    EXPECT_EQ(Eval(flags), "false true false 1") << "held";
    Touch(5.2, 8, false, 5, 5);
    EXPECT_EQ(Eval(flags), "false false true 1") << "still listed in the update of its lift";
}

TEST_F(TouchTest, QueriesOfActiveTouches) {
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case idle[] = {
        {"return select('#', t:isDown())", "0"},
        {"return select('#', t:getCenterLoc())", "0"},
        {"return select('#', t:getActiveTouches())", "0"},
        {"return tostring(t:hasTouches()) .. t:countTouches()", "false0"},
        {"return select('#', t:getTouch(16))", "0"},
        {"return select('#', t:down(16))", "0"},
        {"local T = RUDOTouchSensor return T.TOUCH_DOWN .. T.TOUCH_MOVE .. T.TOUCH_UP .. T.TOUCH_CANCEL", "0123"},
    };
    for (const Case& c : idle) EXPECT_EQ(Eval(c.code), c.expected) << c.code;

    Touch(1.0, 1, true, 0, 0, false);
    Touch(1.0, 2, true, 10, 20);
    const Case two[] = {
        {"local x, y = t:getCenterLoc() return x .. ' ' .. y", "5 10"},
        {"return table.concat({t:getActiveTouches()}, ' ')", "0 1"},
        {"return tostring(t:hasTouches()) .. t:countTouches()", "true2"},
        {"local x, y, n = t:getTouch(1) return x .. ' ' .. y .. ' ' .. n", "10 20 1"},
        {"local x, y = t:getTouch() return x .. ' ' .. y", "0 0"},
        {"return tostring(t:isDown(1)) .. tostring(t:isDown(5))", "truefalse"},
    };
    for (const Case& c : two) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(TouchTest, CancelDropsEveryTouch) {
    Touch(1.0, 1, true, 3, 4);
    TakeLog();
    Cancel();
    EXPECT_EQ(TakeLog(), "") << "cancel is not accepted by default";
    EXPECT_EQ(Eval("return t:countTouches()"), "0");
    // The lift of a dropped touch is a record for a touch that is not active.
    Touch(1.1, 1, false, 3, 4);
    EXPECT_EQ(TakeLog(), "");

    ASSERT_EQ(Run("t:setAcceptCancel(true)"), 0);
    Touch(2.0, 2, true, 3, 4);
    Cancel();
    EXPECT_EQ(TakeLog(), "0,0,3,4,1\n3");
    ASSERT_EQ(Run("t:setAcceptCancel()"), 0);
    Cancel();
    EXPECT_EQ(TakeLog(), "3") << "no argument keeps the setting";
}

TEST_F(TouchTest, SeventeenthTouchIsDropped) {
    Clock() = 1001.0;
    for (uint32_t id = 0; id < 17; ++id) RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, 100 + id, true, id * 200.0f, 0);
    RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, 116, true, 1, 1);
    RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, 116, false, 1, 1);
    input->Update(0);
    std::string log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n') + 1, 16) << log;
    EXPECT_EQ(log.find("3200"), std::string::npos) << log;
    EXPECT_EQ(Eval("return t:countTouches()"), "16");
}

TEST_F(TouchTest, MarginAndTapTimeAreTheScriptsToSet) {
    ASSERT_EQ(Run("t:setTapMargin(10) t:setTapTime(2)"), 0);
    Touch(1.0, 1, true, 100, 100);
    Touch(1.1, 1, false, 100, 100);
    Touch(2.5, 2, true, 109, 91);  // 1.5 s later, 9 away: repeated
    Touch(2.6, 2, false, 109, 91);
    Touch(2.7, 3, true, 120, 100);  // 11 away from the last tap, 20 from the first
    EXPECT_EQ(TakeLog(), "0,0,100,100,1\n2,0,100,100,1\n0,0,109,91,2\n2,0,109,91,2\n0,0,120,100,1");
    // Without arguments (type checking off, which would refuse them) the
    // defaults come back.
    JBLog::Current()->SetTypeCheckLuaParams(false);
    ASSERT_EQ(Run("t:setTapMargin() t:setTapTime()"), 0);
    JBLog::Current()->SetTypeCheckLuaParams(true);
    Touch(2.8, 3, false, 120, 100);
    Touch(3.0, 4, true, 150, 100);  // the defaults again: 50 and 0.6 s
    EXPECT_EQ(TakeLog(), "2,0,120,100,2\n0,0,150,100,3");
}

// The device clock counts from boot: after months of uptime f32 seconds
// step by a whole second, so times are counted from the sensor's creation.
TEST_F(TouchTest, TapTimingHoldsAfterMonthsOfUptime) {
    Clock() = 9.0e6;  // about 104 days
    input->SetSensor<RUDOTouchSensor>(0, TOUCH, "touch");
    ASSERT_EQ(Run("t = d.touch t:setCallback(function(...) note(...) end) t:setTapTime(0.3)"), 0);
    Clock() = 9.0e6 + 0.0;
    RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, 1, true, 100, 100);
    Clock() = 9.0e6 + 0.1;
    RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, 1, false, 100, 100);
    input->Update(0);
    Clock() = 9.0e6 + 0.2;
    RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, 2, true, 100, 100);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "0,0,100,100,1\n2,0,100,100,1\n0,0,100,100,2");
    Clock() = 9.0e6 + 0.25;
    RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, 2, false, 100, 100);
    input->Update(0);
    Clock() = 9.0e6 + 0.7;  // 0.5 s after the last down: expired
    RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, 3, true, 100, 100);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "2,0,100,100,2\n0,0,100,100,1");
}

// Taps recorded late in one sensor's life, replayed through a young one:
// re-based to the playback's start, they expire as live taps do and a live
// tap after the tap time is a first tap.
TEST_F(TouchTest, ReplayedTapsAreRebasedToThePlayback) {
    RUDOMemStream* recording = new RUDOMemStream;
    input->SetRecorder(recording);
    Touch(5000.0, 1, true, 100, 100);  // the recording sensor is 5000 s old
    Touch(5000.1, 1, false, 100, 100);
    ASSERT_EQ(TakeLog(), "0,0,100,100,1\n2,0,100,100,1");
    input->SetRecorder(nullptr);

    Clock() = 1000.0 + 6000.0;
    input->SetSensor<RUDOTouchSensor>(0, TOUCH, "touch");  // a new sensor: its clock starts at 0
    ASSERT_EQ(Run("t = d.touch t:setCallback(function(...) note(...) end)"), 0);
    recording->SetCursor(0);
    input->SetRecorder(recording);
    input->SetPlayback(true);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "0,0,100,100,1\n2,0,100,100,1");
    input->SetPlayback(false);
    input->SetRecorder(nullptr);

    UpdateAt(6001.0);  // past the tap time: the replayed tap has expired
    Touch(6001.1, 2, true, 100, 100);
    EXPECT_EQ(TakeLog(), "0,0,100,100,1") << "a replayed tap counted as a repeat";
    // Within the tap time of a replayed tap, a live tap is its repeat.
    Touch(6001.2, 2, false, 100, 100);
    recording->SetCursor(0);
    input->SetRecorder(recording);
    input->SetPlayback(true);
    Clock() = 1000.0 + 6002.0;
    input->Update(0);
    input->SetPlayback(false);
    input->SetRecorder(nullptr);
    TakeLog();
    Touch(6002.2, 3, true, 100, 100);
    EXPECT_EQ(TakeLog(), "0,1,100,100,2");  // slot 1: the free list's order
}
