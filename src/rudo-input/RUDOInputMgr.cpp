#include "rudo-input/RUDOInputMgr.h"

#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputPublish.h"
#include "rudo-input/RUDOInputRecord.h"
#include "rudo-lua/RUDOLogReport.h"

using rudo_input::Read;
using rudo_input::Write;

RUDOInputMgr::RUDOInputMgr() {
    JB_RTTI_INIT(RUDOLuaObject);
    SetChunkSize(QUEUE_CHUNK_SIZE);
}

RUDOInputMgr::~RUDOInputMgr() {
    // At runtime close every hold is dropped before the context goes: a
    // recorder no longer held may be gone already.
    if (mRecorderBase && GetRetainCount(mRecorderBase) > 0) mRecorder.Get()->Flush();
    mDevices.clear();
    mRecorder.Set(this, nullptr);
    mEventCallback.Clear();
}

// ---------------------------------------------------------------------------
// Devices and sensors

void RUDOInputMgr::ReserveDevices(uint8_t count) {
    mDevices.clear();
    mDevices.resize((static_cast<size_t>(count) + 7) / 8 * 8);
}

void RUDOInputMgr::SetDevice(uint8_t deviceID, const char* name) {
    if (deviceID >= mDevices.size()) return;
    auto* device = new RUDOInputDevice;
    if (name) device->mName = name;
    mDevices[deviceID].Set(this, device);
    RUDOInputPublish(device, name, [this](RUDOLuaState& s) { return PushClassTable(s); });
}

void RUDOInputMgr::ReserveSensors(uint8_t deviceID, uint8_t count) {
    if (RUDOInputDevice* device = GetDevice(deviceID)) device->ReserveSensors(count);
}

void RUDOInputMgr::SetConfigurationName(const char* name) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!PushClassTable(state) || !state.IsType(-1, LUA_TTABLE)) return;
    state.Push(name);
    lua_setfield(state, -2, "configuration");
}

// ---------------------------------------------------------------------------
// Records

bool RUDOInputMgr::WriteEventHeader(uint8_t deviceID, uint8_t sensorID, uint32_t sensorType) {
    // Input that arrives long after the last update (the simulation stalled
    // or stopped) is stale: drop what is queued and refuse more until the
    // next update.
    if (mAutosuspendInterval > 0 && Now() - mLastUpdateTime >= mAutosuspendInterval) {
        DiscardAll();
        mAutoSuspended = true;
    }
    if (mPlayback || mSuspended || mAutoSuspended) return false;
    RUDOSensor* sensor = GetSensor(deviceID, sensorID);
    if (!sensor || sensor->mSensorType != sensorType) return false;
    Write<uint8_t>(*this, deviceID);
    Write<uint8_t>(*this, sensorID);
    Write<double>(*this, (mAutoTimestamp ? Now() : 0.0) - mBaseTime);
    return true;
}

// ---------------------------------------------------------------------------
// The update

void RUDOInputMgr::Update(double) {
    if (mPlayback) {
        RUDOStream* recorder = mRecorder.Get();
        if (!recorder) return;
        // A callback may let the recorder go while it is drained.
        recorder->Retain();
        const uint64_t end = DrainEvents(*recorder);
        recorder->SetCursor(end);
        if (mDrainStop != DRAIN_COMPLETE) ReportPlaybackStop(recorder->GetLength());
        recorder->Release();
        return;
    }

    mLastUpdateTime = Now();
    mAutoSuspended = false;
    for (auto& device : mDevices)
        if (device.Get()) device.Get()->ClearSensorState();
    if (mDefer) return;

    SetCursor(0);
    const uint64_t end = DrainEvents(*this);
    RecordDrained(end);
    if (mDrainStopped) {
        // What follows the record that stopped the drain cannot be parsed.
        DiscardAll();
    } else {
        DiscardFront(end);
    }
    SetCursor(GetLength());
}

