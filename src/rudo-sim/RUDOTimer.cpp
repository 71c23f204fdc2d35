// Timers: stepping through the modes, keyframe walks, setting the time.
//
// Sections: construction and the node and action parts, DoStep, the wrapping
// modes, keyframes, time and direction.
#include "rudo-sim/RUDOTimer.h"

#include <cmath>

namespace {

bool IsWrapping(uint32_t mode) { return mode >= RUDOTimer::CONTINUE && mode <= RUDOTimer::PING_PONG; }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the node and action parts

RUDOTimer::RUDOTimer() { JB_RTTI_INIT(RUDONode, RUDOAction); }

bool RUDOTimer::IsDone() {
    switch (mMode) {
        case NORMAL: return mTime < mStartTime || mTime >= mEndTime;
        case REVERSE: return mTime <= mStartTime || mTime > mEndTime;
        default: return false;
    }
}

void RUDOTimer::OnStart() {
    RUDOAction::OnStart();
    mTime = mDirection > 0.0f ? mStartTime : mEndTime;
    mCycle = 0.0f;
    mTimesExecuted = 0.0f;
    FireListenerWithSelf(EVENT_TIMER_BEGIN_SPAN, static_cast<double>(mTimesExecuted));
}

void RUDOTimer::OnUpdate(double step) { DoStep(static_cast<float>(step)); }

bool RUDOTimer::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (RUDOAttribute::IsOwnedBy(attrID, RUDOTimer::GetTypeID())) {
        if (RUDOAttribute::GetIndex(attrID) != ATTR_TIME_INDEX) return false;
        // Read only: ADD and SET change nothing.
        attr.mFlags = RUDOAttribute::ATTR_READ;
        if (op == RUDOAttribute::GET) attr.SetFloat(GetTime());
        return true;
    }
    return RUDONode::ApplyAttrOp(attrID, attr, op);
}

// ---------------------------------------------------------------------------
// DoStep

void RUDOTimer::DoStep(float step) {
    if (step == 0.0f) return;
    // A step that is not a number or infinite has no place on the span.
    if (!std::isfinite(step)) return;
    float length = mEndTime - mStartTime;
    // An empty span ends at once; in the wrapping modes so does a reversed
    // one, which would otherwise wrap the wrong way for ever.
    if (length == 0.0f || (IsWrapping(mMode) && !(length > 0.0f))) {
        Stop();
        ScheduleUpdate();
        return;
    }
    float previous = mTime;
    float advanced = step * mSpeed * mDirection + previous;
    // A speed of infinity finishes a stopping mode at once; a time that is
    // not a number, or infinite in a wrapping mode, is refused.
    if (std::isnan(advanced) || (IsWrapping(mMode) && std::isinf(advanced))) return;
    mTime = advanced;

    switch (mMode) {
        case NORMAL:
            if (mTime >= mEndTime) {
                mTime = mEndTime;
                GenerateKeyframeEvents(previous, mEndTime, true);
                mCycle = 1.0f;
                EndSpan();
                Stop();
            } else {
                GenerateKeyframeEvents(previous, mTime, false);
            }
            break;
        case REVERSE:
            if (mTime < mStartTime) {
                mTime = mStartTime;
                GenerateKeyframeEvents(previous, mStartTime, true);
                mCycle = -1.0f;
                EndSpan();
                Stop();
            } else {
                GenerateKeyframeEvents(previous, mTime, false);
            }
            break;
        case CONTINUE:
        case LOOP: WrapForward(previous, length, mMode == CONTINUE); break;
        case CONTINUE_REVERSE:
        case LOOP_REVERSE: WrapBackward(previous, length, mMode == CONTINUE_REVERSE); break;
        case PING_PONG: Bounce(previous, length); break;
        default: break;  // other mode values only let the time run
    }
    ScheduleUpdate();
}

void RUDOTimer::EndSpan() {
    FireListenerWithSelf(EVENT_TIMER_END_SPAN, static_cast<double>(mTimesExecuted));
    mTimesExecuted += 1.0f;
}

void RUDOTimer::RaiseWrapEvents() {
    EndSpan();
    FireListenerWithSelf(EVENT_TIMER_LOOP);
    FireListenerWithSelf(EVENT_TIMER_BEGIN_SPAN, static_cast<double>(mTimesExecuted));
}

