// Up to 16 simultaneous touches with their down, move, up and cancel events,
// and repeated taps at one place (double taps, triple taps) counted from a
// short list of recent taps.
//
// Touches live in slots 0-15. A record for a touch id that is already
// active is a move. A lifted touch keeps its slot until the next update, so
// scripts still see it in the update of its lift with "up" set.
//
// Times are seconds on the device clock counted from the sensor's creation:
// the clock itself counts from boot, and as f32 seconds since boot it
// would lose the precision taps need within a few days of uptime.
// Script face: RUDOTouchSensorLua.cpp.
#pragma once

#include <cstdint>

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOTouchSensor : public RUDOSensor {
public:
    enum : uint32_t { IS_DOWN = 1, WENT_DOWN = 2, WENT_UP = 4 };
    // Event ids of the callback; record kinds 0 and 2 are the writer's.
    enum : uint32_t { TOUCH_DOWN = 0, TOUCH_MOVE = 1, TOUCH_UP = 2, TOUCH_CANCEL = 3 };
    static constexpr uint32_t MAX_TOUCHES = 16;
    static constexpr uint32_t MAX_TAPS = 16;

    struct Touch {
        uint32_t state = 0;
        float time = 0;
        float x = 0;
        float y = 0;
        uint32_t touchID = 0;
        uint32_t tapNumber = 0;
    };
    struct Tap {
        float time = 0;
        float x = 0;
        float y = 0;
        uint32_t tapNumber = 0;
    };

    RUDO_LUA_ENGINE_CLASS(RUDOTouchSensor)
    RUDOTouchSensor();

    // Payload: u32 kind (0 down, 2 lifted), u32 touch id, f32 x, f32 y, f32
    // seconds since the sensor in the slot was created.
    static bool EnqueueTouchEvent(uint8_t deviceID, uint8_t sensorID, uint32_t touchID, bool down, float x, float y);

    void Reset() override;
    void ParseEvent(JBStream& stream) override;
    void ClearState() override;
    // The first played-back record's time is taken as now: a recording made
    // late in another sensor's life would otherwise hold taps far in this
    // one's future, which never expire and count as repeats of live taps.
    void StartPlayback() override { mRebasePending = true; }

    // The largest tap number of the recent taps near (x, y) that are not
    // older than the tap time; 0 when there is none.
    uint32_t FindTapNumber(float x, float y, float time) const;
    // Seconds since the sensor's creation on the manager's clock.
    float Now() const;

    uint32_t GetActiveCount() const { return mActiveCount; }
    // Slot of the i-th active touch; 16 past the active ones.
    uint32_t GetActive(uint32_t i) const { return i < mActiveCount ? mActive[i] : MAX_TOUCHES; }
    const Touch& GetTouch(uint32_t slot) const { return mTouches[slot]; }
    // The mean location of the active touches; false when none is active.
    bool GetCenterLoc(float& x, float& y) const;
    uint32_t GetTapCount() const { return mTapCount; }

    bool mAcceptCancel = false;
    float mTapMargin = 50;
    float mTapTime = 0.6f;
    double mTimeBase = 0;  // device clock at creation
    RUDOLuaStrongRef mCallback;

private:
    uint32_t mActive[MAX_TOUCHES];
    uint32_t mFree[MAX_TOUCHES];
    uint32_t mTapCount = 0;
    Tap mTaps[MAX_TAPS];
    Touch mTouches[MAX_TOUCHES];
    uint32_t mActiveCount = 0;
    bool mRebasePending = false;
    float mPlaybackOffset = 0;  // added to played-back times
};
