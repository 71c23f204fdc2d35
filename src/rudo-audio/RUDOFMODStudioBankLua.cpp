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

/// local studio = RUDOFMODStudioMgr.createSystem()
/// local bank = studio:loadBankFile("tone.bank", true)   -- kept loaded with the system
/// local events = bank:getEventCount()                     -- 1: "event:/tone"
RUDO_LUA_FACE(RUDOFMODStudioBank) {
    face.Constants({
        /// Loading state: the bank is being unloaded.
        {"LOADING_STATE_UNLOADING", FMOD_STUDIO_LOADING_STATE_UNLOADING},
        /// Loading state: the bank (or its sample data) is not loaded.
        {"LOADING_STATE_UNLOADED", FMOD_STUDIO_LOADING_STATE_UNLOADED},
        /// Loading state: still loading in the background.
        {"LOADING_STATE_LOADING", FMOD_STUDIO_LOADING_STATE_LOADING},
        /// Loading state: loaded; its events can be found and played.
        {"LOADING_STATE_LOADED", FMOD_STUDIO_LOADING_STATE_LOADED},
        /// Loading state: loading failed.
        {"LOADING_STATE_ERROR", FMOD_STUDIO_LOADING_STATE_ERROR},
    });
    face.Methods({
        /// () -> count: number or false
        /// The number of buses the bank holds; false (the failure printed) when the layer cannot tell, nothing for a bank made by `new`.
        {"getBusCount", "U", [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetBusCount); }},
        /// () -> count: number or false
        /// The number of events the bank holds; false (printed) when the layer cannot tell.
        {"getEventCount", "U",
         [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetEventCount); }},
        /// () -> nothing
        /// Returns nothing: find events by path with the system's `getEvent`.
        {"getEventList", "U",
         [](B& self, RUDOLuaCall&) {
             if (!self.mHandle) return;
             int count = 0;
             if (FMOD_Studio_Bank_GetEventCount(BankHandle(self), &count) != FMOD_OK || count <= 0) return;
             std::vector<FMOD_STUDIO_EVENTDESCRIPTION*> list(static_cast<size_t>(count), nullptr);
             int got = 0;
             RUDOFMODStudioCheck(FMOD_Studio_Bank_GetEventList(BankHandle(self), list.data(), count, &got));
         }},
        /// () -> state: number or false
        /// Where loading stands: one of the LOADING_STATE_ constants (a bank loaded without blocking starts at LOADING_STATE_LOADING); false (printed) on a failure.
        {"getLoadingState", "U",
         [](B& self, RUDOLuaCall& call) {
             BankNumber(self, call, [](FMOD_STUDIO_BANK* b, int* v) { return FMOD_Studio_Bank_GetLoadingState(b, v); });
         }},
        /// () -> state: number or false
        /// Where loading of the bank's sample data stands (LOADING_STATE_ constants); false (printed) on a failure.
        {"getSampleLoadingState", "U",
         [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetSampleLoadingState); }},
        /// () -> count: number or false
        /// The number of path strings the bank holds (a strings bank holds those of every bank); false (printed) on a failure.
        {"getStringCount", "U",
         [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetStringCount); }},
        /// (index: number = 0 [0-based]) -> id: string, path: string
        /// The GUID text and path of string `index` (counting from 0, below `getStringCount`); nothing (printed) for another index.
        {"getStringInfo", "UN",
         [](B& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             std::string id, path;
             if (self.GetStringInfo(index, id, path)) call.Return(id, path);
         }},
        /// () -> count: number or false
        /// The number of VCAs the bank holds; false (printed) on a failure.
        {"getVCACount", "U", [](B& self, RUDOLuaCall& call) { BankNumber(self, call, FMOD_Studio_Bank_GetVCACount); }},
        /// () -> ok: boolean
        /// Loads the sample data of all the bank's events ahead of play, so the first start does not wait; false (printed) on a failure.
        {"loadSampleData", "U",
         [](B& self, RUDOLuaCall& call) { BankAction(self, call, FMOD_Studio_Bank_LoadSampleData); }},
        /// () -> ok: boolean
        /// Unloads the bank: its events, buses and VCAs go, instances playing from it stop; false (printed) on a failure.
        {"unload", "U", [](B& self, RUDOLuaCall& call) { BankAction(self, call, FMOD_Studio_Bank_Unload); }},
        /// () -> ok: boolean
        /// Frees the sample data loaded by `loadSampleData`; false (printed) on a failure.
        {"unloadSampleData", "U",
         [](B& self, RUDOLuaCall& call) { BankAction(self, call, FMOD_Studio_Bank_UnloadSampleData); }},
    });
}
