// The studio manager's script face: class functions of the singleton.
#include "rudo-audio/RUDOFMODStudioMgr.h"
#include "rudo-audio/RUDOFMODStudioSystem.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// Reads the settings from the table at stack index 1 as it stands: called
// with a colon, that is the class table, which holds none of the keys.
RUDOFMODStudioSystemSettings ReadStudioSettings(RUDOLuaState& state) {
    RUDOFMODStudioSystemSettings s;
    if (state.GetType(1) != LUA_TTABLE) return s;
    auto u32 = [&](const char* key, uint32_t& field) {
        state.PushField(1, key);
        field = state.GetValue<unsigned int>(-1, field);
        state.Pop(1);
    };
    auto flag = [&](const char* key, bool& field) {
        state.PushField(1, key);
        field = state.GetValue<bool>(-1, field);
        state.Pop(1);
    };
    u32("MaxChannelCount", s.MaxChannelCount);
    u32("SoundMemoryMB", s.SoundMemoryMB);
    u32("RsxMemoryMB", s.RsxMemoryMB);
    u32("VoiceLRUMaxMB", s.VoiceLRUMaxMB);
    u32("VoiceLRUBufferMB", s.VoiceLRUBufferMB);
    u32("RealChannelCount", s.RealChannelCount);
    u32("PCMCodecCount", s.PCMCodecCount);
    u32("ADPCMCodecCount", s.ADPCMCodecCount);
    u32("CompressedCodecCount", s.CompressedCodecCount);
    u32("MaxInputChannelCount", s.MaxInputChannelCount);
    u32("DSPBufferSize", s.DSPBufferSize);
    u32("DSPBufferCount", s.DSPBufferCount);
    flag("SoundSystemEnabled", s.SoundSystemEnabled);
    flag("DistantLowpassEnabled", s.DistantLowpassEnabled);
    flag("EnvironmentalReverbEnabled", s.EnvironmentalReverbEnabled);
    flag("Near2DBlendEnabled", s.Near2DBlendEnabled);
    flag("AuditioningEnabled", s.AuditioningEnabled);
    flag("ProfilingEnabled", s.ProfilingEnabled);
    u32("ProfilingPort", s.ProfilingPort);
    flag("FsCallbacksEnabled", s.FsCallbacksEnabled);
    flag("SoundDisabled", s.SoundDisabled);
    state.PushField(1, "DopplerScale");
    s.DopplerScale = state.GetValue<float>(-1, s.DopplerScale);
    state.Pop(1);
    return s;
}

}  // namespace

/// local studio = RUDOFMODStudioMgr.createSystem({MaxChannelCount = 64})   -- opens the sound device
/// local bank = studio:loadBankFile("sounds.bank", true)                   -- nothing (printed) without the file
RUDO_LUA_FACE(RUDOFMODStudioMgr) {
    using M = RUDOFMODStudioMgr;
    face.Methods({
        /// (settings: table = {}) -> system: RUDOFMODStudioSystem or nothing
        /// Opens the sound device and makes a studio system, updated once per simulation step from then on; call it with a dot (`RUDOFMODStudioMgr.createSystem{...}`): with a colon the settings are ignored. Keys of the table (MaxChannelCount, DSPBufferSize, SoundDisabled, DopplerScale, ...) missing or of the wrong type keep their defaults; nothing is returned (the failure printed) when the device cannot be opened.
        {"createSystem", "",
         [](M& self, RUDOLuaCall& call) {
             RUDOFMODStudioSystem* system = self.CreateSystem(ReadStudioSettings(call));
             if (system) call.Return(static_cast<RUDOLuaObject*>(system));
         }},
        /// () -> nothing
        /// Updates every studio system at once, as each simulation step does by itself: a script needs it only to hear a change before the next step.
        {"update", "", [](M& self, RUDOLuaCall&) { self.Update(); }},
    });
}
