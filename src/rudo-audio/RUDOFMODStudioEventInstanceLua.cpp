// The event instance's script face: the transform's rows, then 24 methods
// that forward to the layer. An instance made by "new" hands the layer a
// null instance, which the layer answers with its invalid-handle code.
#include "rudo-audio/RUDOFMODStudioEventDescription.h"
#include "rudo-audio/RUDOFMODStudioEventInstance.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using I = RUDOFMODStudioEventInstance;

// What a by-name call asked for and the script line that asked, for a
// failure's report (out of line: the call's reader stays in registers).
bool CheckNamed(FMOD_RESULT result, const char* name, RUDOLuaState state) {
    return RUDOFMODStudioCheck(result, std::string("parameter \"") + name + "\"", state.GetScriptLine());
}

template <class V, class F>
void InstanceValue(I& self, RUDOLuaCall& call, F get) {
    V value{};
    if (RUDOFMODStudioCheck(get(self.mEventInstance, &value))) call.Return(value);
}

}  // namespace

/// local studio = RUDOFMODStudioMgr.createSystem()
/// studio:loadBankFile("tone.bank", true)
/// local beep = studio:getEvent("event:/tone"):createInstance()
/// beep:setVolume(0.8)
/// beep:start()                            -- beep:release() once nothing more is asked of it
RUDO_LUA_FACE(RUDOFMODStudioEventInstance) {
    face.Constants({
        /// Playback state: playing.
        {"PLAYBACK_PLAYING", FMOD_STUDIO_PLAYBACK_PLAYING},
        /// Playback state: holding at a sustain point until `triggerCue`.
        {"PLAYBACK_SUSTAINING", FMOD_STUDIO_PLAYBACK_SUSTAINING},
        /// Playback state: stopped (not started yet, or finished).
        {"PLAYBACK_STOPPED", FMOD_STUDIO_PLAYBACK_STOPPED},
        /// Playback state: started, sound not yet playing (loading or scheduling).
        {"PLAYBACK_STARTING", FMOD_STUDIO_PLAYBACK_STARTING},
        /// Playback state: stopping, fading out.
        {"PLAYBACK_STOPPING", FMOD_STUDIO_PLAYBACK_STOPPING},
        /// Property index for `getProperty`/`setProperty`: the channel priority (0 highest .. 256 lowest, -1 the event's own).
        {"PROPERTY_CHANNELPRIORITY", FMOD_STUDIO_EVENT_PROPERTY_CHANNELPRIORITY},
        /// Property index: the delay before a start takes effect, in samples (-1 the event's own).
        {"PROPERTY_SCHEDULE_DELAY", FMOD_STUDIO_EVENT_PROPERTY_SCHEDULE_DELAY},
        /// Property index: how far ahead the scheduling looks, in samples (-1 the event's own).
        {"PROPERTY_SCHEDULE_LOOKAHEAD", FMOD_STUDIO_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD},
        /// Property index: this instance's minimum distance in meters (-1 the event's own).
        {"PROPERTY_MINIMUM_DISTANCE", FMOD_STUDIO_EVENT_PROPERTY_MINIMUM_DISTANCE},
        /// Property index: this instance's maximum distance in meters (-1 the event's own).
        {"PROPERTY_MAXIMUM_DISTANCE", FMOD_STUDIO_EVENT_PROPERTY_MAXIMUM_DISTANCE},
        /// Listener id a script may set functions under; nothing raises it.
        {"EVENT_CREATE", I::EVENT_CREATE},
        /// Listener id a script may set functions under; nothing raises it (watch `getPlaybackState`).
        {"EVENT_START", I::EVENT_START},
        /// Listener id a script may set functions under; nothing raises it (watch `getPlaybackState`).
        {"EVENT_STOP", I::EVENT_STOP},
    });
    face.Methods({
        /// () -> nothing
        /// Returns nothing.
        {"getChannelGroup", "U", [](I&, RUDOLuaCall&) {}},
        /// () -> description: RUDOFMODStudioEventDescription
        /// The event this is an instance of; nothing for an instance made by `new`.
        {"getDescription", "U",
         [](I& self, RUDOLuaCall& call) {
             if (self.mDescription) call.Return(static_cast<RUDOLuaObject*>(self.mDescription));
         }},
        /// () -> mask: number
        /// Which listeners hear the instance, one bit each (bit 0 for listener 1).
        {"getListenerMask", "U",
         [](I& self, RUDOLuaCall& call) { InstanceValue<unsigned>(self, call, FMOD_Studio_EventInstance_GetListenerMask); }},
        /// (name: string = "") -> value: number
        /// The value of an event parameter by name; nothing (printed) when there is none.
        {"getParameterByName", "US",
         [](I& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             float value = 0;
             if (CheckNamed(FMOD_Studio_EventInstance_GetParameterByName(self.mEventInstance, name, &value, nullptr), name,
                            call))
                 call.Return(value);
         }},
        /// (data1: number = 0, data2: number = 0) -> value: number
        /// The value of an event parameter by the two numbers of its ID (from the description's `getParameterID`); nothing (printed) when there is none.
        {"getParameterByID", "UNN",
         [](I& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             float value = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetParameterByID(self.mEventInstance, id, &value, nullptr)))
                 call.Return(value);
         }},
        /// () -> pitch: number
        /// The pitch factor as set (1 unchanged, 2 an octave up).
        {"getPitch", "U",
         [](I& self, RUDOLuaCall& call) {
             float pitch = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetPitch(self.mEventInstance, &pitch, nullptr)))
                 call.Return(pitch);
         }},
        /// () -> state: number or false
        /// Where playing stands: one of the PLAYBACK_ constants; false (printed) on a failure, such as an instance already released and gone.
        {"getPlaybackState", "U",
         [](I& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PLAYBACK_STATE state = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetPlaybackState(self.mEventInstance, &state)))
                 call.Return(state);
             else
                 call.Return(false);
         }},
        /// (index: number = 0) -> value: number
        /// The value of one of the PROPERTY_ constants' properties; nothing (printed) for an unknown index.
        {"getProperty", "UN",
         [](I& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             float value = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetProperty(self.mEventInstance, index, &value)))
                 call.Return(value);
         }},
        /// () -> position: number [milliseconds]
        /// How far playing has come on the event's timeline.
        {"getTimelinePosition", "U",
         [](I& self, RUDOLuaCall& call) { InstanceValue<int>(self, call, FMOD_Studio_EventInstance_GetTimelinePosition); }},
        /// () -> volume: number
        /// The instance's volume as set (1 unchanged).
        {"getVolume", "U",
         [](I& self, RUDOLuaCall& call) {
             float volume = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetVolume(self.mEventInstance, &volume, nullptr)))
                 call.Return(volume);
         }},
        /// () -> paused: boolean
        /// Whether the instance is paused.
        {"isPaused", "U",
         [](I& self, RUDOLuaCall& call) { InstanceValue<bool>(self, call, FMOD_Studio_EventInstance_GetPaused); }},
        /// () -> virtual: boolean
        /// Whether the instance has been made silent to save channels (too quiet or too many playing); it goes on keeping time.
        {"isVirtual", "U",
         [](I& self, RUDOLuaCall& call) { InstanceValue<bool>(self, call, FMOD_Studio_EventInstance_IsVirtual); }},
        /// (paused: boolean = true) -> nothing
        /// Pauses (or, with false, resumes) the instance.
        {"pause", "U*",
         [](I& self, RUDOLuaCall& call) {
             const bool paused = call.Next(true);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetPaused(self.mEventInstance, paused));
         }},
        /// () -> ok: true or nothing
        /// Lets go of the instance: it plays to its end and then goes, and no more may be asked of it. Release an instance when it is started and needs nothing more, or it lives on; nothing (printed) on a failure.
        {"release", "U",
         [](I& self, RUDOLuaCall& call) {
             if (RUDOFMODStudioCheck(FMOD_Studio_EventInstance_Release(self.mEventInstance))) call.Return(true);
         }},
        /// (mask: number = 0) -> nothing
        /// Says which listeners hear the instance, one bit each (1 for listener 1 only); 0 is refused by the layer (printed).
        {"setListenerMask", "UN",
         [](I& self, RUDOLuaCall& call) {
             const unsigned mask = call.Next(0u);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetListenerMask(self.mEventInstance, mask));
         }},
        /// (name: string = "", value: number = 1, ignoreSeekSpeed: boolean = false) -> nothing
        /// Sets an event parameter by name; with ignoreSeekSpeed the value is taken at once instead of at the parameter's speed. A failure is printed.
        {"setParameterByName", "U***",
         [](I& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             const float value = call.Next(1.0f);
             const bool ignore = call.Next(false);
             CheckNamed(FMOD_Studio_EventInstance_SetParameterByName(self.mEventInstance, name, value, ignore), name, call);
         }},
        /// (data1: number = 0, data2: number = 0, value: number = 1, ignoreSeekSpeed: boolean = false) -> nothing
        /// Sets an event parameter by the two numbers of its ID. A failure is printed.
        {"setParameterByID", "UNNN*",
         [](I& self, RUDOLuaCall& call) {
             FMOD_STUDIO_PARAMETER_ID id;
             id.data1 = call.Next(0u);
             id.data2 = call.Next(0u);
             const float value = call.Next(1.0f);
             const bool ignore = call.Next(false);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetParameterByID(self.mEventInstance, id, value, ignore));
         }},
        /// (pitch: number = 1) -> nothing
        /// Sets the pitch factor (1 unchanged, 0.5 an octave down).
        {"setPitch", "U*",
         [](I& self, RUDOLuaCall& call) {
             const float pitch = call.Next(1.0f);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetPitch(self.mEventInstance, pitch));
         }},
        /// (index: number = 0, value: number = 1) -> nothing
        /// Sets one of the PROPERTY_ constants' properties (-1 goes back to the event's own).
        {"setProperty", "UNN",
         [](I& self, RUDOLuaCall& call) {
             const int index = call.Next(0);
             const float value = call.Next(1.0f);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetProperty(self.mEventInstance, index, value));
         }},
        /// (position: number [milliseconds] = 1) -> nothing
        /// Moves playing to this place on the event's timeline.
        {"setTimelinePosition", "UN",
         [](I& self, RUDOLuaCall& call) {
             const int position = call.Next(1);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetTimelinePosition(self.mEventInstance, position));
         }},
        /// (volume: number = 1) -> nothing
        /// Sets the instance's gain (0 silent, 1 unchanged).
        {"setVolume", "UN",
         [](I& self, RUDOLuaCall& call) {
             const float volume = call.Next(1.0f);
             RUDOFMODStudioCheck(FMOD_Studio_EventInstance_SetVolume(self.mEventInstance, volume));
         }},
        /// () -> ok: true or nothing
        /// Starts (or restarts) playing; a 3D event is heard from the instance's world place. Nothing, without a report, when the layer refuses (an instance made by `new` or released).
        {"start", "U",
         [](I& self, RUDOLuaCall& call) {
             if (FMOD_Studio_EventInstance_Start(self.mEventInstance) == FMOD_OK) call.Return(true);
         }},
        /// (allowFadeOut: boolean = false) -> ok: true or nothing
        /// Stops playing: at once by default, letting the event fade out with true (the opposite sense of a bus's `stopAllEvents`). Nothing, without a report, when the layer refuses.
        {"stop", "U*",
         [](I& self, RUDOLuaCall& call) {
             const bool fade = call.Next(false);
             const FMOD_STUDIO_STOP_MODE mode = fade ? FMOD_STUDIO_STOP_ALLOWFADEOUT : FMOD_STUDIO_STOP_IMMEDIATE;
             if (FMOD_Studio_EventInstance_Stop(self.mEventInstance, mode) == FMOD_OK) call.Return(true);
         }},
        /// () -> nothing
        /// Moves playing past the event's sustain point (see the description's `hasCue`).
        {"triggerCue", "U",
         [](I& self, RUDOLuaCall&) { RUDOFMODStudioCheck(FMOD_Studio_EventInstance_TriggerCue(self.mEventInstance)); }},
    });
}
