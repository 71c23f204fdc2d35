// Timers: one table of mode x step cases, keyframes over a three-key curve,
// bounded steps, setTime, and the time attribute. Events are recorded by Lua
// listeners, as a script sees them.
#include <cmath>
#include <string>
#include <vector>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTimer.h"
#include "rudo-sim/RUDOSim.h"

namespace {

// Keys at 0.25, 0.5 and 1.0 with values 10, 20, 30.
class ThreeKeyCurve : public RUDOTimerCurve {
public:
    RUDO_LUA_FACTORY_CLASS(ThreeKeyCurve)
    ThreeKeyCurve() { JB_RTTI_INIT(RUDOTimerCurve); }
    uint32_t GetKeyCount() const override { return 3; }
    // Indices past the last key give 0 here and in GetKeyValue, so a wrong index never reads
    // beyond the array.
    float GetKeyTime(uint32_t i) const override { return i < 3 ? kTimes[i] : 0.0f; }
    float GetKeyValue(uint32_t i) const override { return i < 3 ? 10.0f * (i + 1) : 0.0f; }
    // Finds the last key at or before the time: 0.6 gives index 1, the key at 0.5, and exactly 1.0
    // gives index 2. Times before the first key or after the last have no key.
    uint32_t FindKeyFrame(float time) const override {
        // The negated comparison also turns a NaN time away, since every ordered comparison with
        // NaN is false.
        if (!(time >= kTimes[0]) || time > kTimes[2]) return NO_KEY;
        uint32_t k = 0;
        while (k + 1 < 3 && kTimes[k + 1] <= time) ++k;
        return k;
    }
    static constexpr float kTimes[3] = {0.25f, 0.5f, 1.0f};
};
// Indexing with a run-time value uses the array as an object, so before C++17 the constexpr member
// needs this definition outside the class as well.
constexpr float ThreeKeyCurve::kTimes[3];

}  // namespace

RUDO_LUA_FACE(ThreeKeyCurve) {}

namespace {

// Lua listeners that append "name args" lines to the global `log`.
const char* kListeners = R"(
log = {}
local function rec(name) return function(self, ...)
    local parts = {name}
    for _, v in ipairs({...}) do parts[#parts + 1] = string.format("%g", v) end
    log[#log + 1] = table.concat(parts, " ")
end end
function listen(t)
    t:setListener(RUDOTimer.EVENT_TIMER_KEYFRAME, rec("key"))
    t:setListener(RUDOTimer.EVENT_TIMER_LOOP, rec("loop"))
    t:setListener(RUDOTimer.EVENT_TIMER_BEGIN_SPAN, rec("begin"))
    t:setListener(RUDOTimer.EVENT_TIMER_END_SPAN, rec("end"))
    t:setListener(RUDOAction.EVENT_STOP, rec("stop"))
    t:setListener(RUDOAction.EVENT_POST_STOP, rec("poststop"))
    t:setListener(RUDOAction.EVENT_ACTION_PRE_UPDATE, rec("pre"))
    t:setListener(RUDOAction.EVENT_ACTION_POST_UPDATE, rec("post"))
end
)";

// Steps manual timers by hand or through a private action tree, and checks both their fields and
// the events their Lua listeners wrote down.
class TimerTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDOAction, RUDOActionTree, RUDONode, RUDONodeGroup, RUDONodeMgr, RUDOSim, RUDOTimer,
                               RUDOManualTimer>();
        // Defines `listen` and the global `log`, which MakeTimer and Log depend on.
        ASSERT_EQ(Run(kListeners), 0);
        tree = new RUDOActionTree;
        tree->Retain();
    }
    void TearDown() override {
        // The timers come off the tree and are released while the tree and the Lua state are still
        // there. Stopping them can still call the Lua listeners.
        for (RUDOTimer* t : timers) {
            t->Stop();
            t->Release();
        }
        tree->Release();
        RudoLuaTest::TearDown();
    }