// ---------------------------------------------------------------------------
// The wrapping modes
//
// The first MAX_WRAPS_WITH_EVENTS wraps of a step go one by one, with their
// events and keyframes; the rest, if any, are counted in one go (in double,
// with fmod), so that a tiny span or a huge step costs no more than that.

void RUDOTimer::WrapForward(float previous, float length, bool countCycles) {
    if (!(mTime >= mEndTime)) {
        GenerateKeyframeEvents(previous, mTime, false);
        return;
    }
    GenerateKeyframeEvents(previous, mEndTime, true);
    uint32_t wraps = 0;
    while (mTime >= mEndTime) {
        if (wraps == MAX_WRAPS_WITH_EVENTS) {
            double over = static_cast<double>(mTime) - mStartTime;
            double whole = std::floor(over / length);
            double rest = std::fmod(over, static_cast<double>(length));
            mTime = static_cast<float>(mStartTime + rest);
            if (!(mTime < mEndTime)) mTime = mStartTime;  // rounding up to the end
            if (countCycles) mCycle = static_cast<float>(mCycle + whole);
            mTimesExecuted = static_cast<float>(mTimesExecuted + whole);
            return;
        }
        ++wraps;
        mTime -= length;
        if (countCycles) mCycle += 1.0f;
        RaiseWrapEvents();
        bool another = mTime >= mEndTime;
        GenerateKeyframeEvents(mStartTime, another ? mEndTime : mTime, another);
    }
}

void RUDOTimer::WrapBackward(float previous, float length, bool countCycles) {
    if (!(mTime <= mStartTime)) {
        GenerateKeyframeEvents(previous, mTime, false);
        return;
    }
    GenerateKeyframeEvents(previous, mStartTime, true);
    uint32_t wraps = 0;
    while (mTime <= mStartTime) {
        if (wraps == MAX_WRAPS_WITH_EVENTS) {
            double under = static_cast<double>(mEndTime) - mTime;
            double whole = std::floor(under / length);
            double rest = std::fmod(under, static_cast<double>(length));
            mTime = static_cast<float>(mEndTime - rest);
            if (!(mTime > mStartTime)) mTime = mEndTime;
            if (countCycles) mCycle = static_cast<float>(mCycle - whole);
            mTimesExecuted = static_cast<float>(mTimesExecuted + whole);
            return;
        }
        ++wraps;
        mTime += length;
        if (countCycles) mCycle -= 1.0f;
        RaiseWrapEvents();
        bool another = mTime <= mStartTime;
        GenerateKeyframeEvents(mEndTime, another ? mStartTime : mTime, another);
    }
}

void RUDOTimer::Bounce(float previous, float length) {
    if (!(mTime < mStartTime || mTime >= mEndTime)) {
        GenerateKeyframeEvents(previous, mTime, false);
        return;
    }
    uint32_t bounces = 0;
    for (;;) {
        if (bounces == MAX_WRAPS_WITH_EVENTS) {
            // The rest of the bounces at once: k bounces off alternate ends,
            // each reversing the direction.
            double u = static_cast<double>(mTime) - mStartTime;
            if (!std::isfinite(u)) {
                // Reflections near the float limit overflowed: back to the start.
                mTime = mStartTime;
                return;
            }
            double k, r;
            bool fromStart;  // the last bounce was off the start
            if (u >= 0) {
                k = std::floor(u / length);
                r = u - k * length;
                fromStart = std::fmod(k, 2.0) == 0.0;
                mTime = static_cast<float>(fromStart ? mStartTime + r : mEndTime - r);
            } else {
                k = std::ceil(-u / length);
                r = -u - (k - 1) * length;
                fromStart = std::fmod(k, 2.0) != 0.0;
                mTime = static_cast<float>(fromStart ? mStartTime + r : mEndTime - r);
            }
            if (std::fmod(k, 2.0) != 0.0) mDirection = -mDirection;
            mTimesExecuted = static_cast<float>(mTimesExecuted + k);
            return;
        }
        ++bounces;
        if (mTime < mStartTime) {
            mTime = mStartTime - mTime + mStartTime;
            bool atEnd = !(mTime < mEndTime);
            GenerateKeyframeEvents(mStartTime, atEnd ? mEndTime : mTime, atEnd);
        } else {
            mTime = mEndTime - (mTime - mEndTime);
            bool atStart = !(mTime > mStartTime);
            GenerateKeyframeEvents(mEndTime, atStart ? mStartTime : mTime, atStart);
        }
        mDirection = -mDirection;
        RaiseWrapEvents();
        if (mTime == mEndTime || (mTime >= mStartTime && mTime < mEndTime)) return;
    }
}

