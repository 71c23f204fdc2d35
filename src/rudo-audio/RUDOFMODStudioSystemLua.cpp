// The studio system's script face (35 methods, eight of them registered
// without behaviour) and its wrapper cache: a Lua table from a layer handle
// (a light userdata) to the one wrapper made for it.
//
// Index: the wrapper cache · helpers · the face.
#include "rudo-audio/RUDOFMODStudioBank.h"
#include "rudo-audio/RUDOFMODStudioBus.h"
#include "rudo-audio/RUDOFMODStudioEventDescription.h"
#include "rudo-audio/RUDOFMODStudioListener.h"
#include "rudo-audio/RUDOFMODStudioSystem.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// --- the wrapper cache ----------------------------------------------------------------------

void RUDOFMODStudioSystem::PushWrapperCache(RUDOLuaState& state) {
    if (mWrapperCache.PushRef(state)) return;
    state.Pop(1);
    lua_newtable(state);
    mWrapperCache.SetRef(state, -1);
}

bool RUDOFMODStudioSystem::PushCachedWrapper(RUDOLuaState& state, void* handle) {
    PushWrapperCache(state);
    lua_pushlightuserdata(state, handle);
    lua_rawget(state, -2);
    if (!lua_isnil(state, -1)) {
        lua_remove(state, -2);
        return true;
    }
    state.Pop(2);
    return false;
}

template <class W>
void RUDOFMODStudioSystem::PushWrapper(RUDOLuaState& state, void* handle) {
    if (PushCachedWrapper(state, handle)) return;
    W* wrapper = new W;
    wrapper->mHandle = handle;
    PushWrapperCache(state);
    lua_pushlightuserdata(state, handle);
    wrapper->PushLuaUserdata(state);
    Adopt(wrapper);
    lua_rawset(state, -3);
    state.Pop(1);
    wrapper->PushLuaUserdata(state);
}

void RUDOFMODStudioSystem::PushBus(RUDOLuaState& state, void* handle) { PushWrapper<RUDOFMODStudioBus>(state, handle); }
void RUDOFMODStudioSystem::PushVCA(RUDOLuaState& state, void* handle) { PushWrapper<RUDOFMODStudioVCA>(state, handle); }
void RUDOFMODStudioSystem::PushEventDescription(RUDOLuaState& state, void* handle) {
    PushWrapper<RUDOFMODStudioEventDescription>(state, handle);
}

int RUDOFMODStudioSystem::PushParameterDescription(RUDOLuaState& state, const FMOD_STUDIO_PARAMETER_DESCRIPTION& d) {
    state.Push(d.name ? d.name : "");
    state.Push(d.id.data1);
    state.Push(d.id.data2);
    state.Push(d.minimum);
    state.Push(d.maximum);
    state.Push(d.defaultvalue);
    state.Push(d.type);
    return 7;
}

// --- helpers ------------------------------------------------------------------------------------

namespace {

using S = RUDOFMODStudioSystem;

void NoBehaviour(S&, RUDOLuaCall&) {}

// The script line that asked, for a failure's report (out of line: the
// call's reader stays in registers).
std::string AskedAt(RUDOLuaState state) { return state.GetScriptLine(); }
std::string ParameterNamed(const char* name) { return std::string("parameter \"") + name + "\""; }

// The GUID of a text argument; false (printed) when it does not parse.
bool SystemGuidArg(RUDOLuaCall& call, FMOD_GUID& id) {
    const char* text = call.Next<const char*>("");
    return RUDOFMODStudioCheck(FMOD_Studio_ParseID(text, &id), std::string("ID text \"") + text + "\"", AskedAt(call));
}

FMOD_CHANNELGROUP* SystemMasterGroup(S& self) {
    FMOD_SYSTEM* core = nullptr;
    FMOD_Studio_System_GetCoreSystem(self.mStudioSystem, &core);
    FMOD_CHANNELGROUP* group = nullptr;
    if (!RUDOFMODStudioCheck(FMOD_System_GetMasterChannelGroup(core, &group))) return nullptr;
    return group;
}

// The processor use as a table {dsp, stream, geometry, update, studio}.
void ReturnCPUUsage(RUDOLuaCall& call, const FMOD_STUDIO_CPU_USAGE& usage) {
    lua_createtable(call, 0, 5);
    call.SetField(-1, "dsp", usage.dspusage);
    call.SetField(-1, "stream", usage.streamusage);
    call.SetField(-1, "geometry", usage.geometryusage);
    call.SetField(-1, "update", usage.updateusage);
    call.SetField(-1, "studio", usage.studiousage);
    call.Returned(1);
}

}  // namespace

// --- the face ---------------------------------------------------------------------------------