    // A manual timer with the listeners, retained by the test and kept in Lua as `t`.
    RUDOManualTimer* MakeTimer() {
        // Each call rebinds the Lua global `t` to the newest timer. Earlier ones stay alive
        // through the reference kept in `timers` until TearDown.
        RUDOManualTimer* t = new RUDOManualTimer;
        t->Retain();
        timers.push_back(t);
        RUDOLuaState state(L);
        static_cast<RUDOLuaObject*>(t)->PushLuaUserdata(state);
        lua_setglobal(L, "t");
        EXPECT_EQ(Run("listen(t)"), 0);
        return t;
    }
    // Returns the events since the last call, joined by commas, and empties the list. Tests
    // therefore also call it with the result ignored, to drop events they don't want to check.
    std::string Log() {
        Eval("return table.concat(log, ', ')");
        // Copied before the pop, because Lua only keeps the string's memory valid while the value
        // is reachable.
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        Run("log = {}");
        return s;
    }

    RUDOActionTree* tree = nullptr;
    std::vector<RUDOTimer*> timers;
};

// One row of the table: the setup, the steps to take in order, and the state and events expected
// after the last of them.
struct StepCase {
    const char* what;
    uint32_t mode;
    float start;  // time set after the timer is started (NAN: as the start left it)
    std::vector<float> steps;
    float time, cycle, timesExecuted, direction;
    bool active;
    const char* events;  // of the steps only
};

}  // namespace

// The spans run from 0 to 1. In LOOP a step of 2.5 wraps twice and leaves 0.5 with two executions.
// In PING_PONG 0.9 + 0.2 = 1.1 reflects to 0.9 with the direction turned to -1. REVERSE goes from
// 1 by 1.5 to -0.5, which is clamped to 0. Landing exactly on a boundary differs by mode: LOOP
// wraps there, while REVERSE and a PING_PONG timer at the start wait for a further step.
TEST_F(TimerTest, ModeByStepTable) {
    // NaN marks "leave the time alone", since any ordinary number, 0 included, could be a wanted
    // start time.
    const float keep = NAN;
    const StepCase cases[] = {
        {"NORMAL four quarters end the span",
         RUDOTimer::NORMAL,
         keep,
         {0.25f, 0.25f, 0.25f, 0.25f},
         1,
         1,
         1,
         1,
         false,
         "end 0, stop, poststop"},
        {"NORMAL overshoot clamps to the end",
         RUDOTimer::NORMAL,
         keep,
         {1.7f},
         1,
         1,
         1,
         1,
         false,
         "end 0, stop, poststop"},
        {"NORMAL moving backwards never ends its span", RUDOTimer::NORMAL, 0.5f, {-0.75f}, -0.25f, 0, 0, 1, true, ""},
        {"REVERSE landing on the start does not end the span", RUDOTimer::REVERSE, keep, {1.0f}, 0, 0, 0, -1, true, ""},
        {"REVERSE below the start ends it",
         RUDOTimer::REVERSE,
         keep,
         {1.5f},
         0,
         -1,
         1,
         -1,
         false,
         "end 0, stop, poststop"},
        {"LOOP two wraps in one step",
         RUDOTimer::LOOP,
         keep,
         {2.5f},
         0.5f,
         0,
         2,
         1,
         true,
         "end 0, loop, begin 1, end 1, loop, begin 2"},
        {"LOOP landing exactly on the end wraps",
         RUDOTimer::LOOP,
         keep,
         {1.0f},
         0,
         0,
         1,
         1,
         true,
         "end 0, loop, begin 1"},
        {"CONTINUE counts cycles",
         RUDOTimer::CONTINUE,
         keep,
         {1.0f, 1.0f, 0.5f},
         0.5f,
         2,
         2,
         1,
         true,
         "end 0, loop, begin 1, end 1, loop, begin 2"},
        {"CONTINUE_REVERSE counts down from the end",
         RUDOTimer::CONTINUE_REVERSE,
         keep,
         {0.25f, 0.25f, 0.25f, 0.25f},
         1,
         -1,
         1,
         -1,
         true,
         "end 0, loop, begin 1"},
        {"LOOP_REVERSE wraps at the start",
         RUDOTimer::LOOP_REVERSE,
         keep,
         {1.25f},
         0.75f,
         0,
         1,
         -1,
         true,
         "end 0, loop, begin 1"},
        {"PING_PONG bounces off the end",
         RUDOTimer::PING_PONG,
         0.9f,
         {0.2f},
         0.9f,
         0,
         1,
         -1,
         true,
         "end 0, loop, begin 1"},
        {"PING_PONG landing on the end bounces at once",
         RUDOTimer::PING_PONG,
         0.5f,
         {0.5f},
         1,
         0,
         1,
         -1,
         true,
         "end 0, loop, begin 1"},
        {"PING_PONG landing on the start bounces only at the next step",
         RUDOTimer::PING_PONG,
         0.5f,
         {0.5f, 1.0f, 0.25f},
         0.25f,
         0,
         2,
         1,
         true,
         "end 0, loop, begin 1, end 1, loop, begin 2"},
        {"a step of exactly 0 does nothing", RUDOTimer::LOOP, keep, {0.0f}, 0, 0, 0, 1, true, ""},
        {"mode values above 6 only let the time run", 9, keep, {3.0f}, 3, 0, 0, 1, true, ""},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh timer for each row, so cycles and execution counts don't carry over. The earlier
        // timers may still be attached, but DoStep moves only the one it is called on.
        RUDOManualTimer* t = MakeTimer();
        // The mode goes in before Start because Start picks the first time from it: the reverse
        // modes begin at the end of the span.
        t->SetMode(c.mode);
        t->Start(tree->AffirmRoot(), false);
        // Set after Start, which would otherwise overwrite it.
        if (!std::isnan(c.start)) t->mTime = c.start;
        // Drops the "begin 0" of Start, so that the events column covers the steps alone.
        Log();
        for (float s : c.steps) t->DoStep(s);
        EXPECT_FLOAT_EQ(t->mTime, c.time);
        EXPECT_EQ(t->mCycle, c.cycle);
        EXPECT_EQ(t->mTimesExecuted, c.timesExecuted);
        EXPECT_EQ(t->mDirection, c.direction);
        EXPECT_EQ(t->IsActive(), c.active);
        EXPECT_EQ(Log(), c.events);
    }
}