// ---------------------------------------------------------------------------
// Keyframes

void RUDOTimer::GenerateKeyframeEvents(float from, float to, bool inclusive) {
    if (from == to) return;
    RUDOTimerCurve* curve = mCurve.Get();
    if (!curve) return;
    uint32_t count = curve->GetKeyCount();
    if (count == 0) return;
    // A listener may let the curve go while the walk runs.
    curve->Retain();
    uint32_t k = curve->FindKeyFrame(from);
    if (k >= count) k = 0;
    auto raise = [&](uint32_t key, float t) {
        FireListenerWithSelf(EVENT_TIMER_KEYFRAME, static_cast<double>(key + 1), static_cast<double>(mTimesExecuted),
                             static_cast<double>(t), static_cast<double>(curve->GetKeyValue(key)));
    };
    if (to > from) {
        for (; k < count; ++k) {
            float t = curve->GetKeyTime(k);
            if ((inclusive && t >= to) || (from <= t && t < to)) raise(k, t);
            if (t >= to) break;
        }
    } else if (to < from) {
        for (int64_t i = k; i >= 0; --i) {
            float t = curve->GetKeyTime(static_cast<uint32_t>(i));
            if ((inclusive && t <= to) || (to < t && t <= from)) raise(static_cast<uint32_t>(i), t);
            if (t <= to) break;
        }
    }
    curve->Release();
}

// ---------------------------------------------------------------------------
// Time and direction

void RUDOTimer::SetTime(float t) {
    float length = std::fabs(mEndTime - mStartTime);
    float d = (t - mStartTime) / length;
    // An empty span (or a time out of any range) has no position to wrap
    // to: the wrapping modes go to the span's start.
    bool wrapsTo = std::isfinite(d);
    switch (mMode) {
        case NORMAL:
        case REVERSE:
            if (t < mStartTime) t = mStartTime;
            else if (t > mEndTime) t = mEndTime;
            mTime = t;
            break;
        case CONTINUE:
        case CONTINUE_REVERSE:
            if (wrapsTo) {
                float f = std::floor(d);
                mCycle = f;
                mTime = (d - f) * length + mStartTime;
            } else {
                mCycle = 0.0f;
                mTime = mStartTime;
            }
            break;
        case LOOP:
        case LOOP_REVERSE:
            mTime = wrapsTo ? (d - std::floor(d)) * length + mStartTime : mStartTime;
            mCycle = 0.0f;
            break;
        case PING_PONG:
            if (wrapsTo) {
                float f = std::floor(d);
                mTime = (d - f) * length + mStartTime;
                mDirection = std::fmod(f, 2.0f) != 0.0f ? -1.0f : 1.0f;
            } else {
                mTime = mStartTime;
                mDirection = 1.0f;
            }
            mCycle = 0.0f;
            break;
        default: break;
    }
    if (mTime - 0.00001f < t && t < mTime + 0.00001f) mTime = t;
    ScheduleUpdate();
}

void RUDOTimer::SetMode(uint32_t mode) {
    mMode = mode;
    mDirection = (mode == REVERSE || mode == CONTINUE_REVERSE || mode == LOOP_REVERSE) ? -1.0f : 1.0f;
}

void RUDOTimer::ToggleDirection() {
    switch (mMode) {
        case NORMAL: SetMode(REVERSE); break;
        case REVERSE: SetMode(NORMAL); break;
        case CONTINUE: SetMode(CONTINUE_REVERSE); break;
        case CONTINUE_REVERSE: SetMode(CONTINUE); break;
        case LOOP: SetMode(LOOP_REVERSE); break;
        case LOOP_REVERSE: SetMode(LOOP); break;
        case PING_PONG: mDirection = -1.0f; break;
        default: break;
    }
}

float RUDOTimer::GetTime() const {
    if (mMode == CONTINUE || mMode == CONTINUE_REVERSE) return (mEndTime - mStartTime) * mCycle + mTime;
    return mTime;
}

float RUDOTimer::GetNormalizedTime() const {
    float length = mEndTime - mStartTime;
    return GetTime() / length;
}

void RUDOTimer::SetCurve(RUDOTimerCurve* curve) {
    mCurve.Set(this, curve);
    ScheduleUpdate();
}
