/*
 * Turns queued touch records into slot states, tap counts and script callbacks. The enqueue side
 * stamps each record with the sensor's own clock, and ParseEvent later matches its touch id to a
 * slot. The first mActiveCount entries of mActive are the slots in use, in order of arrival, and
 * mFree from index mActiveCount on holds the unused ones. ClearState has to run between updates,
 * since it alone drops the went-down marks and frees lifted slots one by one.
 */
#include "rudo-input/RUDOTouchSensor.h"

#include "jb-util/JBDeviceTime.h"
#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOInputRecord.h"

using rudo_input::Read;
using rudo_input::Write;

namespace {

double DeviceClock() {
    RUDOInputMgr* input = RUDOInputMgr::Get();
    return input ? input->Now() : JBDeviceTime::GetTimeInSeconds();
}

}  // namespace

RUDOTouchSensor::RUDOTouchSensor() : mTimeBase(DeviceClock()) {
    // mActive and mFree have no initializers, so the sensor depends on this Reset for its first
    // valid slot lists.
    JB_RTTI_INIT(RUDOSensor);
    Reset();
}

// The subtraction is done in double and only the small difference is narrowed: near 1,000,000
// seconds neighbouring floats are already 0.0625 apart.
float RUDOTouchSensor::Now() const { return static_cast<float>(DeviceClock() - mTimeBase); }

bool RUDOTouchSensor::EnqueueTouchEvent(uint8_t deviceID, uint8_t sensorID, uint32_t touchID, bool down, float x,
                                        float y) {
    RUDOInputMgr* input = RUDOInputMgr::Get();
    if (!input || !input->WriteEventHeader(deviceID, sensorID, GetTypeID())) return false;
    // The header checks passed, so the slot holds a touch sensor.
    const auto* sensor = static_cast<RUDOTouchSensor*>(input->GetSensor(deviceID, sensorID));
    Write<uint32_t>(*input, down ? TOUCH_DOWN : TOUCH_UP);
    Write<uint32_t>(*input, touchID);
    Write<float>(*input, x);
    Write<float>(*input, y);
    // The time is taken at enqueue, so tap intervals do not depend on when the record is drained.
    Write<float>(*input, sensor->Now());
    return true;
}

void RUDOTouchSensor::Reset() {
    mActiveCount = 0;
    mTapCount = 0;
    for (uint32_t i = 0; i < MAX_TOUCHES; ++i) {
        mTouches[i].state = 0;
        mFree[i] = i;
        mActive[i] = MAX_TOUCHES;
    }
}

uint32_t RUDOTouchSensor::FindTapNumber(float x, float y, float time) const {
    uint32_t best = 0;
    for (uint32_t i = 0; i < mTapCount; ++i) {
        const Tap& tap = mTaps[i];
        // The bounds are strict: with a margin of 50, a tap at x 100 matches x 149 but not 150.
        if (tap.x > x - mTapMargin && tap.x < x + mTapMargin && tap.y > y - mTapMargin && tap.y < y + mTapMargin &&
            tap.time > time - mTapTime && tap.tapNumber > best)
            best = tap.tapNumber;
    }
    return best;
}