// A timer can stop at two points of a tree update: inside its own step, when the span ends, or
// after the update, when the action is found to be done. The place of "post" in the log tells them
// apart.
TEST_F(TimerTest, EndOfSpanInsideAnActionUpdateAndTheDoneTest) {
    RUDOManualTimer* t = MakeTimer();
    t->Start(tree->AffirmRoot(), false);
    EXPECT_EQ(Log(), "begin 0");
    // Three quarters bring the time to 0.75, and the fourth update lands on the end. 0.25 is exact
    // in binary, so no rounding blurs that landing.
    for (int i = 0; i < 3; ++i) tree->Update(0.25);
    Log();
    tree->Update(0.25);
    EXPECT_EQ(Log(), "pre, end 0, stop, poststop, post");
    EXPECT_EQ(t->mTimesExecuted, 1.0f);

    // REVERSE landing on the start: done, so stopped after the update, without END_SPAN.
    t->SetMode(RUDOTimer::REVERSE);
    t->Start(tree->AffirmRoot(), false);
    EXPECT_EQ(t->mTime, 1.0f);
    Log();
    tree->Update(1.0);
    EXPECT_EQ(Log(), "pre, post, stop, poststop");

    // A throttle of 0 makes a step of 0: nothing at all, not even scheduling.
    t->SetMode(RUDOTimer::LOOP);
    t->Start(tree->AffirmRoot(), false);
    t->mThrottle = 0.0f;
    // Clears what Start and the earlier steps scheduled, so the idle state checked below shows
    // that this update scheduled nothing.
    RUDONodeMgr::Get()->GetUpdateGroup()->Reset();
    Log();
    tree->Update(1.0);
    // The action itself is still updated with a throttle of 0; only the timer's step falls away.
    EXPECT_EQ(Log(), "pre, post");
    EXPECT_EQ(t->mState, RUDONode::STATE_IDLE);
}

