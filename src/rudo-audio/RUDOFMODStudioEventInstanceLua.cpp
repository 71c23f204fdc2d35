// The event instance's script face: the transform's rows, then 24 methods
// that forward to the layer. An instance made by "new" hands the layer a
// null instance, which the layer answers with its invalid-handle code.
#include "rudo-audio/RUDOFMODStudioEventDescription.h"
#include "rudo-audio/RUDOFMODStudioEventInstance.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using I = RUDOFMODStudioEventInstance;

template <class V, class F>
void InstanceValue(I& self, RUDOLuaCall& call, F get) {
    V value{};
    if (RUDOFMODStudioCheck(get(self.mEventInstance, &value))) call.Return(value);
}

}  // namespace

RUDO_LUA_FACE(RUDOFMODStudioEventInstance) {
    face.Constants({
        {"PLAYBACK_PLAYING", FMOD_STUDIO_PLAYBACK_PLAYING},
        {"PLAYBACK_SUSTAINING", FMOD_STUDIO_PLAYBACK_SUSTAINING},
        {"PLAYBACK_STOPPED", FMOD_STUDIO_PLAYBACK_STOPPED},
        {"PLAYBACK_STARTING", FMOD_STUDIO_PLAYBACK_STARTING},
        {"PLAYBACK_STOPPING", FMOD_STUDIO_PLAYBACK_STOPPING},
        {"PROPERTY_CHANNELPRIORITY", FMOD_STUDIO_EVENT_PROPERTY_CHANNELPRIORITY},
        {"PROPERTY_SCHEDULE_DELAY", FMOD_STUDIO_EVENT_PROPERTY_SCHEDULE_DELAY},
        {"PROPERTY_SCHEDULE_LOOKAHEAD", FMOD_STUDIO_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD},
        {"PROPERTY_MINIMUM_DISTANCE", FMOD_STUDIO_EVENT_PROPERTY_MINIMUM_DISTANCE},
        {"PROPERTY_MAXIMUM_DISTANCE", FMOD_STUDIO_EVENT_PROPERTY_MAXIMUM_DISTANCE},
        {"EVENT_CREATE", I::EVENT_CREATE},
        {"EVENT_START", I::EVENT_START},
        {"EVENT_STOP", I::EVENT_STOP},
    });
    face.Methods({
        {"getChannelGroup", "U", [](I&, RUDOLuaCall&) {}},
        {"getDescription", "U",
         [](I& self, RUDOLuaCall& call) {
             if (self.mDescription) call.Return(static_cast<RUDOLuaObject*>(self.mDescription));
         }},
        {"getListenerMask", "U",
         [](I& self, RUDOLuaCall& call) { InstanceValue<unsigned>(self, call, FMOD_Studio_EventInstance_GetListenerMask); }},
        {"getParameterByName", "US",
         [](I& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             float value = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetParameterByName(self.mEventInstance, name, &value, nullptr)))
                 call.Return(value);
         }},
        {"getParameterByID", "UNN",
         [](I& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             float value = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetParameterByID(self.mEventInstance, id, &value, nullptr)))
                 call.Return(value);
         }},
        {"getPitch", "U",
         [](I& self, RUDOLuaCall& call) {
             float pitch = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetPitch(self.mEventInstance, &pitch, nullptr)))
                 call.Return(pitch);
         }},
        {"getPlaybackState", "U",
         [](I& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PLAYBACK_STATE state = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetPlaybackState(self.mEventInstance, &state)))
                 call.Return(state);
             else
                 call.Return(false);
         }},
        {"getProperty", "UN",
         [](I& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             float value = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetProperty(self.mEventInstance, index, &value)))
                 call.Return(value);
         }},
        {"getTimelinePosition", "U",
         [](I& self, RUDOLuaCall& call) { InstanceValue<int>(self, call, FMOD_Studio_EventInstance_GetTimelinePosition); }},
        {"getVolume", "U",
         [](I& self, RUDOLuaCall& call) {
             float volume = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetVolume(self.mEventInstance, &volume, nullptr)))
                 call.Return(volume);
         }},
        {"isPaused", "U",
         [](I& self, RUDOLuaCall& call) { InstanceValue<bool>(self, call, FMOD_Studio_EventInstance_GetPaused); }},
        {"isVirtual", "U",
         [](I& self, RUDOLuaCall& call) { InstanceValue<bool>(self, call, FMOD_Studio_EventInstance_IsVirtual); }},
        {"pause", "U*",
         [](I& self, RUDOLuaCall& call) {
             const bool paused = call.Next(true);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetPaused(self.mEventInstance, paused));
         }},
        {"release", "U",
         [](I& self, RUDOLuaCall& call) {
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_Release(self.mEventInstance))) call.Return(true);
         }},
        {"setListenerMask", "UN",
         [](I& self, RUDOLuaCall& call) {
             const unsigned mask = call.Next(0u);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetListenerMask(self.mEventInstance, mask));
         }},
        {"setParameterByName", "U***",
         [](I& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             const float value = call.Next(1.0f);
             const bool ignore = call.Next(false);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetParameterByName(self.mEventInstance, name, value, ignore));
         }},
        {"setParameterByID", "UNNN*",
         [](I& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             const float value = call.Next(1.0f);
             const bool ignore = call.Next(false);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetParameterByID(self.mEventInstance, id, value, ignore));
         }},
        {"setPitch", "U*",
         [](I& self, RUDOLuaCall& call) {
             const float pitch = call.Next(1.0f);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetPitch(self.mEventInstance, pitch));
         }},
        {"setProperty", "UNN",
         [](I& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             const float value = call.Next(1.0f);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetProperty(self.mEventInstance, index, value));
         }},
        {"setTimelinePosition", "UN",
         [](I& self, RUDOLuaCall& call) {
             const int position = call.Next(1);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetTimelinePosition(self.mEventInstance, position));
         }},
        {"setVolume", "UN",
         [](I& self, RUDOLuaCall& call) {
             const float volume = call.Next(1.0f);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetVolume(self.mEventInstance, volume));
         }},
        {"start", "U",
         [](I& self, RUDOLuaCall& call) {
             if (FMOD_Studio_EventInstance_Start(self.mEventInstance) == FMOD_OK) call.Return(true);
         }},
        {"stop", "U*",
         [](I& self, RUDOLuaCall& call) {
             const bool fade = call.Next(false);
             const FMOD_STUDIO_STOP_MODE mode = fade ? FMOD_STUDIO_STOP_ALLOWFADEOUT : FMOD_STUDIO_STOP_IMMEDIATE;
             if (FMOD_Studio_EventInstance_Stop(self.mEventInstance, mode) == FMOD_OK) call.Return(true);
         }},
        {"triggerCue", "U",
         [](I& self, RUDOLuaCall&) { RUDOFMODStudioCheck(FMOD_Studio_EventInstance_TriggerCue(self.mEventInstance)); }},
    });
}
