// The studio layer's own state, shared by its source files (not for callers).
//
// Sections: the lock and the handle table; objects; helpers used across files.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "studio/Studio.h"
#include "studio/StudioBankFormat.h"

namespace studio {

// ---------------------------------------------------------------------------
// The lock and the handle table

// One lock for all state: the API, the mixer and the loader's hand-over.
// SDL calls the mixer holding its audio device's lock, and the mixer takes
// this one: the order is SDL's device lock, then this lock. So no SDL audio
// function is ever called while this lock is held (opening, starting and
// closing the device happen outside it), or the two threads could each
// hold one lock and wait for the other.
std::recursive_mutex& Lock();

enum class Kind : uint8_t { NONE, SYSTEM, BANK, EVENT, INSTANCE, BUS, VCA, CORE, GROUP };

struct Object {
    virtual ~Object() = default;
    uint64_t handle = 0;
    Kind kind = Kind::NONE;
};

// Enters an object (the table owns it) and gives its handle.
uint64_t AddObject(std::unique_ptr<Object> object, Kind kind);
// The live object of a handle of that kind, or null.
Object* FindObject(uint64_t handle, Kind kind);
// Destroys the object; its handle turns stale.
void RemoveObject(uint64_t handle);
size_t LiveObjectCount();

template <class T>
T* Find(const void* handle) {
    return static_cast<T*>(FindObject(reinterpret_cast<uint64_t>(handle), T::kKind));
}
template <class H>
H* AsHandle(uint64_t handle) {
    return reinterpret_cast<H*>(static_cast<uintptr_t>(handle));
}

// The failure a test asked for this call, or FMOD_OK; every API function
// asks first, naming itself.
FMOD_RESULT Enter(const char* function);
// The first statement of every API function: the layer's lock held for the
// call, then the failure a test asked for, if any.
#define STUDIO_ENTER(name)                                                   \
    std::lock_guard<std::recursive_mutex> studioCallGuard(::studio::Lock()); \
    if (FMOD_RESULT injected = ::studio::Enter(name)) return injected
// Writes the call being made to the system's command capture, when one runs.
void LogCall(struct System* system);

// ---------------------------------------------------------------------------
// Objects

struct System;
struct Bank;

struct Samples {
    std::vector<float> data;  // interleaved
    int channels = 1;
    int rate = 48000;
    size_t Frames() const { return channels ? data.size() / channels : 0; }
};

struct Parameter {
    studiobank::Parameter desc;
    float value = 0;
};

// A parameter's value into whichever of value and final value is asked for
// (the two are the same: nothing here modulates parameters).
inline FMOD_RESULT ReadParameter(const Parameter* p, float* value, float* finalvalue) {
    if (!p) return FMOD_ERR_EVENT_NOTFOUND;
    if (value) *value = p->value;
    if (finalvalue) *finalvalue = p->value;
    return FMOD_OK;
}

// Sets a parameter scripts may write, clamped to its range.
inline FMOD_RESULT WriteParameter(Parameter* p, float value) {
    if (!p) return FMOD_ERR_EVENT_NOTFOUND;
    if (p->desc.flags & FMOD_STUDIO_PARAMETER_READONLY) return FMOD_ERR_INVALID_PARAM;
    p->value = std::min(std::max(value, p->desc.minimum), p->desc.maximum);
    return FMOD_OK;
}

struct EventDesc : Object {
    static constexpr Kind kKind = Kind::EVENT;
    Bank* bank = nullptr;
    studiobank::Event def;
    std::shared_ptr<const Samples> samples;
    int32_t lengthMs = 0;
    bool sampleDataLoaded = false;
    std::vector<uint64_t> instances;  // live instance handles, in creation order
};

struct Instance : Object {
    static constexpr Kind kKind = Kind::INSTANCE;
    System* system = nullptr;
    EventDesc* desc = nullptr;
    FMOD_STUDIO_PLAYBACK_STATE state = FMOD_STUDIO_PLAYBACK_STOPPED;
    bool paused = false;
    bool releaseRequested = false;
    bool reachedEnd = false;  // set by the mixer: a oneshot played out
    float volume = 1, pitch = 1;
    float properties[FMOD_STUDIO_EVENT_PROPERTY_MAX] = {-1, -1, -1, -1, -1};
    std::vector<Parameter> parameters;
    double cursor = 0;    // source frame position
    double fade = 1;      // fade-out gain, 1 .. 0
    double fadeStep = 0;  // per output frame while stopping
    unsigned listenerMask = 0xFFFFFFFFu;
    FMOD_3D_ATTRIBUTES attributes{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    bool hasAttributes = false;
    void* userData = nullptr;
};

struct Bus : Object {
    static constexpr Kind kKind = Kind::BUS;
    System* system = nullptr;
    Bank* bank = nullptr;  // null for the master bus
    std::string path;
    FMOD_GUID guid{};
    float volume = 1;
    bool paused = false, mute = false, locked = false;
};

struct Vca : Object {
    static constexpr Kind kKind = Kind::VCA;
    System* system = nullptr;
    Bank* bank = nullptr;
    std::string path;
    FMOD_GUID guid{};
    float volume = 1;
    std::vector<std::string> buses;
};

struct Bank : Object {
    static constexpr Kind kKind = Kind::BANK;
    System* system = nullptr;
    FMOD_STUDIO_LOADING_STATE state = FMOD_STUDIO_LOADING_STATE_LOADING;
    FMOD_STUDIO_LOADING_STATE sampleState = FMOD_STUDIO_LOADING_STATE_UNLOADED;
    FMOD_RESULT loadError = FMOD_OK;
    FMOD_GUID guid{};
    std::string path;
    std::vector<std::pair<FMOD_GUID, std::string>> strings;
    std::vector<uint64_t> events, buses, vcas;
    std::vector<Parameter> globals;
    // A non-blocking load the loader has finished, waiting for Update.
    bool pendingReady = false;
    FMOD_RESULT pendingResult = FMOD_OK;
    std::shared_ptr<studiobank::Bank> pendingData;
    std::vector<std::shared_ptr<const Samples>> pendingSamples;
};

struct CoreSystem : Object {
    static constexpr Kind kKind = Kind::CORE;
    System* system = nullptr;
};
struct ChannelGroup : Object {
    static constexpr Kind kKind = Kind::GROUP;
    System* system = nullptr;
};

struct Listener {
    FMOD_3D_ATTRIBUTES attributes{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    float weight = 1;
};

// A bank read by the loader, waiting for the update that publishes it.
struct LoadJob {
    uint64_t bank = 0;
    FMOD_STUDIO_BANK_INFO info{};
};

struct System : Object {
    static constexpr Kind kKind = Kind::SYSTEM;
    ~System() override;
    bool initialized = false;
    uint64_t core = 0, masterGroup = 0, masterBus = 0;
    float masterVolume = 1;
    int numListeners = 1;
    Listener listeners[8];
    std::vector<uint64_t> banks;
    std::vector<uint64_t> instances;  // every live instance, creation order
    // Output.
    bool capture = true;
    int framesPerUpdate = 800;
    uint32_t device = 0;  // SDL audio device id, 0 none
    bool recording = false;
    std::vector<float> captured;
    double mixSeconds = 0, mixedSeconds = 0, updateSeconds = 0;
    // Non-blocking loads.
    std::thread loader;
    std::mutex loaderMutex;
    std::condition_variable loaderWake;
    std::deque<LoadJob> loaderQueue;
    bool loaderStop = false;
    // Command capture: one line per call.
    FILE* captureFile = nullptr;

