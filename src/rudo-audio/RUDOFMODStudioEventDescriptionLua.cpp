// The event description's script face: 26 methods that forward to the
// layer. Every method returns nothing for a description bound to nothing.
#include <vector>

#include "rudo-audio/RUDOFMODStudioEventDescription.h"
#include "rudo-audio/RUDOFMODStudioEventInstance.h"
#include "rudo-audio/RUDOFMODStudioSystem.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using D = RUDOFMODStudioEventDescription;

template <class V, class F>
void DescValue(D& self, RUDOLuaCall& call, F get) {
    if (!self.mHandle) return;
    V value{};
    if (RUDOFMODStudioCheck(get(self.Handle(), &value))) call.Return(value);
}

void PushDescParameter(D& self, RUDOLuaCall& call, FMOD_RESULT result,
                       const FMOD_STUDIO_PARAMETER_DESCRIPTION& description) {
    (void)self;
    if (!RUDOFMODStudioCheck(result)) return;
    call.Returned(RUDOFMODStudioSystem::PushParameterDescription(call, description));
}

void PushUserProperty(RUDOLuaCall& call, FMOD_RESULT result, const FMOD_STUDIO_USER_PROPERTY& p) {
    if (!RUDOFMODStudioCheck(result)) return;
    switch (p.type) {
        case FMOD_STUDIO_USER_PROPERTY_TYPE_INTEGER:
            call.Return(p.intvalue);
            break;
        case FMOD_STUDIO_USER_PROPERTY_TYPE_BOOLEAN:
            call.Return(p.boolvalue != 0);
            break;
        case FMOD_STUDIO_USER_PROPERTY_TYPE_FLOAT:
            call.Return(p.floatvalue);
            break;
        case FMOD_STUDIO_USER_PROPERTY_TYPE_STRING:
            call.Return(p.stringvalue);
            break;
        default:
            break;
    }
}

// Pushes the wrapper of an instance; false when there is none to push.
bool PushInstanceWrapper(D& self, RUDOLuaCall& call, FMOD_STUDIO_EVENTINSTANCE* instance) {
    RUDOFMODStudioEventInstance* wrapper = RUDOFMODStudioEventInstance::AffirmWrapper(&self, instance);
    if (!wrapper) return false;
    call.Return(static_cast<RUDOLuaObject*>(wrapper));
    return true;
}

}  // namespace

