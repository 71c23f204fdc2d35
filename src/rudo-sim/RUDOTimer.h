// Timers: actions that move a time through a span, and nodes that offer that
// time as ATTR_TIME (so curves and animations linked to it follow).
//
// At the span's ends a timer stops (NORMAL, REVERSE), wraps (CONTINUE and
// LOOP, forward or reverse) or bounces (PING_PONG), raising its span, loop
// and keyframe events (keys of the curve it carries that the time passes).
//
//     timer->SetSpan(2.0f);
//     timer->mMode = RUDOTimer::LOOP;
//     timer->Start(nullptr, false);       // advanced by the action tree
//     manual->DoStep(0.25f);              // or stepped by hand
//
// A step is bounded work whatever the values: non-finite steps are refused,
// wraps are counted arithmetically past a fixed number of wraps with events,
// and spans of length 0 or below stop the wrapping modes.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDOTimerCurve.h"

class RUDOTimer : public virtual RUDONode, public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTimer)

    enum : uint32_t {
        NORMAL = 0,
        REVERSE = 1,
        CONTINUE = 2,
        CONTINUE_REVERSE = 3,
        LOOP = 4,
        LOOP_REVERSE = 5,
        PING_PONG = 6
    };
    enum : uint32_t {
        EVENT_TIMER_KEYFRAME = 7,
        EVENT_TIMER_LOOP = 8,
        EVENT_TIMER_BEGIN_SPAN = 9,
        EVENT_TIMER_END_SPAN = 10,
    };
    enum : uint32_t { ATTR_TIME_INDEX = 0 };
    // Wraps or bounces per step that raise their events; any further ones
    // in the same step are counted without events.
    static constexpr uint32_t MAX_WRAPS_WITH_EVENTS = 64;

    RUDOTimer();

    // The node's recomputation and the action's update are both named Update.
    using RUDOAction::Update;
    using RUDONode::Update;

    static uint32_t AttrTime() { return RUDOAttribute::Pack(RUDOTimer::GetTypeID(), ATTR_TIME_INDEX); }

    // --- action and node operations ------------------------------------------------------
    bool IsDone() override;
    void OnStart() override;
    void OnUpdate(double step) override;
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;

    // --- the timer ------------------------------------------------------------------------
    void DoStep(float step);
    void SetSpan(float length) {
        mStartTime = 0.0f;
        mEndTime = length;
    }
    void SetSpan(float start, float end) {
        mStartTime = start;
        mEndTime = end;
    }
    void SetTime(float time);
    void SetMode(uint32_t mode);
    void ToggleDirection();
    float GetTime() const;
    float GetNormalizedTime() const;
    float GetCycle() const { return mCycle; }
    void SetCurve(RUDOTimerCurve* curve);
    RUDOTimerCurve* GetCurve() const { return mCurve.Get(); }

    // --- fields ---------------------------------------------------------------------------
    RUDOLuaSharedPtr<RUDOTimerCurve> mCurve;
    float mTime = 0.0f;
    float mCycle = 0.0f;
    float mSpeed = 1.0f;
    float mDirection = 1.0f;
    uint32_t mMode = NORMAL;
    float mTimesExecuted = 0.0f;
    float mStartTime = 0.0f;
    float mEndTime = 1.0f;

private:
    void GenerateKeyframeEvents(float from, float to, bool inclusive);
    // END_SPAN, then the count, then LOOP and BEGIN_SPAN (one wrap's events).
    void RaiseWrapEvents();
    void EndSpan();
    void WrapForward(float previous, float length, bool countCycles);
    void WrapBackward(float previous, float length, bool countCycles);
    void Bounce(float previous, float length);
};

// A timer that scripts can also advance by hand ("doStep").
class RUDOManualTimer : public virtual RUDOTimer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOManualTimer)
    RUDOManualTimer() { JB_RTTI_INIT(RUDOTimer); }
};