void RUDOTouchSensor::ParseEvent(JBStream& stream) {
    const uint32_t kind = Read<uint32_t>(stream);
    if (kind == TOUCH_CANCEL) {
        // A cancel record holds nothing after its kind. Later lifts of the dropped touches find no
        // slot and are ignored.
        Reset();
        if (mAcceptCancel) RUDOInputCall(mCallback, static_cast<uint32_t>(TOUCH_CANCEL));
        return;
    }
    const uint32_t touchID = Read<uint32_t>(stream);
    const float x = Read<float>(stream);
    const float y = Read<float>(stream);
    float time = Read<float>(stream);
    RUDOInputMgr* input = RUDOInputMgr::Get();
    if (input && input->IsPlayback()) {
        if (mRebasePending) {
            // If the first record says 500 and this sensor is at 20, the offset is -480, so a
            // record at 500.3 becomes 20.3 and the intervals survive.
            mPlaybackOffset = Now() - time;
            mRebasePending = false;
        }
        time += mPlaybackOffset;
    }

    uint32_t slot = MAX_TOUCHES;
    for (uint32_t i = 0; i < mActiveCount; ++i) {
        if (mTouches[mActive[i]].touchID == touchID) {
            slot = mActive[i];
            break;
        }
    }

    uint32_t event;
    if (kind == TOUCH_DOWN && slot == MAX_TOUCHES) {
        if (mActiveCount >= MAX_TOUCHES) return;  // a seventeenth touch is dropped
        // With n touches active, mFree[n] is the next unused slot, so raising the count takes it
        // off the free list.
        slot = mFree[mActiveCount];
        mActive[mActiveCount++] = slot;
        Touch& touch = mTouches[slot];
        // A first tap gets 1; a second one near it and within the tap time finds that 1 and gets
        // 2.
        touch.tapNumber = 1 + FindTapNumber(x, y, time);
        touch.state = IS_DOWN | WENT_DOWN;
        touch.time = time;
        touch.x = x;
        touch.y = y;
        touch.touchID = touchID;
        event = TOUCH_DOWN;
    } else if (kind == TOUCH_DOWN) {
        Touch& touch = mTouches[slot];
        // The bit is added, not assigned, so a touch that lands and moves within one update still
        // reports WENT_DOWN.
        touch.state |= IS_DOWN;
        touch.time = time;
        touch.x = x;
        touch.y = y;
        event = TOUCH_MOVE;
    } else {
        if (slot == MAX_TOUCHES) return;  // the lift of a touch that is not active
        Touch& touch = mTouches[slot];
        // The tap is where and when the touch was last seen before the lift.
        if (mTapCount < MAX_TAPS) mTaps[mTapCount++] = Tap{touch.time, touch.x, touch.y, touch.tapNumber};
        touch.state = WENT_UP;
        touch.time = time;
        touch.x = x;
        touch.y = y;
        // The search can find the tap just stored. With a tap time of 0.6, a touch last seen at
        // 1.0 and lifted at 1.7 misses its own tap and gets 0 unless another matches.
        touch.tapNumber = FindTapNumber(x, y, time);
        event = kind;
    }
    RUDOInputCall(mCallback, event, slot, x, y, mTouches[slot].tapNumber);
}

void RUDOTouchSensor::ClearState() {
    uint32_t kept = 0;
    // The count is copied because the loop lowers mActiveCount as it frees slots. With slots 0, 1,
    // 2 active and 1 lifted, mActive becomes 0, 2 and mFree[2] becomes 1, the next slot handed
    // out.
    const uint32_t count = mActiveCount;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t slot = mActive[i];
        Touch& touch = mTouches[slot];
        if (touch.state & IS_DOWN) {
            touch.state &= ~(WENT_DOWN | WENT_UP);
            mActive[kept++] = slot;
        } else {
            touch.state = 0;
            --mActiveCount;
            mFree[mActiveCount] = slot;
        }
    }
    for (uint32_t i = kept; i < MAX_TOUCHES; ++i) mActive[i] = MAX_TOUCHES;

    const float oldest = Now() - mTapTime;
    uint32_t taps = 0;
    for (uint32_t i = 0; i < mTapCount; ++i)
        if (!(mTaps[i].time < oldest)) mTaps[taps++] = mTaps[i];
    mTapCount = taps;

    // Once idle, the free list returns to ascending order, so the next touch gets slot 0 again.
    if (mActiveCount == 0 && mTapCount == 0) Reset();
}

bool RUDOTouchSensor::GetCenterLoc(float& x, float& y) const {
    const uint32_t count = GetActiveCount();
    if (count == 0) return false;
    float sx = 0, sy = 0;
    for (uint32_t i = 0; i < count; ++i) {
        sx += GetTouch(GetActive(i)).x;
        sy += GetTouch(GetActive(i)).y;
    }
    x = sx / count;
    y = sy / count;
    return true;
}