/// local studio = RUDOFMODStudioMgr.createSystem()
/// studio:loadBankFile("tone.bank", true)
/// local tone = studio:getEvent("event:/tone")
/// local once = tone:isOneshot()           -- true: it ends by itself
RUDO_LUA_FACE(RUDOFMODStudioEventDescription) {
    face.Methods({
        /// () -> instance: RUDOFMODStudioEventInstance or nothing
        /// Makes a new instance of the event, stopped: `start` it to hear it and `release` it when nothing more is asked of it. A 3D event is heard from where the instance is placed. Nothing (printed) on a failure or for a description made by `new`.
        {"createInstance", "U",
         [](D& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             FMOD_STUDIO_EVENTINSTANCE* instance = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_EventDescription_CreateInstance(self.Handle(), &instance))) return;
             PushInstanceWrapper(self, call, instance);
         }},
        /// () -> id: string
        /// The event's GUID text.
        {"getID", "U",
         [](D& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             FMOD_GUID id{};
             if (RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetID(self.Handle(), &id)))
                 call.Return(RUDOFMODStudioGuidText(id));
         }},
        /// () -> count: number or false
        /// How many instances of the event exist; false (printed) on a failure.
        {"getInstanceCount", "U",
         [](D& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             int count = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetInstanceCount(self.Handle(), &count)))
                 call.Return(count);
             else
                 call.Return(false);
         }},
        /// () -> instance...: RUDOFMODStudioEventInstance
        /// Every instance of the event, each as a separate result.
        {"getInstanceList", "U",
         [](D& self, RUDOLuaCall& call) {
             std::vector<FMOD_STUDIO_EVENTINSTANCE*> list;
             if (!self.GetInstanceList(list)) return;
             lua_checkstack(call, static_cast<int>(list.size()) + 8);
             for (FMOD_STUDIO_EVENTINSTANCE* instance : list) PushInstanceWrapper(self, call, instance);
         }},
        /// () -> length: number [milliseconds]
        /// The event's length in milliseconds (0 for one that loops or has no end).
        {"getLength", "U", [](D& self, RUDOLuaCall& call) { DescValue<int>(self, call, FMOD_Studio_EventDescription_GetLength); }},
        /// () -> distance: number [meters]
        /// The distance beyond which a 3D event is heard no more quietly.
        {"getMaximumDistance", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<float>(self, call, FMOD_Studio_EventDescription_GetMaximumDistance); }},
        /// () -> distance: number [meters]
        /// The distance within which a 3D event is heard at full volume.
        {"getMinimumDistance", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<float>(self, call, FMOD_Studio_EventDescription_GetMinimumDistance); }},
        /// (name: string = "") -> name: string, data1: number, data2: number, minimum: number, maximum: number, default: number, type: number
        /// What an event parameter is, by its name: its ID's two numbers, range and default; nothing (printed) when the event has none by that name.
        {"getParameterDescriptionByName", "US",
         [](D& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             if (!self.mHandle) return;
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             PushDescParameter(self, call, FMOD_Studio_EventDescription_GetParameterDescriptionByName(self.Handle(), name, &d), d);
         }},
        /// (data1: number = 0, data2: number = 0) -> name: string, data1: number, data2: number, minimum: number, maximum: number, default: number, type: number
        /// What an event parameter is, by the two numbers of its ID; nothing (printed) when there is none.
        {"getParameterDescriptionByID", "UNN",
         [](D& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             if (!self.mHandle) return;
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             PushDescParameter(self, call, FMOD_Studio_EventDescription_GetParameterDescriptionByID(self.Handle(), id, &d), d);
         }},
        /// (index: number = 0 [0-based]) -> name: string, data1: number, data2: number, minimum: number, maximum: number, default: number, type: number
        /// What event parameter `index` is (from 0, below `getParameterDescriptionCount`); nothing (printed) for another index.
        {"getParameterDescriptionByIndex", "UN",
         [](D& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             if (!self.mHandle) return;
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             PushDescParameter(self, call, FMOD_Studio_EventDescription_GetParameterDescriptionByIndex(self.Handle(), index, &d), d);
         }},
        /// () -> count: number
        /// The number of the event's parameters.
        {"getParameterDescriptionCount", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<int>(self, call, FMOD_Studio_EventDescription_GetParameterDescriptionCount); }},
        /// (name: string = "") -> data1: number, data2: number
        /// The two numbers of an event parameter's ID, for the instance's `getParameterByID` and `setParameterByID`; nothing (printed) when there is none by that name.
        {"getParameterID", "US",
         [](D& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             if (!self.mHandle) return;
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             if (RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetParameterDescriptionByName(self.Handle(), name, &d)))
                 call.Return(d.id.data1, d.id.data2);
         }},
        /// () -> path: string
        /// The event's path ("event:/tone").
        {"getPath", "U",
         [](D& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             char path[1024];
             int retrieved = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetPath(self.Handle(), path, sizeof path, &retrieved)))
                 call.Return(static_cast<const char*>(path));
         }},
        /// () -> state: number
        /// Where loading of the event's sample data stands (the bank's LOADING_STATE_ constants).
        {"getSampleLoadingState", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<int>(self, call, FMOD_Studio_EventDescription_GetSampleLoadingState); }},
        /// () -> size: number [meters]
        /// The event's largest spatial size, for sounds that come from an area rather than a point.
        {"getSoundSize", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<float>(self, call, FMOD_Studio_EventDescription_GetSoundSize); }},
        /// (name: string = "") -> value: number, boolean or string
        /// The value of a user property set on the event in the authoring tool; nothing (printed) when there is none by that name.
        {"getUserProperty", "US",
         [](D& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             if (!self.mHandle) return;
             FMOD_STUDIO_USER_PROPERTY p{};
             PushUserProperty(call, FMOD_Studio_EventDescription_GetUserProperty(self.Handle(), name, &p), p);
         }},
        /// (index: number = 0 [0-based]) -> value: number, boolean or string
        /// The value of user property `index` (from 0); nothing (printed) for another index.
        {"getUserPropertyByIndex", "UN",
         [](D& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             if (!self.mHandle) return;
             FMOD_STUDIO_USER_PROPERTY p{};
             PushUserProperty(call, FMOD_Studio_EventDescription_GetUserPropertyByIndex(self.Handle(), index, &p), p);
         }},
        /// () -> count: number
        /// The number of the event's user properties.
        {"getUserPropertyCount", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<int>(self, call, FMOD_Studio_EventDescription_GetUserPropertyCount); }},
        /// () -> hasCue: boolean
        /// Whether the event holds a cue that an instance's `triggerCue` moves past.
        {"hasCue", "U", [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_HasCue); }},
        /// () -> is3D: boolean
        /// Whether the event is placed in space (heard from its instance's place by the listeners).
        {"is3D", "U", [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_Is3D); }},
        /// () -> oneshot: boolean
        /// Whether the event ends by itself (no loop, no sustain).
        {"isOneshot", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_IsOneshot); }},
        /// () -> snapshot: boolean
        /// Whether the event is a snapshot (a mix change) rather than a sound.
        {"isSnapshot", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_IsSnapshot); }},
        /// () -> stream: boolean
        /// Whether the event's sound streams from the file as it plays.
        {"isStream", "U", [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_IsStream); }},
        /// () -> nothing
        /// Loads the event's sample data ahead of play so the first start does not wait; a failure is printed.
        {"loadSampleData", "U",
         [](D& self, RUDOLuaCall&) {
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_EventDescription_LoadSampleData(self.Handle()));
         }},
        /// () -> nothing
        /// Releases every instance of the event: each plays to its end, then goes.
        {"releaseAllInstances", "U",
         [](D& self, RUDOLuaCall&) {
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_EventDescription_ReleaseAllInstances(self.Handle()));
         }},
        /// () -> nothing
        /// Frees the sample data loaded by `loadSampleData`.
        {"unloadSampleData", "U",
         [](D& self, RUDOLuaCall&) {
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_EventDescription_UnloadSampleData(self.Handle()));
         }},
    });
}
