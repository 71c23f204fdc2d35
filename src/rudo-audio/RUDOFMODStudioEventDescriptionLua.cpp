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

RUDO_LUA_FACE(RUDOFMODStudioEventDescription) {
    face.Methods({
        {"createInstance", "U",
         [](D& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             FMOD_STUDIO_EVENTINSTANCE* instance = nullptr;
             if (!RUDOFMODStudioCheck(FMOD_Studio_EventDescription_CreateInstance(self.Handle(), &instance))) return;
             PushInstanceWrapper(self, call, instance);
         }},
        {"getID", "U",
         [](D& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             FMOD_GUID id{};
             if (RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetID(self.Handle(), &id)))
                 call.Return(RUDOFMODStudioGuidText(id));
         }},
        {"getInstanceCount", "U",
         [](D& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             int count = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetInstanceCount(self.Handle(), &count)))
                 call.Return(count);
             else
                 call.Return(false);
         }},
        {"getInstanceList", "U",
         [](D& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             int n = 0;
             if (!RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetInstanceCount(self.Handle(), &n))) return;
             std::vector<FMOD_STUDIO_EVENTINSTANCE*> list(static_cast<size_t>(n > 0 ? n : 0), nullptr);
             int count = 0;
             if (!RUDOFMODStudioCheck(
                     FMOD_Studio_EventDescription_GetInstanceList(self.Handle(), list.data(), n, &count)))
                 return;
             lua_checkstack(call, count + 8);
             for (int i = 0; i < count; ++i) PushInstanceWrapper(self, call, list[static_cast<size_t>(i)]);
         }},
        {"getLength", "U", [](D& self, RUDOLuaCall& call) { DescValue<int>(self, call, FMOD_Studio_EventDescription_GetLength); }},
        {"getMaximumDistance", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<float>(self, call, FMOD_Studio_EventDescription_GetMaximumDistance); }},
        {"getMinimumDistance", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<float>(self, call, FMOD_Studio_EventDescription_GetMinimumDistance); }},
        {"getParameterDescriptionByName", "US",
         [](D& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             if (!self.mHandle) return;
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             PushDescParameter(self, call, FMOD_Studio_EventDescription_GetParameterDescriptionByName(self.Handle(), name, &d), d);
         }},
        {"getParameterDescriptionByID", "UNN",
         [](D& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             if (!self.mHandle) return;
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             PushDescParameter(self, call, FMOD_Studio_EventDescription_GetParameterDescriptionByID(self.Handle(), id, &d), d);
         }},
        {"getParameterDescriptionByIndex", "UN",
         [](D& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             if (!self.mHandle) return;
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             PushDescParameter(self, call, FMOD_Studio_EventDescription_GetParameterDescriptionByIndex(self.Handle(), index, &d), d);
         }},
        {"getParameterDescriptionCount", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<int>(self, call, FMOD_Studio_EventDescription_GetParameterDescriptionCount); }},
        {"getParameterID", "US",
         [](D& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             if (!self.mHandle) return;
             FMOD_STUDIO_PARAMETER_DESCRIPTION d{};
             if (RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetParameterDescriptionByName(self.Handle(), name, &d)))
                 call.Return(d.id.data1, d.id.data2);
         }},
        {"getPath", "U",
         [](D& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             char path[1024];
             int retrieved = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetPath(self.Handle(), path, sizeof path, &retrieved)))
                 call.Return(static_cast<const char*>(path));
         }},
        {"getSampleLoadingState", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<int>(self, call, FMOD_Studio_EventDescription_GetSampleLoadingState); }},
        {"getSoundSize", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<float>(self, call, FMOD_Studio_EventDescription_GetSoundSize); }},
        {"getUserProperty", "US",
         [](D& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             if (!self.mHandle) return;
             FMOD_STUDIO_USER_PROPERTY p{};
             PushUserProperty(call, FMOD_Studio_EventDescription_GetUserProperty(self.Handle(), name, &p), p);
         }},
        {"getUserPropertyByIndex", "UN",
         [](D& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             if (!self.mHandle) return;
             FMOD_STUDIO_USER_PROPERTY p{};
             PushUserProperty(call, FMOD_Studio_EventDescription_GetUserPropertyByIndex(self.Handle(), index, &p), p);
         }},
        {"getUserPropertyCount", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<int>(self, call, FMOD_Studio_EventDescription_GetUserPropertyCount); }},
        {"hasCue", "U", [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_HasCue); }},
        {"is3D", "U", [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_Is3D); }},
        {"isOneshot", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_IsOneshot); }},
        {"isSnapshot", "U",
         [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_IsSnapshot); }},
        {"isStream", "U", [](D& self, RUDOLuaCall& call) { DescValue<bool>(self, call, FMOD_Studio_EventDescription_IsStream); }},
        {"loadSampleData", "U",
         [](D& self, RUDOLuaCall&) {
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_EventDescription_LoadSampleData(self.Handle()));
         }},
        {"releaseAllInstances", "U",
         [](D& self, RUDOLuaCall&) {
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_EventDescription_ReleaseAllInstances(self.Handle()));
         }},
        {"unloadSampleData", "U",
         [](D& self, RUDOLuaCall&) {
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_EventDescription_UnloadSampleData(self.Handle()));
         }},
    });
}