    void StopLoader();
};

// ---------------------------------------------------------------------------
// Helpers used across files

// Copies text into a caller's buffer: FMOD_ERR_TRUNCATED when it does not fit
// (the text cut, terminated), FMOD_ERR_INVALID_PARAM for a bad buffer.
FMOD_RESULT CopyText(const std::string& text, char* out, int size, int* retrieved);
bool SameGuid(const FMOD_GUID& a, const FMOD_GUID& b);

// Bank loading (StudioBank.cpp): reads and parses through the callbacks;
// publishes under the lock.
FMOD_RESULT ReadBank(const FMOD_STUDIO_BANK_INFO& info, studiobank::Bank& out,
                     std::vector<std::shared_ptr<const Samples>>& samples);
FMOD_RESULT PublishBank(System* system, Bank* bank, studiobank::Bank& data,
                        std::vector<std::shared_ptr<const Samples>>& samples);
void LoaderMain(System* system);
// Update's part: publishes every finished non-blocking load.
void PublishFinishedLoads(System* system);
// Unloads a bank's content (its handles turn stale) and the bank itself.
void DestroyBank(System* system, uint64_t bankHandle);

// Decoding (StudioMixer.cpp).
FMOD_RESULT DecodeSound(const studiobank::Sound& sound, Samples& out);
// The mixer: `frames` frames into out (interleaved stereo), under the lock.
void MixInto(System* system, float* out, int frames);
// The device, called without the lock (they take it for the system's
// fields): OpenDevice opens SDL's device for the system and starts it,
// false when there is none; CloseDevice stops and closes it.
bool OpenDevice(System* system);
void CloseDevice(System* system);

// Events (StudioEvent.cpp): promotes started instances, ends played-out
// and faded ones, destroys released stopped ones.
void AdvanceInstances(System* system);
void DestroyInstance(System* system, uint64_t instanceHandle);
Bus* FindBusByPath(System* system, const std::string& path);

// Test settings (StudioCore.cpp).
bool CaptureModeSetting(int* framesPerUpdate);

}  // namespace studio