// A key line reads: key number counted from 1, number of spans finished so far, key time, key
// value. FindKeyFrame and its companions count from 0, so "key 1" is index 0.
TEST_F(TimerTest, KeyframesOfAThreeKeyCurve) {
    ThreeKeyCurve* curve = new ThreeKeyCurve;
    RUDOManualTimer* t = MakeTimer();
    t->SetCurve(curve);
    t->Start(tree->AffirmRoot(), false);
    Log();
    t->DoStep(0.3f);
    EXPECT_EQ(Log(), "key 1 0 0.25 10");
    t->DoStep(0.3f);
    EXPECT_EQ(Log(), "key 2 0 0.5 20");
    t->DoStep(0.6f);  // past the end: the key exactly at the end once, inclusive
    EXPECT_EQ(Log(), "key 3 0 1 30, end 0, stop, poststop");

    t->SetMode(RUDOTimer::LOOP);
    t->Start(tree->AffirmRoot(), false);
    Log();
    // Two full spans and a half. The step lands exactly on 0.5, yet key 2 of the third span is not
    // in the log: a key at the landing point waits, unlike the key at a span's end.
    t->DoStep(2.5f);
    EXPECT_EQ(Log(),
              "key 1 0 0.25 10, key 2 0 0.5 20, key 3 0 1 30, end 0, loop, begin 1, "
              "key 1 1 0.25 10, key 2 1 0.5 20, key 3 1 1 30, end 1, loop, begin 2, key 1 2 0.25 10");

    // A bounce walks from the end it bounced off.
    t->SetMode(RUDOTimer::PING_PONG);
    // The LOOP timer is still running here, unlike the NORMAL one before it, which had stopped
    // itself.
    t->Stop();
    t->Start(tree->AffirmRoot(), false);
    t->mTime = 0.9f;
    Log();
    // 0.9 goes up to 1 and back to 0.9, so the key at the end is met once and not repeated on the
    // way back.
    t->DoStep(0.2f);
    EXPECT_EQ(Log(), "key 3 0 1 30, end 0, loop, begin 1");
    t->DoStep(0.5f);  // backward from 0.9 to 0.4: passes 0.5
    EXPECT_EQ(Log(), "key 2 1 0.5 20");

    // No curve, no keyframes.
    t->SetCurve(nullptr);
    // Backward from about 0.4 to 0.1, which crosses 0.25: with the curve still set, key 1 would
    // lie on this path.
    t->DoStep(0.3f);
    EXPECT_EQ(Log(), "");
}

TEST_F(TimerTest, StepsStayBoundedWhateverTheValues) {
    RUDOManualTimer* t = MakeTimer();
    // A reversed span in a wrapping mode finishes.
    t->SetMode(RUDOTimer::LOOP);
    // The end lies below the start, so wrapping by the span's length would make no headway. The
    // timer stops instead, without an end event.
    t->SetSpan(1.0f, 0.0f);
    t->Start(tree->AffirmRoot(), false);
    Log();
    t->DoStep(0.5f);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(Log(), "stop, poststop");

    // An infinite speed ends a NORMAL span at once; in LOOP the step is refused.
    t->SetSpan(0.0f, 1.0f);
    t->SetMode(RUDOTimer::NORMAL);
    // The step times the speed is then infinite. NORMAL can clamp that to the end, but in LOOP no
    // finite number of wraps would bring it back into the span.
    t->mSpeed = INFINITY;
    t->Start(tree->AffirmRoot(), false);
    Log();
    t->DoStep(1.0f / 60);
    EXPECT_EQ(t->mTime, 1.0f);
    EXPECT_EQ(Log(), "end 0, stop, poststop");
    t->SetMode(RUDOTimer::LOOP);
    t->Start(tree->AffirmRoot(), false);
    t->DoStep(1.0f / 60);
    EXPECT_EQ(t->mTime, 0.0f);
    // Back to a finite speed, so that the next two steps are refused for their own values.
    t->mSpeed = 1.0f;
    t->DoStep(NAN);
    t->DoStep(INFINITY);
    EXPECT_EQ(t->mTime, 0.0f);
    EXPECT_TRUE(t->IsActive());

    // A tiny span: the wraps past the first 64 of a step are counted, not raised.
    t->SetSpan(1e-6f);
    // 1/60 over a span of 1e-6 makes about 16667 wraps. The first 64 raise events and the rest
    // only add to the execution count; the tolerance of 2 below allows for float rounding.
    t->Start(tree->AffirmRoot(), false);
    Log();
    t->DoStep(1.0f / 60);
    Eval("local n = 0 for _, l in ipairs(log) do if l:sub(1, 3) == 'end' then n = n + 1 end end return n");
    EXPECT_EQ(lua_tonumber(L, -1), RUDOTimer::MAX_WRAPS_WITH_EVENTS);
    lua_pop(L, 1);
    EXPECT_NEAR(t->mTimesExecuted, 16667, 2);
    EXPECT_GE(t->mTime, 0.0f);
    EXPECT_LT(t->mTime, 1e-6f);

    // A huge time in PING_PONG comes back into the span with the right parity.
    t->SetMode(RUDOTimer::PING_PONG);
    t->SetSpan(1.0f);
    t->Start(tree->AffirmRoot(), false);
    t->DoStep(1000.25f);  // 1000 bounces: even, forward again at 0.25
    EXPECT_NEAR(t->mTime, 0.25f, 1e-3);
    EXPECT_EQ(t->mDirection, 1.0f);
    // From 0.25 this reaches -1001.25. Only the bounds are checked, not the exact place.
    t->DoStep(-1001.5f);  // the same backwards
    EXPECT_GE(t->mTime, 0.0f);
    EXPECT_LE(t->mTime, 1.0f);
    // Near the largest float, about 3.4e38, where doubling already gives infinity.
    t->mTime = 3e38f;  // reflections that overflow
    t->DoStep(1.0f);
    EXPECT_GE(t->mTime, 0.0f);
    EXPECT_LE(t->mTime, 1.0f);
}

