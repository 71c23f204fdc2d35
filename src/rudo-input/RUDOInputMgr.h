// The input manager: the per-context singleton through which all player
// input reaches the scripts.
//
// The host writes records (RUDOInputRecord.h) through the sensor classes'
// static enqueue operations; each asks WriteEventHeader first, which decides
// whether the record is taken at all. The queue is the manager itself, a
// memory stream in 256-byte chunks that is drained from the front, so steady
// input reuses its chunks. Once per simulation step Update drains the queue
// into the sensors (which call their callbacks), then calls the event
// callback; drained bytes are copied unchanged into the recorder stream when
// one is set, and with playback on the recorder is drained instead of the
// queue. Recordings are plain concatenations of records with no header.
//
// Sections: devices and sensors; records; the update; the script's switches;
// the clock.
//
// Threads: the queue has no lock. The event pump writes only inside the
// render/update hand-off, while the update thread waits; Update, the
// switches and every callback run on the update thread.
// Script face: RUDOInputMgrLua.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-util/JBDeviceTime.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-input/RUDOInputDevice.h"
#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOInputMgr : public JBContextClass<RUDOInputMgr, RUDOLuaObject>, public JBMemStream {
public:
    // First argument of the event callback. A playback that stops before its
    // recording's end calls it once with (PLAYBACK_STOPPED, the byte offset
    // of the record it stopped at, the reason as text).
    enum : uint32_t { INPUT_EVENT = 0, FINISHED_UPDATE = 1, PLAYBACK_STOPPED = 2 };
    // Why the last drain stopped short: a record for a slot with no sensor,
    // a stream that gave no more bytes before its end, a record cut short by
    // the end of the stream.
    enum DrainStop : uint8_t { DRAIN_COMPLETE = 0, DRAIN_EMPTY_SLOT, DRAIN_STALLED, DRAIN_TRUNCATED };
    static constexpr uint64_t QUEUE_CHUNK_SIZE = 256;

    RUDO_LUA_SINGLETON_CLASS(RUDOInputMgr)
    RUDOInputMgr();
    ~RUDOInputMgr() override;

    // --- devices and sensors ----------------------------------------------------
    // count slots rounded up to a multiple of 8, all empty (devices already
    // held are let go).
    void ReserveDevices(uint8_t count);
    // A new device in the slot (the old one let go), published under `name`
    // in the class table (RUDOInputMgr.device) when a name is given.
    void SetDevice(uint8_t deviceID, const char* name);
    void ReserveSensors(uint8_t deviceID, uint8_t count);
    // A new T in the slot when the device exists and the slot is below its
    // sensor count; its type id is T's Lua type id.
    template <class T>
    void SetSensor(uint8_t deviceID, uint8_t sensorID, const char* name) {
        RUDOInputDevice* device = GetDevice(deviceID);
        if (!device || sensorID >= device->GetSensorCount()) return;
        T* sensor = new T;
        sensor->mSensorType = T::GetTypeID();
        device->SetSensor(sensorID, name, sensor);
    }
    void SetConfigurationName(const char* name);
    RUDOInputDevice* GetDevice(uint8_t deviceID) const {
        return deviceID < mDevices.size() ? mDevices[deviceID].Get() : nullptr;
    }
    RUDOSensor* GetSensor(uint8_t deviceID, uint8_t sensorID) const {
        RUDOInputDevice* device = GetDevice(deviceID);
        return device ? device->GetSensor(sensorID) : nullptr;
    }
    size_t GetDeviceCount() const { return mDevices.size(); }

    // --- records ------------------------------------------------------------------
    // The acceptance checks, then the header at the queue's cursor: true when
    // the caller is to write its payload there.
    bool WriteEventHeader(uint8_t deviceID, uint8_t sensorID, uint32_t sensorType);

    // --- the update ---------------------------------------------------------------
    // Once per simulation step (the step length is not used).
    void Update(double step);
    // Parses records from the stream's cursor to its end into the sensors,
    // then calls the event callback once with FINISHED_UPDATE; returns the
    // cursor after the last record parsed. A record for an empty slot
    // cannot be skipped (its payload length is the sensor's): the drain
    // stops in front of it and WasDrainStopped answers true.
    uint64_t DrainEvents(JBStream& stream);
    bool WasDrainStopped() const { return mDrainStopped; }
    DrainStop GetDrainStop() const { return mDrainStop; }
    // Where (byte offset in the recording) and why the playback stopped
    // early; DRAIN_COMPLETE while it has not.
    DrainStop GetPlaybackStop() const { return mPlaybackStop; }
    uint64_t GetPlaybackStopOffset() const { return mPlaybackStopOffset; }
    // Copies the first `size` bytes of the queue into the recorder.
    void RecordDrained(uint64_t size);
    // The simulation's timer resumed after a pause of that many seconds.
    void ResumeAfterPause(double pausedSeconds);

    // --- the script's switches ----------------------------------------------------
    void SetAutoTimestamp(bool enable);
    void SetDefer(bool defer) { mDefer = defer; }
    // Turning playback on re-bases the sensors' recorded clocks (touch taps)
    // and forgets an earlier early stop.
    void SetPlayback(bool playback);
    void SetAutosuspend(double seconds) { mAutosuspendInterval = seconds; }
    void SetSuspended(bool suspend);
    // The recording target and playback source (null clears it); held as a
    // member scripts can see the manager hold.
    void SetRecorder(RUDOStream* stream);
    RUDOStream* GetRecorder() const { return mRecorder.Get(); }

    bool IsAutoTimestamp() const { return mAutoTimestamp; }
    bool IsDeferred() const { return mDefer; }
    bool IsSuspended() const { return mSuspended; }
    bool IsAutoSuspended() const { return mAutoSuspended; }
    bool IsPlayback() const { return mPlayback; }
    double GetBaseTime() const { return mBaseTime; }
    double GetLastUpdateTime() const { return mLastUpdateTime; }

    RUDOLuaStrongRef mEventCallback;

    // --- the clock ------------------------------------------------------------------
    // The device clock in seconds; tests give a clock of their own.
    using Clock = double (*)();
    void SetClock(Clock clock) { mClock = clock ? clock : &JBDeviceTime::GetTimeInSeconds; }
    double Now() const { return mClock(); }

private:
    std::vector<RUDOLuaSharedPtr<RUDOInputDevice>> mDevices;
    double mBaseTime = 0;
    bool mAutoTimestamp = false;
    bool mDefer = false;
    bool mSuspended = false;
    double mAutosuspendInterval = 0;
    bool mAutoSuspended = false;
    double mLastUpdateTime = 0;
    RUDOLuaSharedPtr<RUDOStream> mRecorder;
    RUDOLuaObject* mRecorderBase = nullptr;  // to ask, without touching it, whether it is still held
    bool mPlayback = false;
    bool mDrainStopped = false;
    DrainStop mDrainStop = DRAIN_COMPLETE;
    uint64_t mDrainStopOffset = 0;
    DrainStop mPlaybackStop = DRAIN_COMPLETE;
    uint64_t mPlaybackStopOffset = 0;
    // Logs the early stop of a playback and tells the event callback, once
    // per stop.
    void ReportPlaybackStop(uint64_t length);
    Clock mClock = &JBDeviceTime::GetTimeInSeconds;
};
