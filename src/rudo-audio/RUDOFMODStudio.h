// What every class of the audio binding shares: the error line of a failed
// studio call, the GUID text, the settings a system is created from, and
// the audio module's two hooks.
//
//     if (!RUDOFMODStudioCheck(FMOD_Studio_EventInstance_Start(inst))) return;   // printed already
#pragma once

#include <cstdint>
#include <string>

#include "studio/Studio.h"

// Prints "FMOD Error: %d - %s\n" (standard output, through jb_printf) when
// the result is not FMOD_OK; true when it is.
bool RUDOFMODStudioCheck(FMOD_RESULT result);
// The same line, then what the call was about and the script line that
// asked, either left out when empty:
//     ... 18 - File not found. (bank file "/game/x.bank", asked at main.lua:3)
bool RUDOFMODStudioCheck(FMOD_RESULT result, const std::string& subject, const std::string& asker);

// "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", 38 characters.
std::string RUDOFMODStudioGuidText(const FMOD_GUID& guid);

// The record a system is created from (the Lua settings table over these
// defaults). Most fields are carried to the system's initialisation and
// not used there.
struct RUDOFMODStudioSystemSettings {
    uint32_t MaxChannelCount = 1024;
    uint32_t SoundMemoryMB = 32;
    uint32_t RsxMemoryMB = 0;
    uint32_t VoiceLRUMaxMB = 0;
    uint32_t VoiceLRUBufferMB = 0;
    uint32_t RealChannelCount = 32;
    uint32_t PCMCodecCount = 16;
    uint32_t ADPCMCodecCount = 32;
    uint32_t CompressedCodecCount = 32;
    uint32_t MaxInputChannelCount = 6;
    uint32_t DSPBufferSize = 1024;
    uint32_t DSPBufferCount = 4;
    bool SoundSystemEnabled = true;
    bool DistantLowpassEnabled = false;
    bool EnvironmentalReverbEnabled = false;
    bool Near2DBlendEnabled = true;
    bool AuditioningEnabled = false;
    bool ProfilingEnabled = false;
    uint32_t ProfilingPort = 0;
    bool FsCallbacksEnabled = false;
    bool SoundDisabled = false;
    float DopplerScale = 0.0f;
};

// The audio module's hooks: once per context (registers the audio classes
// and creates the manager), and once per simulation step (updates every
// system, in creation order).
void YUTFMODStudioContextInitialize();
void YUTFMODStudioUpdate();
