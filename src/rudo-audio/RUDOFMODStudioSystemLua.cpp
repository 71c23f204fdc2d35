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

// The GUID of a text argument; false (printed) when it does not parse.
bool SystemGuidArg(RUDOLuaCall& call, FMOD_GUID& id) {
    const char* text = call.Next<const char*>("");
    return RUDOFMODStudioCheck(FMOD_Studio_ParseID(text, &id));
}

FMOD_CHANNELGROUP* SystemMasterGroup(S& self) {
    FMOD_SYSTEM* core = nullptr;
    FMOD_Studio_System_GetCoreSystem(self.mStudioSystem, &core);
    FMOD_CHANNELGROUP* group = nullptr;
    if (!RUDOFMODStudioCheck(FMOD_System_GetMasterChannelGroup(core, &group))) return nullptr;
    return group;
}

}  // namespace

// --- the face ---------------------------------------------------------------------------------

RUDO_LUA_FACE(RUDOFMODStudioSystem) {
    face.Methods({
        {"flushCommands", "U", [](S& self, RUDOLuaCall&) { FMOD_Studio_System_FlushCommands(self.mStudioSystem); }},
        {"getBank", "U", NoBehaviour},
        {"getBankByID", "U", NoBehaviour},
        {"getBankCount", "U",
         [](S& self, RUDOLuaCall& call) {
             int count = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetBankCount(self.mStudioSystem, &count))) call.Return(count);
         }},
        {"getBankList", "U", NoBehaviour},
        {"getBufferUsage", "U", NoBehaviour},
        {"getBus", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             FMOD_STUDIO_BUS* bus = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetBus(self.mStudioSystem, path, &bus))) return;
             self.PushBus(call, bus);
             call.Returned(1);
         }},
        {"getBusByID", "US",
         [](S& self, RUDOLuaCall& call) {
             FMOD_GUID id{};
             if (!SystemGuidArg(call, id)) return;
             FMOD_STUDIO_BUS* bus = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetBusByID(self.mStudioSystem, &id, &bus))) return;
             self.PushBus(call, bus);
             call.Returned(1);
         }},
        {"getCPUUsage", "U",
         [](S& self, RUDOLuaCall& call) {
             FMOD_STUDIO_CPU_USAGE usage{};
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetCPUUsage(self.mStudioSystem, &usage))) return;
             lua_createtable(call, 0, 5);
             call.SetField(-1, "dsp", usage.dspusage);
             call.SetField(-1, "stream", usage.streamusage);
             call.SetField(-1, "geometry", usage.geometryusage);
             call.SetField(-1, "update", usage.updateusage);
             call.SetField(-1, "studio", usage.studiousage);
             call.Returned(1);
         }},
        {"getEvent", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             FMOD_STUDIO_EVENTDESCRIPTION* event = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetEvent(self.mStudioSystem, path, &event))) return;
             self.PushEventDescription(call, event);
             call.Returned(1);
         }},
        {"getEventByID", "US",
         [](S& self, RUDOLuaCall& call) {
             FMOD_GUID id{};
             if (!SystemGuidArg(call, id)) return;
             FMOD_STUDIO_EVENTDESCRIPTION* event = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetEventByID(self.mStudioSystem, &id, &event))) return;
             self.PushEventDescription(call, event);
             call.Returned(1);
         }},
        {"getListener", "UN",
         [](S& self, RUDOLuaCall& call) {
             const unsigned index = call.Next(1u);
             if (index - 1u >= 8u || !self.mListeners[index - 1]) return;
             call.Return(static_cast<RUDOLuaObject*>(self.mListeners[index - 1]));
         }},
        {"getMasterVolume", "U",
         [](S& self, RUDOLuaCall& call) {
             FMOD_CHANNELGROUP* group = SystemMasterGroup(self);
             if (!group) return;
             float volume = 0;
             if (RUDOFMODStudioCheck(FMOD_ChannelGroup_GetVolume(group, &volume))) call.Return(volume);
         }},
        {"getNumListeners", "U",
         [](S& self, RUDOLuaCall& call) {
             int count = 1;
             RUDOFMODStudioCheck(FMOD_Studio_System_GetNumListeners(self.mStudioSystem, &count));
             call.Return(static_cast<unsigned>(count));
         }},
        {"getParameterByID", "UNN",
         [](S& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             float value = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterByID(self.mStudioSystem, id, &value, nullptr)))
                 call.Return(value);
         }},
        {"getParameterByName", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             float value = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterByName(self.mStudioSystem, name, &value, nullptr)))
                 call.Return(value);
         }},
        {"getParameterDescriptionByID", "UNN",
         [](S& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterDescriptionByID(self.mStudioSystem, id, &d)))
                 call.Returned(S::PushParameterDescription(call, d));
         }},
        {"getParameterDescriptionByName", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterDescriptionByName(self.mStudioSystem, name, &d)))
                 call.Returned(S::PushParameterDescription(call, d));
         }},
        {"getParameterDescriptionCount", "U",
         [](S& self, RUDOLuaCall& call) {
             int count = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_GetParameterDescriptionCount(self.mStudioSystem, &count)))
                 call.Return(count);
         }},
        {"getSoundInfo", "US", NoBehaviour},
        {"getVCA", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             FMOD_STUDIO_VCA* vca = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetVCA(self.mStudioSystem, path, &vca))) return;
             self.PushVCA(call, vca);
             call.Returned(1);
         }},
        {"getVCAByID", "US",
         [](S& self, RUDOLuaCall& call) {
             FMOD_GUID id{};
             if (!SystemGuidArg(call, id)) return;
             FMOD_STUDIO_VCA* vca = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_System_GetVCAByID(self.mStudioSystem, &id, &vca))) return;
             self.PushVCA(call, vca);
             call.Returned(1);
         }},
        {"loadBankCustom", "U", NoBehaviour},
        {"loadBankFile", "US*",
         [](S& self, RUDOLuaCall& call) {
             const std::string path = call.Next<const char*>("");
             const bool blocking = call.Next(false);
             RUDOFMODStudioBank* bank = new RUDOFMODStudioBank;
             self.Adopt(bank);
             if (!bank->Load(path.c_str(), blocking)) {
                 delete bank;
                 return;
             }
             call.Return(static_cast<RUDOLuaObject*>(bank));
             self.StoreBank(path, bank);
         }},
        {"loadBankMemory", "U", NoBehaviour},
        {"loadCommandReplay", "US", NoBehaviour},
        {"lookupID", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             FMOD_GUID id{};
             if (RUDOFMODStudioCheck(FMOD_Studio_System_LookupID(self.mStudioSystem, path, &id)))
                 call.Return(RUDOFMODStudioGuidText(id));
         }},
        {"lookupPath", "US",
         [](S& self, RUDOLuaCall& call) {
             FMOD_GUID id{};
             if (!SystemGuidArg(call, id)) return;
             char path[1024];
             int retrieved = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_System_LookupPath(self.mStudioSystem, &id, path, sizeof path, &retrieved)))
                 call.Return(static_cast<const char*>(path));
         }},
        {"setMasterVolume", "UN",
         [](S& self, RUDOLuaCall& call) {
             const float volume = call.Next(1.0f);
             if (FMOD_CHANNELGROUP* group = SystemMasterGroup(self)) FMOD_ChannelGroup_SetVolume(group, volume);
         }},
        {"setNumListeners", "UN", [](S& self, RUDOLuaCall& call) { self.SetNumListeners(call.Next(1)); }},
        {"setParameterByID", "UNNN*",
         [](S& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             const float value = call.Next(1.0f);
             const bool ignore = call.Next(false);
             RUDOFMODStudioCheck(FMOD_Studio_System_SetParameterByID(self.mStudioSystem, id, value, ignore));
         }},
        {"setParameterByName", "U***",
         [](S& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             const float value = call.Next(1.0f);
             const bool ignore = call.Next(false);
             RUDOFMODStudioCheck(FMOD_Studio_System_SetParameterByName(self.mStudioSystem, name, value, ignore));
         }},
        {"setUnitsToMeters", "U*", [](S& self, RUDOLuaCall& call) { self.mUnitsToMeters = call.Next(1.0f); }},
        {"startCommandCapture", "US",
         [](S& self, RUDOLuaCall& call) {
             const char* file = call.Next<const char*>("");
             RUDOFMODStudioCheck(FMOD_Studio_System_StartCommandCapture(self.mStudioSystem, file, 0));
         }},
        {"stopCommandCapture", "U",
         [](S& self, RUDOLuaCall&) { RUDOFMODStudioCheck(FMOD_Studio_System_StopCommandCapture(self.mStudioSystem)); }},
    });
}
