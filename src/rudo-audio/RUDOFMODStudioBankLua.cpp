// The bank's script face: loading states, counts, string information and
// sample data. Every method returns nothing for a bank bound to nothing.
#include <vector>

#include "rudo-audio/RUDOFMODStudioBank.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using B = RUDOFMODStudioBank;

FMOD_STUDIO_BANK* BankHandle(B& self) { return static_cast<FMOD_STUDIO_BANK*>(self.mHandle); }

// A count or state: the number, or false after a failure (printed).
template <class F>
void BankNumber(B& self, RUDOLuaCall& call, F get) {
    if (!self.mHandle) return;
    int value = 0;
    if (RUDOFMODStudioCheck(get(BankHandle(self), &value)))
        call.Return(value);
    else
        call.Return(false);
}

template <class F>
void BankAction(B& self, RUDOLuaCall& call, F act) {
    if (!self.mHandle) return;
    call.Return(RUDOFMODStudioCheck(act(BankHandle(self))));
}

}  // namespace

RUDO_LUA_FACE(RUDOFMODStudioBank) {
    face.Constants({
        {"LOADING_STATE_UNLOADING", FMOD_STUDIO_LOADING_STATE_UNLOADING},
        {"LOADING_STATE_UNLOADED", FMOD_STUDIO_LOADING_STATE_UNLOADED},
        {"LOADING_STATE_LOADING", FMOD_STUDIO_LOADING_STATE_LOADING},
        {"LOADING_STATE_LOADED", FMOD_STUDIO_LOADING_STATE_LOADED},
        {"LOADING_STATE_ERROR", FMOD_STUDIO_LOADING_STATE_ERROR},
    });
    face.Methods({
        {"getBusCount", "U", [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetBusCount); }},
        {"getEventCount", "U",
         [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetEventCount); }},
        {"getEventList", "U",
         [](B& self, RUDOLuaCall&) {
             if (!self.mHandle) return;
             int count = 0;
             if (FMOD_Studio_Bank_GetEventCount(BankHandle(self), &count) != FMOD_OK || count <= 0) return;
             std::vector<FMOD_STUDIO_EVENTDESCRIPTION*> list(static_cast<size_t>(count), nullptr);
             int got = 0;
             RUDOFMODStudioCheck(FMOD_Studio_Bank_GetEventList(BankHandle(self), list.data(), count, &got));
         }},
        {"getLoadingState", "U",
         [](B& self, RUDOLuaCall& call) {
             BankNumber(self, call, [](FMOD_STUDIO_BANK* b, int* v) { return FMOD_Studio_Bank_GetLoadingState(b, v); });
         }},
        {"getSampleLoadingState", "U",
         [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetSampleLoadingState); }},
        {"getStringCount", "U",
         [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetStringCount); }},
        {"getStringInfo", "UN",
         [](B& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             if (!self.mHandle) return;
             FMOD_GUID id{};
             char path[1024];
             int retrieved = 0;
             if (!RUDOFMODStudioCheck(
                     FMOD_Studio_Bank_GetStringInfo(BankHandle(self), index, &id, path, sizeof path, &retrieved)))
                 return;
             call.Return(RUDOFMODStudioGuidText(id), path);
         }},
        {"getVCACount", "U", [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetVCACount); }},
        {"loadSampleData", "U",
         [](B& self, RUDOLuaCall& call) { BankAction(self, call, FMOD_Studio_Bank_LoadSampleData); }},
        {"unload", "U", [](B& self, RUDOLuaCall& call) { BankAction(self, call, FMOD_Studio_Bank_Unload); }},
        {"unloadSampleData", "U",
         [](B& self, RUDOLuaCall& call) { BankAction(self, call, FMOD_Studio_Bank_UnloadSampleData); }},
    });
}