/// local studio = RUDOFMODStudioMgr.createSystem()
/// studio:setMasterVolume(0.8)                      -- a gain: 0 silent, 1 unchanged
/// local bank = studio:loadBankFile("sounds.bank", true)
/// local tone = studio:getEvent("event:/tone")      -- then tone:createInstance():start()
RUDO_LUA_FACE(RUDOFMODStudioSystem) {
    face.Methods({
        // --- sending, reading and finding ---
        /// () -> nothing
        /// Sends the commands queued so far (loads, starts, parameter changes) to the sound layer now instead of at the next update.
        {"flushCommands", "U", [](S& self, RUDOLuaCall&) { FMOD_Studio_System_FlushCommands(self.mStudioSystem); }},
        /// () -> nothing
        /// Does nothing: a bank is kept from `loadBankFile`.
        {"getBank", "U", NoBehaviour},
        /// () -> nothing
        /// Does nothing: a bank is kept from `loadBankFile`.
        {"getBankByID", "U", NoBehaviour},
        /// () -> count: number
        /// The number of banks loaded; nothing (the failure printed) when the layer cannot tell.
        {"getBankCount", "U",
         [](S& self, RUDOLuaCall& call) {
             int count = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetBankCount(self.mStudioSystem, &count))) call.Return(count);
         }},
        /// () -> nothing
        /// Does nothing: a bank is kept from `loadBankFile`.
        {"getBankList", "U", NoBehaviour},
        /// () -> nothing
        /// Does nothing.
        {"getBufferUsage", "U", NoBehaviour},
        /// (path: string = "") -> bus: RUDOFMODStudioBus or nothing
        /// The bus of a loaded bank by its path ("bus:/sfx", "bus:/" for the master bus); the same object each time for one bus. Nothing (the failure printed) when no loaded bank has it.
        {"getBus", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             FMOD_STUDIO_BUS* bus = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetBus(self.mStudioSystem, path, &bus),
                                      std::string("bus \"") + path + "\"", AskedAt(call)))
                 return;
             self.PushBus(call, bus);
             call.Returned(1);
         }},
        /// (id: string = "") -> bus: RUDOFMODStudioBus or nothing
        /// The bus whose ID is this GUID text ("{xxxxxxxx-xxxx-...}", as `lookupID` gives); nothing (printed) when the text does not parse or no bus has it.
        {"getBusByID", "US",
         [](S& self, RUDOLuaCall& call) {
             FMOD_GUID id{};
             if (!SystemGuidArg(call, id)) return;
             FMOD_STUDIO_BUS* bus = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetBusByID(self.mStudioSystem, &id, &bus),
                                      "bus ID " + RUDOFMODStudioGuidText(id), AskedAt(call)))
                 return;
             self.PushBus(call, bus);
             call.Returned(1);
         }},
        /// () -> usage: table or nothing
        /// A new table {dsp, stream, geometry, update, studio} of the sound layer's CPU use in percent; nothing when the layer cannot tell.
        {"getCPUUsage", "U",
         [](S& self, RUDOLuaCall& call) {
             FMOD_STUDIO_CPU_USAGE usage{};
             if (self.GetCPUUsage(usage)) ReturnCPUUsage(call, usage);
         }},
        /// (path: string = "") -> description: RUDOFMODStudioEventDescription or nothing
        /// The event of a loaded bank by its path ("event:/tone"); the same object each time for one event. Play it through `createInstance`. Nothing (printed) when no loaded bank has it.
        {"getEvent", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             FMOD_STUDIO_EVENTDESCRIPTION* event = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetEvent(self.mStudioSystem, path, &event),
                                      std::string("event \"") + path + "\"", AskedAt(call)))
                 return;
             self.PushEventDescription(call, event);
             call.Returned(1);
         }},
        /// (id: string = "") -> description: RUDOFMODStudioEventDescription or nothing
        /// The event whose ID is this GUID text; nothing (printed) when the text does not parse or no event has it.
        {"getEventByID", "US",
         [](S& self, RUDOLuaCall& call) {
             FMOD_GUID id{};
             if (!SystemGuidArg(call, id)) return;
             FMOD_STUDIO_EVENTDESCRIPTION* event = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetEventByID(self.mStudioSystem, &id, &event),
                                      "event ID " + RUDOFMODStudioGuidText(id), AskedAt(call)))
                 return;
             self.PushEventDescription(call, event);
             call.Returned(1);
         }},
        /// (index: number = 1) -> listener: RUDOFMODStudioListener or nothing
        /// Listener 1 to 8 of the system, a transform whose place and turn say where sound is heard from (place it or attach it to the camera); only the first `getNumListeners` of them hear. Nothing for another index.
        {"getListener", "UN",
         [](S& self, RUDOLuaCall& call) {
             const unsigned index = call.Next(1u);
             if (index - 1u >= 8u || !self.mListeners[index - 1]) return;
             call.Return(static_cast<RUDOLuaObject*>(self.mListeners[index - 1]));
         }},
        /// () -> volume: number
        /// The gain of everything the system plays (1 is unchanged); nothing when the layer cannot tell.
        {"getMasterVolume", "U",
         [](S& self, RUDOLuaCall& call) {
             FMOD_CHANNELGROUP* group = SystemMasterGroup(self);
             if (!group) return;
             float volume = 0;
             if (RUDOFMODStudioCheck(FMOD_ChannelGroup_GetVolume(group, &volume))) call.Return(volume);
         }},
        /// () -> count: number
        /// How many listeners hear the system's 3D events (1 unless `setNumListeners` changed it).
        {"getNumListeners", "U",
         [](S& self, RUDOLuaCall& call) {
             int count = 1;
             RUDOFMODStudioCheck(FMOD_Studio_System_GetNumListeners(self.mStudioSystem, &count));
             call.Return(static_cast<unsigned>(count));
         }},
        /// (data1: number = 0, data2: number = 0) -> value: number
        /// The value of a global parameter by the two numbers of its ID (as `getParameterDescriptionByName` gives them); nothing (printed) when there is none.
        {"getParameterByID", "UNN",
         [](S& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             float value = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterByID(self.mStudioSystem, id, &value, nullptr)))
                 call.Return(value);
         }},
        /// (name: string = "") -> value: number
        /// The value of a global parameter by its name; nothing (printed) when there is none.
        {"getParameterByName", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             float value = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterByName(self.mStudioSystem, name, &value, nullptr),
                                     ParameterNamed(name), AskedAt(call)))
                 call.Return(value);
         }},
        /// (data1: number = 0, data2: number = 0) -> name: string, data1: number, data2: number, minimum: number, maximum: number, default: number, type: number
        /// What a global parameter is, by the two numbers of its ID; nothing (printed) when there is none.
        {"getParameterDescriptionByID", "UNN",
         [](S& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterDescriptionByID(self.mStudioSystem, id, &d)))
                 call.Returned(S::PushParameterDescription(call, d));
         }},
        /// (name: string = "") -> name: string, data1: number, data2: number, minimum: number, maximum: number, default: number, type: number
        /// What a global parameter is, by its name: its ID's two numbers (for the ...ByID methods), its range and default; nothing (printed) when there is none.
        {"getParameterDescriptionByName", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterDescriptionByName(self.mStudioSystem, name, &d),
                                     ParameterNamed(name), AskedAt(call)))
                 call.Returned(S::PushParameterDescription(call, d));
         }},
        /// () -> count: number
        /// The number of global parameters of the loaded banks; nothing when the layer cannot tell.
        {"getParameterDescriptionCount", "U",
         [](S& self, RUDOLuaCall& call) {
             int count = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterDescriptionCount(self.mStudioSystem, &count)))
                 call.Return(count);
         }},
        /// () -> nothing
        /// Does nothing.
        {"getSoundInfo", "US", NoBehaviour},
        /// (path: string = "") -> vca: RUDOFMODStudioVCA or nothing
        /// A VCA (a volume control over several buses) of a loaded bank by its path ("vca:/music"); the same object each time. Nothing (printed) when no loaded bank has it.
        {"getVCA", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             FMOD_STUDIO_VCA* vca = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetVCA(self.mStudioSystem, path, &vca),
                                      std::string("VCA \"") + path + "\"", AskedAt(call)))
                 return;
             self.PushVCA(call, vca);
             call.Returned(1);
         }},
        /// (id: string = "") -> vca: RUDOFMODStudioVCA or nothing
        /// The VCA whose ID is this GUID text; nothing (printed) when the text does not parse or no VCA has it.
        {"getVCAByID", "US",
         [](S& self, RUDOLuaCall& call) {
             FMOD_GUID id{};
             if (!SystemGuidArg(call, id)) return;
             FMOD_STUDIO_VCA* vca = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetVCAByID(self.mStudioSystem, &id, &vca),
                                      "VCA ID " + RUDOFMODStudioGuidText(id), AskedAt(call)))
                 return;
             self.PushVCA(call, vca);
             call.Returned(1);
         }},
        // --- loading banks and looking up IDs ---
        /// () -> nothing
        /// Does nothing: load banks with `loadBankFile`.
        {"loadBankCustom", "U", NoBehaviour},
        /// (path: string = "", blocking: boolean = false) -> bank: RUDOFMODStudioBank or nothing
        /// Loads a bank file, read through the game's files (relative to the game folder), and keeps it loaded with the system. With blocking true the call returns when the bank is loaded and its events can be found at once; otherwise it loads in the background (watch `getLoadingState`). Nothing (printed) when the file cannot be read or is no bank.
        {"loadBankFile", "US*",
         [](S& self, RUDOLuaCall& call) {
             const std::string path = call.Next<const char*>("");
             const bool blocking = call.Next(false);
             if (RUDOFMODStudioBank* bank = self.LoadBank(path, blocking, AskedAt(call)))
                 call.Return(static_cast<RUDOLuaObject*>(bank));
         }},
        /// () -> nothing
        /// Does nothing: load banks with `loadBankFile`.
        {"loadBankMemory", "U", NoBehaviour},
        /// () -> nothing
        /// Does nothing.
        {"loadCommandReplay", "US", NoBehaviour},
        /// (path: string = "") -> id: string
        /// The GUID text of an event, bus, VCA or bank by its path, for the ...ByID methods; nothing (printed) when the path is unknown (the bank's strings must be loaded).
        {"lookupID", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             FMOD_GUID id{};
             if (RUDOFMODStudioCheck(FMOD_Studio_System_LookupID(self.mStudioSystem, path, &id),
                                     std::string("path \"") + path + "\"", AskedAt(call)))
                 call.Return(RUDOFMODStudioGuidText(id));
         }},
        /// (id: string = "") -> path: string
        /// The path of whatever has this GUID text; nothing (printed) when the text does not parse or is unknown.
        {"lookupPath", "US",
         [](S& self, RUDOLuaCall& call) {
             FMOD_GUID id{};
             if (!SystemGuidArg(call, id)) return;
             char path[1024];
             int retrieved = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_LookupPath(self.mStudioSystem, &id, path, sizeof path, &retrieved)))
                 call.Return(static_cast<const char*>(path));
         }},
        // --- settings ---
        /// (volume: number = 1) -> nothing
        /// Sets the gain of everything the system plays (0 silent, 1 unchanged).
        {"setMasterVolume", "UN",
         [](S& self, RUDOLuaCall& call) {
             const float volume = call.Next(1.0f);
             if (FMOD_CHANNELGROUP* group = SystemMasterGroup(self)) FMOD_ChannelGroup_SetVolume(group, volume);
         }},
        /// (count: number = 1) -> nothing
        /// Sets how many of the eight listeners (the first ones) hear the system's 3D events; a count above 8 or below 0 is ignored.
        {"setNumListeners", "UN", [](S& self, RUDOLuaCall& call) { self.SetNumListeners(call.Next(1)); }},
        /// (data1: number = 0, data2: number = 0, value: number = 1, ignoreSeekSpeed: boolean = false) -> nothing
        /// Sets a global parameter by the two numbers of its ID; with ignoreSeekSpeed the value is taken at once instead of moving there at the parameter's speed. A failure is printed.
        {"setParameterByID", "UNNN*",
         [](S& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             const float value = call.Next(1.0f);
             const bool ignore = call.Next(false);
             RUDOFMODStudioCheck(FMOD_Studio_System_SetParameterByID(self.mStudioSystem, id, value, ignore));
         }},
        /// (name: string = "", value: number = 1, ignoreSeekSpeed: boolean = false) -> nothing
        /// Sets a global parameter by its name; with ignoreSeekSpeed the value is taken at once. A failure is printed.
        {"setParameterByName", "U***",
         [](S& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             const float value = call.Next(1.0f);
             const bool ignore = call.Next(false);
             RUDOFMODStudioCheck(FMOD_Studio_System_SetParameterByName(self.mStudioSystem, name, value, ignore),
                                 ParameterNamed(name), AskedAt(call));
         }},
        /// (factor: number = 1) -> nothing
        /// How many meters one world unit is: listeners and 3D event instances multiply their world places by it before the sound layer hears them (so distances attenuate in meters).
        {"setUnitsToMeters", "U*", [](S& self, RUDOLuaCall& call) { self.mUnitsToMeters = call.Next(1.0f); }},
        // --- command capture ---
        /// (file: string = "") -> nothing
        /// Starts writing every command sent to the sound layer into this file (a capture for replay tools); a failure is printed.
        {"startCommandCapture", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* file = call.Next<const char*>("");
             RUDOFMODStudioCheck(FMOD_Studio_System_StartCommandCapture(self.mStudioSystem, file, 0));
         }},
        /// () -> nothing
        /// Stops the command capture and closes its file.
        {"stopCommandCapture", "U",
         [](S& self, RUDOLuaCall&) { RUDOFMODStudioCheck(FMOD_Studio_System_StopCommandCapture(self.mStudioSystem)); }},
    });
}