// SetTime places the time without replaying the way there. In PING_PONG it keeps the fraction and
// takes the direction from the whole part: 1.25 gives 0.25 going backward, 2.25 gives 0.25 going
// forward, and -0.75 counts as span -1, odd, so backward. DoStep would reflect instead. CONTINUE
// puts the whole part in the cycle, and NORMAL clamps.
TEST_F(TimerTest, SetTimeSpanModeAndDirection) {
    RUDOManualTimer* t = MakeTimer();
    struct Case {
        uint32_t mode;
        float time, expectTime, expectCycle, expectGetTime, expectDirection;
    } cases[] = {
        {RUDOTimer::PING_PONG, 1.25f, 0.25f, 0, 0.25f, -1},
        {RUDOTimer::PING_PONG, 2.25f, 0.25f, 0, 0.25f, 1},
        {RUDOTimer::PING_PONG, -0.75f, 0.25f, 0, 0.25f, -1},
        {RUDOTimer::CONTINUE, 1.25f, 0.25f, 1, 1.25f, 1},
        {RUDOTimer::LOOP, 3.5f, 0.5f, 0, 0.5f, 1},
        {RUDOTimer::NORMAL, 1.25f, 1, 0, 1, 1},
        {RUDOTimer::NORMAL, -2, 0, 0, 0, 1},
        {RUDOTimer::NORMAL, 0.3f, 0.3f, 0, 0.3f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.time));
        t->SetMode(c.mode);
        // One timer serves all rows, so the cycle of 1 from the CONTINUE row must not reach the
        // next one.
        t->mCycle = 0;
        t->SetTime(c.time);
        EXPECT_FLOAT_EQ(t->mTime, c.expectTime);
        EXPECT_EQ(t->mCycle, c.expectCycle);
        EXPECT_FLOAT_EQ(t->GetTime(), c.expectGetTime);
        EXPECT_EQ(t->mDirection, c.expectDirection);
    }
    EXPECT_EQ(Log(), "") << "setTime raises no event";

    // An empty span: no division by zero reaches an integer.
    t->SetSpan(0.0f);
    // 5 divided by a span of 0 is infinite, and converting that to an integer for the parity would
    // be undefined behaviour in C++.
    t->SetMode(RUDOTimer::PING_PONG);
    t->SetTime(5.0f);
    EXPECT_EQ(t->mTime, 0.0f);

    ASSERT_EQ(Run("t:setSpan(5) assert(t:getTime() == 0)\n"
                  "t:setMode(RUDOTimer.PING_PONG) t:toggleDirection() t:toggleDirection()\n"),
              0);
    // With one argument setSpan takes the length and the span starts at 0; with two, as further
    // down, it takes start and end.
    EXPECT_EQ(t->mStartTime, 0.0f);
    EXPECT_EQ(t->mEndTime, 5.0f);
    EXPECT_EQ(t->mDirection, -1.0f) << "toggling a PING_PONG timer always leaves -1";
    // Called without arguments, doStep leaves the time at 5 and raises nothing, and setSpeed gives
    // a speed of 1.
    ASSERT_EQ(Run("t:setSpan(2, 5) t:setMode(RUDOTimer.LOOP_REVERSE) t:start() t:doStep() t:setSpeed()"), 0);
    EXPECT_EQ(t->mStartTime, 2.0f);
    EXPECT_EQ(t->mTime, 5.0f) << "a negative direction starts at the span's end";
    EXPECT_EQ(Log(), "begin 0");
    EXPECT_EQ(t->mSpeed, 1.0f);
}