uint64_t RUDOInputMgr::DrainEvents(JBStream& stream) {
    mDrainStopped = false;
    mDrainStop = DRAIN_COMPLETE;
    uint64_t cursor = stream.GetCursor();
    while (cursor < stream.GetLength()) {
        rudo_input::ShortReadFlag() = false;
        const uint8_t deviceID = Read<uint8_t>(stream);
        const uint8_t sensorID = Read<uint8_t>(stream);
        const double time = Read<double>(stream);
        RUDOSensor* sensor = GetSensor(deviceID, sensorID);
        if (!sensor) {
            // Played-back input for a slot that is empty now: the payload's
            // length is unknown, so nothing after it can be read.
            stream.SetCursor(cursor);
            mDrainStopped = true;
            mDrainStop = rudo_input::ShortReadFlag() ? DRAIN_TRUNCATED : DRAIN_EMPTY_SLOT;
            mDrainStopOffset = cursor;
            break;
        }
        sensor->mTimestamp = time;
        sensor->ParseEvent(stream);
        RUDOInputCall(mEventCallback, static_cast<double>(INPUT_EVENT), time);
        const uint64_t next = stream.GetCursor();
        // A stream that stops giving bytes before its end would loop forever.
        if (next <= cursor) {
            mDrainStopped = true;
            mDrainStop = DRAIN_STALLED;
            mDrainStopOffset = cursor;
            break;
        }
        // What was read of a record cut short went to its sensor as it came;
        // nothing follows it.
        if (rudo_input::ShortReadFlag() && mDrainStop == DRAIN_COMPLETE) {
            mDrainStop = DRAIN_TRUNCATED;
            mDrainStopOffset = cursor;
        }
        cursor = next;
    }
    RUDOInputCall(mEventCallback, static_cast<double>(FINISHED_UPDATE), Now() - mBaseTime);
    return cursor;
}

void RUDOInputMgr::RecordDrained(uint64_t size) {
    RUDOStream* recorder = mRecorder.Get();
    if (!recorder || size == 0) return;
    SetCursor(0);
    recorder->WriteStream(*this, size);
    SetCursor(size);
}

void RUDOInputMgr::ResumeAfterPause(double pausedSeconds) {
    mBaseTime += pausedSeconds;
    DiscardAll();
    for (auto& device : mDevices)
        if (device.Get()) device.Get()->ResetSensors();
}

// ---------------------------------------------------------------------------
// The script's switches

void RUDOInputMgr::SetAutoTimestamp(bool enable) {
    mAutoTimestamp = enable;
    if (enable) mBaseTime = Now();
}

void RUDOInputMgr::SetSuspended(bool suspend) {
    if (suspend) DiscardAll();
    mSuspended = suspend;
}

void RUDOInputMgr::SetRecorder(RUDOStream* stream) {
    mRecorder.Set(this, stream);
    mRecorderBase = stream;
    mPlaybackStop = DRAIN_COMPLETE;
}

void RUDOInputMgr::SetPlayback(bool playback) {
    if (playback && !mPlayback) {
        for (auto& device : mDevices)
            if (device.Get()) device.Get()->StartSensorPlayback();
    }
    mPlayback = playback;
    mPlaybackStop = DRAIN_COMPLETE;
}

void RUDOInputMgr::ReportPlaybackStop(uint64_t length) {
    // A stop at the same record again (an empty slot stays empty) is the
    // same stop.
    if (mPlaybackStop == mDrainStop && mPlaybackStopOffset == mDrainStopOffset) return;
    mPlaybackStop = mDrainStop;
    mPlaybackStopOffset = mDrainStopOffset;
    const char* reason = mDrainStop == DRAIN_EMPTY_SLOT ? "a record for an input slot that has no sensor"
                         : mDrainStop == DRAIN_STALLED  ? "the recording stopped giving bytes"
                                                        : "the recording ends inside a record";
    RUDOLogReporter::LogF(nullptr, LOG_WARNING, "input playback stopped at byte %llu of %llu: %s\n",
                          static_cast<unsigned long long>(mPlaybackStopOffset), static_cast<unsigned long long>(length),
                          reason);
    RUDOInputCall(mEventCallback, static_cast<double>(PLAYBACK_STOPPED), static_cast<double>(mPlaybackStopOffset),
                  reason);
}
