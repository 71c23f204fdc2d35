// Test hooks of the studio layer: not part of the interface the binding
// calls. They let tests fail a named call, drive the mixer on a fixed clock
// and read what it mixed, and look at what the layer was told.
#pragma once

#include <cstdint>
#include <vector>

#include "studio/Studio.h"

// The next call of the named function (its name without the
// "FMOD_Studio_" prefix, e.g. "System_Initialize") returns `result` without
// doing anything. An empty name clears it.
void StudioTest_FailNext(const char* function, FMOD_RESULT result);

// How a system made after this call mixes (read at Initialize):
//   capture true:  no audio device; each Update mixes framesPerUpdate frames
//                  into the system's capture buffer (a fixed clock).
//   capture false: SDL2's audio device (SDL_AUDIODRIVER picks the driver);
//                  mixing runs on SDL's audio thread. Without a usable
//                  device the system still plays, on the fixed clock, into
//                  nowhere.
void StudioTest_SetCaptureMode(bool capture, int framesPerUpdate);

// The output format of every system: 48000 Hz, two channels, float.
constexpr int kStudioSampleRate = 48000;
constexpr int kStudioChannels = 2;

// Every frame mixed since the last take (interleaved left, right), and
// clears it. With a device, recording starts at the first take or at
// StudioTest_Record(true).
std::vector<float> StudioTest_TakeCapture(FMOD_STUDIO_SYSTEM* system);
void StudioTest_Record(FMOD_STUDIO_SYSTEM* system, bool on);
// Mixes `frames` frames at once, as the device would, into `out` (no
// capture); for benches.
void StudioTest_Mix(FMOD_STUDIO_SYSTEM* system, float* out, int frames);
// Whether the system opened an SDL audio device.
bool StudioTest_HasDevice(FMOD_STUDIO_SYSTEM* system);

// The last 3D attributes an instance received; false when it has none.
bool StudioTest_GetInstanceAttributes(FMOD_STUDIO_EVENTINSTANCE* instance, FMOD_3D_ATTRIBUTES* out);
// The thread ids (std::hash of std::this_thread::get_id) the last load's
// file callbacks ran on, and how many callbacks ran.
struct StudioTestLoadTrace {
    size_t callbacks = 0;
    size_t callerThread = 0;
    size_t callbackThread = 0;
};
StudioTestLoadTrace StudioTest_LastLoadTrace();
// The decoded sample data of a loaded event's sound (interleaved), its
// channel count and rate; false when the event has none.
bool StudioTest_GetEventSamples(FMOD_STUDIO_EVENTDESCRIPTION* event, std::vector<float>& samples, int& channels,
                                int& rate);
// The arguments of the last successful Initialize of any system.
struct StudioTestInitArgs {
    int maxChannels = 0;
    uint32_t studioFlags = 0, flags = 0;
};
StudioTestInitArgs StudioTest_LastInitialize();
// Every system handle Update ran on, in order, since the last take.
std::vector<FMOD_STUDIO_SYSTEM*> StudioTest_TakeUpdateLog();
// How many objects of any kind the layer's handle table holds alive.
size_t StudioTest_LiveHandleCount();