TEST_F(TimerTest, TimeAttributeIsReadOnlyAndFollowedByLinks) {
    RUDOManualTimer* t = MakeTimer();
    t->SetMode(RUDOTimer::CONTINUE);
    RUDOAttribute a;
    a.Clear();
    // CHECK answers whether the timer has the attribute and fills in its flags. The same
    // 0x40000000 comes back added to the id that getAttrLink returns below.
    EXPECT_TRUE(t->ApplyAttrOp(RUDOTimer::AttrTime(), a, RUDOAttribute::CHECK));
    EXPECT_EQ(a.mFlags, 0x40000000u);
    a.SetFloat(9);
    // The write leaves the time at 0, which is what read-only means here.
    t->ApplyAttrOp(RUDOTimer::AttrTime(), a, RUDOAttribute::SET);
    EXPECT_EQ(t->mTime, 0.0f);
    // The id is packed with the timer's own type but an index it doesn't have, so the refusal
    // comes from the index.
    EXPECT_FALSE(t->ApplyAttrOp(RUDOAttribute::Pack(RUDOTimer::GetTypeID(), 1), a, RUDOAttribute::GET));

    ASSERT_EQ(Run("follower = RUDOTimer.new()\n"
                  "follower:setAttrLink(RUDOTimer.ATTR_TIME, t, RUDOTimer.ATTR_TIME)\n"
                  "local node, id = follower:getAttrLink(RUDOTimer.ATTR_TIME)\n"
                  "assert(node == t and id == RUDOTimer.ATTR_TIME + 0x40000000, tostring(id))\n"),
              0);
    // In CONTINUE 1.5 wraps once: mTime becomes 0.5 and the cycle 1. The attribute gives their
    // sum, so followers see a time that keeps growing across wraps.
    t->DoStep(1.5f);  // schedules the timer's node
    EXPECT_EQ(t->mState, RUDONode::STATE_SCHEDULED);
    RUDONodeMgr::Get()->Update();
    Eval("return t:getAttr(RUDOTimer.ATTR_TIME)");
    EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -1)), 1.5f) << "cycle 1 plus 0.5";
    lua_pop(L, 1);
}

// The script's only name for the timer is a local whose block has ended, so the running timer
// itself has to keep the listener reachable.
TEST_F(TimerTest, RunningTimerWithNoScriptReferenceKeepsItsListener) {
    ASSERT_EQ(Run("fired = 0\n"
                  "do\n"
                  "  local timer = RUDOTimer.new()\n"
                  "  timer:setMode(RUDOTimer.LOOP)\n"
                  "  timer:setSpan(0.05)\n"
                  "  timer:setListener(RUDOTimer.EVENT_TIMER_LOOP, function() fired = fired + 1 end)\n"
                  "  timer:start()\n"
                  "end\n"),
              0);
    RUDOSim* sim = RUDOSim::Get();
    for (int i = 0; i < 12; ++i) {
        runtime->DropUserDataHolds();
        // Two full collections, because Lua finalises a userdata in one cycle and frees it in a
        // later one.
        Run("collectgarbage() collectgarbage()");
        sim->StepSimulation(sim->mStep, 1);
    }
    Eval("return fired");
    // Three loops of 0.05 take 0.15 seconds, so the twelve steps need an mStep of at least 0.0125.
    EXPECT_GE(lua_tonumber(L, -1), 3) << "the listener survived the collections";
    lua_pop(L, 1);
}
