// Event descriptions and event instances of the studio layer: creation and
// release, the playback state machine, parameters, properties, timeline,
// 3D attributes and user data.
//
// Playback: "start" makes an instance STARTING and the next update PLAYING
// (the mixer plays only PLAYING and STOPPING ones). A stop that allows the
// fade-out makes it STOPPING: the mixer ramps it down over the event's fade
// time and the update after the ramp makes it STOPPED. An immediate stop
// is STOPPED at once. A oneshot that played its sound out is STOPPED by the
// next update. A released instance is destroyed by the first update that
// finds it STOPPED; its handle is stale from then on.
//
// Sections: state machine; event descriptions; event instances.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "studio/StudioInternal.h"

namespace studio {

// ---------------------------------------------------------------------------
// State machine

void DestroyInstance(System* system, uint64_t instanceHandle) {
    // The work starts from the handle and not from a pointer, so a second call for an instance
    // that is already gone finds nothing and returns.
    Instance* inst = Find<Instance>(AsHandle<void>(instanceHandle));
    if (!inst) return;
    // When no description is found only its list is left alone; the instance is still taken out of
    // the system and removed.
    if (EventDesc* desc = Find<EventDesc>(AsHandle<void>(inst->desc ? inst->desc->handle : 0))) {
        auto& list = desc->instances;
        // std::remove only moves the kept handles to the front; the erase is what shortens the
        // list.
        list.erase(std::remove(list.begin(), list.end(), instanceHandle), list.end());
    }
    auto& all = system->instances;
    all.erase(std::remove(all.begin(), all.end(), instanceHandle), all.end());
    // This comes last so that neither list is left with the handle of a removed object. The inst
    // pointer must not be used after it.
    RemoveObject(instanceHandle);
}

// Moves each instance on by at most one state per call, then destroys those that are both stopped
// and released. Start and Stop only set up the state that this function acts on.
void AdvanceInstances(System* system) {
    // The loop runs over a copy of the list because DestroyInstance erases from system->instances,
    // which would invalidate the iterators of a loop over the list itself.
    for (uint64_t h : std::vector<uint64_t>(system->instances)) {
        Instance* inst = Find<Instance>(AsHandle<void>(h));
        if (!inst) continue;
        switch (inst->state) {
            case FMOD_STUDIO_PLAYBACK_STARTING:
                inst->state = FMOD_STUDIO_PLAYBACK_PLAYING;
                break;
            case FMOD_STUDIO_PLAYBACK_PLAYING:
                // Start clears reachedEnd, so a flag left from an earlier run cannot end a
                // restarted instance here.
                if (inst->reachedEnd) inst->state = FMOD_STUDIO_PLAYBACK_STOPPED;
                break;
            case FMOD_STUDIO_PLAYBACK_STOPPING:
                // Start sets fade to 1, and a stop with a fade lets it run down to 0. Reaching the
                // end of the sound finishes the stop early, even with some of the fade left.
                if (inst->fade <= 0 || inst->reachedEnd) inst->state = FMOD_STUDIO_PLAYBACK_STOPPED;
                break;
            default:
                break;
        }
        // The test follows the switch so that an instance which became STOPPED just now is
        // destroyed in the same update. Both conditions are needed: a stopped instance that was
        // not released stays and can be started again, and a released one that still plays is left
        // to finish.
        if (inst->state == FMOD_STUDIO_PLAYBACK_STOPPED && inst->releaseRequested) DestroyInstance(system, h);
    }
}

}  // namespace studio

using namespace studio;

namespace {

// Turns a public handle into the description, or sets out to null and reports an invalid handle.
// The call is logged only after the lookup because the system to log to is reached through the
// object, so calls on stale handles are not logged here.
FMOD_RESULT LiveDesc(FMOD_ED* handle, EventDesc*& out) {
    out = Find<EventDesc>(handle);
    if (!out) return FMOD_ERR_INVALID_HANDLE;
    LogCall(out->bank->system);
    return FMOD_OK;
}

// Does for instances what LiveDesc does for descriptions. The instance functions below go through
// it before they look at their other arguments, so a stale handle is reported ahead of a bad
// argument.
FMOD_RESULT LiveInstance(FMOD_EI* handle, Instance*& out) {
    out = Find<Instance>(handle);
    if (!out) return FMOD_ERR_INVALID_HANDLE;
    LogCall(out->system);
    return FMOD_OK;
}

// The name is handed out as a pointer into the parameter's own string, not as a copy. It is valid
// only as long as that parameter exists and its name is unchanged, so a caller who needs it for
// longer has to copy it.
void FillEventParameter(const studiobank::Parameter& p, FMOD_STUDIO_PARAMETER_DESCRIPTION* out) {
    out->name = p.name.c_str();
    out->id = p.id;
    out->minimum = p.minimum;
    out->maximum = p.maximum;
    out->defaultvalue = p.defaultValue;
    out->type = p.type;
    out->flags = p.flags;
}

// Only the value member that belongs to the type is written, so a reader must look at type before
// picking a member. A string value is borrowed from the definition in the same way as the name.
void FillProperty(const studiobank::UserProperty& p, FMOD_STUDIO_USER_PROPERTY* out) {
    out->name = p.name.c_str();
    out->type = p.type;
    switch (p.type) {
        case FMOD_STUDIO_USER_PROPERTY_TYPE_FLOAT:
            out->floatvalue = p.floatValue;
            break;
        case FMOD_STUDIO_USER_PROPERTY_TYPE_STRING:
            out->stringvalue = p.stringValue.c_str();
            break;
        // Every type other than float and string is passed on through intvalue.
        default:
            out->intvalue = p.intValue;
            break;
    }
}

// Callers pass either a name or an id and null for the other. Names match without regard to case,
// ids need both halves equal, and the first match wins. The result points into the instance's own
// vector, so a change made through it affects this instance alone; null means no match.
Parameter* FindEventParameter(Instance* inst, const char* name, const FMOD_STUDIO_PARAMETER_ID* id) {
    for (Parameter& p : inst->parameters) {
        if (name && strcasecmp(p.desc.name.c_str(), name) == 0) return &p;
        if (id && p.desc.id.data1 == id->data1 && p.desc.id.data2 == id->data2) return &p;
    }
    return nullptr;
}

// An event's parameter is looked up before its value is checked.
FMOD_RESULT SetEventParameter(Parameter* p, float value) {
    if (!p) return FMOD_ERR_EVENT_NOTFOUND;
    // Infinities are refused along with NaN, so WriteParameter gets only finite values from here.
    if (!std::isfinite(value)) return FMOD_ERR_INVALID_FLOAT;
    return WriteParameter(p, value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Event descriptions

FMOD_RESULT FMOD_Studio_EventDescription_CreateInstance(FMOD_ED* handle, FMOD_STUDIO_EVENTINSTANCE** out) {
    STUDIO_ENTER("EventDescription_CreateInstance");
    EventDesc* desc = nullptr;
    // The test relies on FMOD_OK being zero: any other result makes the condition true and is
    // returned at once. As the handle is checked first, a stale handle with a null out pointer
    // gives the handle error.
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!out) return FMOD_ERR_INVALID_PARAM;
    auto inst = std::make_unique<Instance>();
    inst->system = desc->bank->system;
    inst->desc = desc;
    // Each instance gets its own copy of every parameter, set to the default. Values set later on
    // one instance therefore change neither the definition nor the other instances of the event.
    for (const studiobank::Parameter& p : desc->def.parameters) {
        Parameter v;
        v.desc = p;
        v.value = p.defaultValue;
        inst->parameters.push_back(v);
    }
    // Both distances begin at -1, which is no real distance, so GetProperty returns -1 for them
    // until SetProperty stores something else.
    inst->properties[FMOD_STUDIO_EVENT_PROPERTY_MINIMUM_DISTANCE] = -1;
    inst->properties[FMOD_STUDIO_EVENT_PROPERTY_MAXIMUM_DISTANCE] = -1;
    // The system pointer has to be saved before the next statement, because std::move leaves inst
    // empty and it can no longer be read.
    System* system = inst->system;
    const uint64_t h = AddObject(std::move(inst), Kind::INSTANCE);
    // The handle goes into two lists. This one serves the count, the instance list and
    // ReleaseAllInstances; the system's list is the one AdvanceInstances walks. DestroyInstance
    // takes it out of both.
    desc->instances.push_back(h);
    system->instances.push_back(h);
    *out = AsHandle<FMOD_STUDIO_EVENTINSTANCE>(h);
    return FMOD_OK;
}

// Counts instances until they are destroyed, so stopped ones are included, and so are released
// ones still waiting for an update.
FMOD_RESULT FMOD_Studio_EventDescription_GetInstanceCount(FMOD_ED* handle, int* count) {
    STUDIO_ENTER("EventDescription_GetInstanceCount");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(desc->instances.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetInstanceList(FMOD_ED* handle, FMOD_STUDIO_EVENTINSTANCE** array,
                                                         int capacity, int* count) {
    STUDIO_ENTER("EventDescription_GetInstanceList");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    // A null array is accepted when capacity is 0; the call then writes no handles and reports a
    // count of 0.
    if (capacity < 0 || (capacity > 0 && !array)) return FMOD_ERR_INVALID_PARAM;
    // The count given back is the number of handles written, not the number that exist: with 5
    // instances and a capacity of 2 it is 2. GetInstanceCount gives the full number for sizing the
    // array.
    const int n = std::min(capacity, static_cast<int>(desc->instances.size()));
    for (int i = 0; i < n; ++i) array[i] = AsHandle<FMOD_STUDIO_EVENTINSTANCE>(desc->instances[static_cast<size_t>(i)]);
    if (count) *count = n;
    return FMOD_OK;
}

// Destroys the instances at once, with no fade and no wait for an update, unlike
// EventInstance_Release, which only marks one. Handles to them that callers still hold are stale
// when this returns.
FMOD_RESULT FMOD_Studio_EventDescription_ReleaseAllInstances(FMOD_ED* handle) {
    STUDIO_ENTER("EventDescription_ReleaseAllInstances");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    // A copy again, since DestroyInstance shortens desc->instances while the loop runs.
    for (uint64_t h : std::vector<uint64_t>(desc->instances)) {
        Instance* inst = Find<Instance>(AsHandle<void>(h));
        if (!inst) continue;
        inst->state = FMOD_STUDIO_PLAYBACK_STOPPED;
        DestroyInstance(inst->system, h);
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetParameterDescriptionCount(FMOD_ED* handle, int* count) {
    STUDIO_ENTER("EventDescription_GetParameterDescriptionCount");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(desc->def.parameters.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetParameterDescriptionByIndex(FMOD_ED* handle, int index,
                                                                        FMOD_STUDIO_PARAMETER_DESCRIPTION* out) {
    STUDIO_ENTER("EventDescription_GetParameterDescriptionByIndex");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index. With 3
    // parameters the valid indexes are 0 to 2, and an event without parameters refuses every
    // index.
    if (!out || index < 0 || index >= static_cast<int>(desc->def.parameters.size())) return FMOD_ERR_INVALID_PARAM;
    FillEventParameter(desc->def.parameters[static_cast<size_t>(index)], out);
    return FMOD_OK;
}

// Names are compared without regard to case, as in FindEventParameter, so a name found here is
// also found on an instance of the event.
FMOD_RESULT FMOD_Studio_EventDescription_GetParameterDescriptionByName(FMOD_ED* handle, const char* name,
                                                                       FMOD_STUDIO_PARAMETER_DESCRIPTION* out) {
    STUDIO_ENTER("EventDescription_GetParameterDescriptionByName");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!name || !out) return FMOD_ERR_INVALID_PARAM;
    for (const studiobank::Parameter& p : desc->def.parameters)
        if (strcasecmp(p.name.c_str(), name) == 0) {
            FillEventParameter(p, out);
            return FMOD_OK;
        }
    return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetParameterDescriptionByID(FMOD_ED* handle, FMOD_STUDIO_PARAMETER_ID id,
                                                                     FMOD_STUDIO_PARAMETER_DESCRIPTION* out) {
    STUDIO_ENTER("EventDescription_GetParameterDescriptionByID");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!out) return FMOD_ERR_INVALID_PARAM;
    // An id matches only when both halves agree; sharing one half is not enough.
    for (const studiobank::Parameter& p : desc->def.parameters)
        if (p.id.data1 == id.data1 && p.id.data2 == id.data2) {
            FillEventParameter(p, out);
            return FMOD_OK;
        }
    return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetUserPropertyCount(FMOD_ED* handle, int* count) {
    STUDIO_ENTER("EventDescription_GetUserPropertyCount");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(desc->def.properties.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetUserPropertyByIndex(FMOD_ED* handle, int index,
                                                                FMOD_STUDIO_USER_PROPERTY* out) {
    STUDIO_ENTER("EventDescription_GetUserPropertyByIndex");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    // The same bounds rule as for parameters: the index has to be checked while it is still
    // signed.
    if (!out || index < 0 || index >= static_cast<int>(desc->def.properties.size())) return FMOD_ERR_INVALID_PARAM;
    FillProperty(desc->def.properties[static_cast<size_t>(index)], out);
    return FMOD_OK;
}

// Property names must match exactly, case included, unlike parameter names: a property stored as
// "Range" is not found as "range".
FMOD_RESULT FMOD_Studio_EventDescription_GetUserProperty(FMOD_ED* handle, const char* name,
                                                         FMOD_STUDIO_USER_PROPERTY* out) {
    STUDIO_ENTER("EventDescription_GetUserProperty");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!name || !out) return FMOD_ERR_INVALID_PARAM;
    for (const studiobank::UserProperty& p : desc->def.properties)
        if (p.name == name) {
            FillProperty(p, out);
            return FMOD_OK;
        }
    return FMOD_ERR_EVENT_NOTFOUND;
}

namespace {
// Shared body of the five yes-or-no queries that follow. Each of them passes the bit it asks
// about, and the answer comes from the definition, so it is the same for every instance of the
// event.
FMOD_RESULT EventFlag(FMOD_ED* handle, uint32_t flag, bool* value) {
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!value) return FMOD_ERR_INVALID_PARAM;
    *value = (desc->def.flags & flag) != 0;
    return FMOD_OK;
}
}  // namespace

FMOD_RESULT FMOD_Studio_EventDescription_Is3D(FMOD_ED* d, bool* v) {
    STUDIO_ENTER("EventDescription_Is3D");
    return EventFlag(d, studiobank::EVENT_3D, v);
}
FMOD_RESULT FMOD_Studio_EventDescription_IsOneshot(FMOD_ED* d, bool* v) {
    STUDIO_ENTER("EventDescription_IsOneshot");
    return EventFlag(d, studiobank::EVENT_ONESHOT, v);
}
FMOD_RESULT FMOD_Studio_EventDescription_IsSnapshot(FMOD_ED* d, bool* v) {
    STUDIO_ENTER("EventDescription_IsSnapshot");
    return EventFlag(d, studiobank::EVENT_SNAPSHOT, v);
}
FMOD_RESULT FMOD_Studio_EventDescription_IsStream(FMOD_ED* d, bool* v) {
    STUDIO_ENTER("EventDescription_IsStream");
    return EventFlag(d, studiobank::EVENT_STREAM, v);
}
FMOD_RESULT FMOD_Studio_EventDescription_HasCue(FMOD_ED* d, bool* v) {
    STUDIO_ENTER("EventDescription_HasCue");
    return EventFlag(d, studiobank::EVENT_CUE, v);
}

// The length is kept on the description itself, while the distance and size getters below read the
// definition.
FMOD_RESULT FMOD_Studio_EventDescription_GetLength(FMOD_ED* handle, int* length) {
    STUDIO_ENTER("EventDescription_GetLength");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!length) return FMOD_ERR_INVALID_PARAM;
    *length = desc->lengthMs;
    return FMOD_OK;
}

// Returns the value of the definition. A distance set on an instance with SetProperty does not
// show up here.
FMOD_RESULT FMOD_Studio_EventDescription_GetMinimumDistance(FMOD_ED* handle, float* distance) {
    STUDIO_ENTER("EventDescription_GetMinimumDistance");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!distance) return FMOD_ERR_INVALID_PARAM;
    *distance = desc->def.minDistance;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetMaximumDistance(FMOD_ED* handle, float* distance) {
    STUDIO_ENTER("EventDescription_GetMaximumDistance");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!distance) return FMOD_ERR_INVALID_PARAM;
    *distance = desc->def.maxDistance;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetSoundSize(FMOD_ED* handle, float* size) {
    STUDIO_ENTER("EventDescription_GetSoundSize");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!size) return FMOD_ERR_INVALID_PARAM;
    *size = desc->def.soundSize;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_LoadSampleData(FMOD_ED* handle) {
    STUDIO_ENTER("EventDescription_LoadSampleData");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    // This is a flag and not a counter, so two loads are undone by a single unload.
    desc->sampleDataLoaded = true;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_UnloadSampleData(FMOD_ED* handle) {
    STUDIO_ENTER("EventDescription_UnloadSampleData");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    // Unloading without a load before it is an error, and so is a second unload in a row. Only the
    // event's own request is looked at here, not the bank's state or live instances.
    if (!desc->sampleDataLoaded) return FMOD_ERR_STUDIO_NOT_LOADED;
    desc->sampleDataLoaded = false;
    return FMOD_OK;
}

// The answer combines three sources, so it can still be LOADED right after a successful
// UnloadSampleData, for instance while one instance of the event exists.
FMOD_RESULT FMOD_Studio_EventDescription_GetSampleLoadingState(FMOD_ED* handle, FMOD_STUDIO_LOADING_STATE* state) {
    STUDIO_ENTER("EventDescription_GetSampleLoadingState");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!state) return FMOD_ERR_INVALID_PARAM;
    // Sample data is in memory while asked for, by the event, its bank or a
    // live instance.
    const bool loaded = desc->sampleDataLoaded || !desc->instances.empty() ||
                        desc->bank->sampleState == FMOD_STUDIO_LOADING_STATE_LOADED;
    *state = loaded ? FMOD_STUDIO_LOADING_STATE_LOADED : FMOD_STUDIO_LOADING_STATE_UNLOADED;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetID(FMOD_ED* handle, FMOD_GUID* id) {
    STUDIO_ENTER("EventDescription_GetID");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    if (!id) return FMOD_ERR_INVALID_PARAM;
    *id = desc->def.guid;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventDescription_GetPath(FMOD_ED* handle, char* path, int size, int* retrieved) {
    STUDIO_ENTER("EventDescription_GetPath");
    EventDesc* desc = nullptr;
    if (FMOD_RESULT r = LiveDesc(handle, desc)) return r;
    // The buffer, its size and the retrieved pointer go to CopyText as they came, and its result
    // is the result of this call.
    return CopyText(desc->def.path, path, size, retrieved);
}

// ---------------------------------------------------------------------------
// Event instances

FMOD_RESULT FMOD_Studio_EventInstance_Start(FMOD_EI* handle) {
    STUDIO_ENTER("EventInstance_Start");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // A restart plays from the beginning.
    inst->cursor = 0;
    // The fade goes back to full and its step to zero, so a restart in the middle of a fade-out
    // does not carry on with the old ramp.
    inst->fade = 1;
    inst->fadeStep = 0;
    // If this stayed true, the first update would make the instance PLAYING and the second would
    // stop it.
    inst->reachedEnd = false;
    // Start works from every state and leaves paused and releaseRequested alone. A released
    // instance that is started again before it is destroyed therefore plays on and is destroyed
    // after its next stop.
    inst->state = FMOD_STUDIO_PLAYBACK_STARTING;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_Stop(FMOD_EI* handle, FMOD_STUDIO_STOP_MODE mode) {
    STUDIO_ENTER("EventInstance_Stop");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // The mode is checked before the state, so a bad mode is reported even for an instance that is
    // already stopped.
    if (mode != FMOD_STUDIO_STOP_ALLOWFADEOUT && mode != FMOD_STUDIO_STOP_IMMEDIATE) return FMOD_ERR_INVALID_PARAM;
    if (inst->state == FMOD_STUDIO_PLAYBACK_STOPPED) return FMOD_OK;
    const uint32_t fadeMs = inst->desc->def.fadeOutMs;
    // An event without a fade time stops at once in either mode, which also keeps the division
    // below away from zero. An instance still STARTING has not been mixed since its start, so it
    // has nothing to fade.
    if (mode == FMOD_STUDIO_STOP_IMMEDIATE || fadeMs == 0 || inst->state == FMOD_STUDIO_PLAYBACK_STARTING) {
        inst->state = FMOD_STUDIO_PLAYBACK_STOPPED;
    } else if (inst->state != FMOD_STUDIO_PLAYBACK_STOPPING) {
        // Reached only from a state other than STOPPING, so a second stop with fade-out keeps the
        // running ramp and does not begin a new one.
        inst->state = FMOD_STUDIO_PLAYBACK_STOPPING;
        // The step is the part of full level lost per sample at 48000 samples a second. A fade of
        // 500 ms covers 24000 samples, so the step is 1000 / (500 * 48000) = 1/24000. The product
        // is formed in double and cannot overflow the 32-bit fade time.
        inst->fadeStep = 1000.0 / (fadeMs * 48000.0);
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_Release(FMOD_EI* handle) {
    STUDIO_ENTER("EventInstance_Release");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // Only marks the instance; the handle stays usable until AdvanceInstances finds it STOPPED. A
    // playing instance is not cut off by this, so one that does not end by itself also needs a
    // Stop.
    inst->releaseRequested = true;
    return FMOD_OK;
}

// Reports the stored state, which moves on with updates: straight after Start it reads STARTING,
// however much time has passed, until the next update runs.
FMOD_RESULT FMOD_Studio_EventInstance_GetPlaybackState(FMOD_EI* handle, FMOD_STUDIO_PLAYBACK_STATE* state) {
    STUDIO_ENTER("EventInstance_GetPlaybackState");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!state) return FMOD_ERR_INVALID_PARAM;
    *state = inst->state;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_SetPaused(FMOD_EI* handle, bool paused) {
    STUDIO_ENTER("EventInstance_SetPaused");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // Pausing is kept apart from the playback state. AdvanceInstances does not look at it, so a
    // paused instance still goes from STARTING to PLAYING, and GetPlaybackState does not reveal
    // the pause.
    inst->paused = paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_GetPaused(FMOD_EI* handle, bool* paused) {
    STUDIO_ENTER("EventInstance_GetPaused");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!paused) return FMOD_ERR_INVALID_PARAM;
    *paused = inst->paused;
    return FMOD_OK;
}

// Changes nothing in the instance; the result only tells whether the event carries the cue flag.
FMOD_RESULT FMOD_Studio_EventInstance_TriggerCue(FMOD_EI* handle) {
    STUDIO_ENTER("EventInstance_TriggerCue");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // A cue releases a sustain point; events here have none to hold.
    if (!(inst->desc->def.flags & studiobank::EVENT_CUE)) return FMOD_ERR_EVENT_NOTFOUND;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_GetParameterByName(FMOD_EI* handle, const char* name, float* value,
                                                         float* finalvalue) {
    STUDIO_ENTER("EventInstance_GetParameterByName");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!name) return FMOD_ERR_INVALID_PARAM;
    // A name without a match arrives at ReadParameter as a null pointer, and the result for that
    // case comes from there.
    return ReadParameter(FindEventParameter(inst, name, nullptr), value, finalvalue);
}

// The value is handed to WriteParameter in this call whatever ignoreseekspeed says, as the
// argument has no effect here.
FMOD_RESULT FMOD_Studio_EventInstance_SetParameterByName(FMOD_EI* handle, const char* name, float value,
                                                         bool ignoreseekspeed) {
    STUDIO_ENTER("EventInstance_SetParameterByName");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!name) return FMOD_ERR_INVALID_PARAM;
    (void)ignoreseekspeed;
    return SetEventParameter(FindEventParameter(inst, name, nullptr), value);
}

FMOD_RESULT FMOD_Studio_EventInstance_GetParameterByID(FMOD_EI* handle, FMOD_STUDIO_PARAMETER_ID id, float* value,
                                                       float* finalvalue) {
    STUDIO_ENTER("EventInstance_GetParameterByID");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // The id comes by value, so unlike the lookup by name there is no pointer to check first.
    return ReadParameter(FindEventParameter(inst, nullptr, &id), value, finalvalue);
}

FMOD_RESULT FMOD_Studio_EventInstance_SetParameterByID(FMOD_EI* handle, FMOD_STUDIO_PARAMETER_ID id, float value,
                                                       bool ignoreseekspeed) {
    STUDIO_ENTER("EventInstance_SetParameterByID");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    (void)ignoreseekspeed;
    return SetEventParameter(FindEventParameter(inst, nullptr, &id), value);
}

FMOD_RESULT FMOD_Studio_EventInstance_SetVolume(FMOD_EI* handle, float volume) {
    STUDIO_ENTER("EventInstance_SetVolume");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // This must come before the range test, since a NaN compares false with everything and would
    // pass as not negative. Minus infinity is thus an invalid float, while -1 is an invalid
    // parameter. Zero is allowed and there is no upper limit.
    if (!std::isfinite(volume)) return FMOD_ERR_INVALID_FLOAT;
    if (volume < 0) return FMOD_ERR_INVALID_PARAM;
    inst->volume = volume;
    return FMOD_OK;
}

// Either pointer may be null when the caller wants just one value. Both receive the same number,
// the one last set on the instance.
FMOD_RESULT FMOD_Studio_EventInstance_GetVolume(FMOD_EI* handle, float* volume, float* finalvolume) {
    STUDIO_ENTER("EventInstance_GetVolume");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (volume) *volume = inst->volume;
    if (finalvolume) *finalvolume = inst->volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_SetPitch(FMOD_EI* handle, float pitch) {
    STUDIO_ENTER("EventInstance_SetPitch");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!std::isfinite(pitch)) return FMOD_ERR_INVALID_FLOAT;
    // Both ends are included: 0 and 16 are accepted, 16.5 is not. A refused pitch leaves the
    // previous one in force.
    if (pitch < 0 || pitch > 16) return FMOD_ERR_INVALID_PARAM;
    inst->pitch = pitch;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_GetPitch(FMOD_EI* handle, float* pitch, float* finalpitch) {
    STUDIO_ENTER("EventInstance_GetPitch");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (pitch) *pitch = inst->pitch;
    if (finalpitch) *finalpitch = inst->pitch;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_SetProperty(FMOD_EI* handle, FMOD_STUDIO_EVENT_PROPERTY index, float value) {
    STUDIO_ENTER("EventInstance_SetProperty");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // The index goes straight into the properties array, so this check is what keeps the write
    // inside it. The value itself may be any finite number, which lets a caller put a distance
    // back to its initial -1.
    if (index < 0 || index >= FMOD_STUDIO_EVENT_PROPERTY_MAX) return FMOD_ERR_INVALID_PARAM;
    if (!std::isfinite(value)) return FMOD_ERR_INVALID_FLOAT;
    inst->properties[index] = value;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_GetProperty(FMOD_EI* handle, FMOD_STUDIO_EVENT_PROPERTY index, float* value) {
    STUDIO_ENTER("EventInstance_GetProperty");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (index < 0 || index >= FMOD_STUDIO_EVENT_PROPERTY_MAX || !value) return FMOD_ERR_INVALID_PARAM;
    *value = inst->properties[index];
    return FMOD_OK;
}

// Takes milliseconds and stores a position in samples. Start puts the cursor back to 0, so a
// position has to be set after Start to have an effect on that run.
FMOD_RESULT FMOD_Studio_EventInstance_SetTimelinePosition(FMOD_EI* handle, int position) {
    STUDIO_ENTER("EventInstance_SetTimelinePosition");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (position < 0) return FMOD_ERR_INVALID_PARAM;
    // The cursor counts in the sound's own sample rate; 48000 stands in when the event has no
    // samples. GetTimelinePosition must pick the rate in the same way, or a position would not
    // read back as it was set.
    const int rate = inst->desc->samples ? inst->desc->samples->rate : 48000;
    // At 44100 a position of 1500 ms becomes 66150. The cast to double comes before the
    // multiplication because one minute at 48000 is already 60000 * 48000, more than an int can
    // hold.
    inst->cursor = static_cast<double>(position) * rate / 1000.0;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_GetTimelinePosition(FMOD_EI* handle, int* position) {
    STUDIO_ENTER("EventInstance_GetTimelinePosition");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!position) return FMOD_ERR_INVALID_PARAM;
    // The conversion back drops the fraction: at 48000 a cursor of 100 is 2.08 ms and reads as 2.
    const int rate = inst->desc->samples ? inst->desc->samples->rate : 48000;
    *position = static_cast<int>(inst->cursor * 1000.0 / rate);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_SetListenerMask(FMOD_EI* handle, unsigned mask) {
    STUDIO_ENTER("EventInstance_SetListenerMask");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // Zero would select no listener at all, so it is refused and the previous mask stays. The bits
    // are not compared with the number of listeners.
    if (mask == 0) return FMOD_ERR_INVALID_PARAM;
    inst->listenerMask = mask;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_GetListenerMask(FMOD_EI* handle, unsigned* mask) {
    STUDIO_ENTER("EventInstance_GetListenerMask");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!mask) return FMOD_ERR_INVALID_PARAM;
    *mask = inst->listenerMask;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_IsVirtual(FMOD_EI* handle, bool* virtualstate) {
    STUDIO_ENTER("EventInstance_IsVirtual");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!virtualstate) return FMOD_ERR_INVALID_PARAM;
    *virtualstate = false;  // every instance is mixed
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_Set3DAttributes(FMOD_EI* handle, const FMOD_3D_ATTRIBUTES* attributes) {
    STUDIO_ENTER("EventInstance_Set3DAttributes");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!attributes) return FMOD_ERR_INVALID_PARAM;
    const FMOD_VECTOR& f = attributes->forward;
    const FMOD_VECTOR& u = attributes->up;
    // Length of a vector, used for the unit length tests on forward and up.
    auto len = [](const FMOD_VECTOR& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    if (!std::isfinite(attributes->position.x) || !std::isfinite(attributes->position.y) ||
        !std::isfinite(attributes->position.z))
        return FMOD_ERR_INVALID_FLOAT;
    // Both vectors must have length 1, and their dot product must be 0, which means a right angle.
    // Each test allows an error of 0.001 for rounding: a length of 1.0005 passes and 1.01 does
    // not.
    if (std::fabs(len(f) - 1) > 1e-3f || std::fabs(len(u) - 1) > 1e-3f ||
        std::fabs(f.x * u.x + f.y * u.y + f.z * u.z) > 1e-3f)
        return FMOD_ERR_INVALID_VECTOR;
    // Stored only after the checks, so a refused call leaves the earlier attributes in place.
    inst->attributes = *attributes;
    // Records that the attributes came from a caller. Start does not clear it, so they hold across
    // restarts.
    inst->hasAttributes = true;
    return FMOD_OK;
}

// Does not look at hasAttributes, so before the first successful Set3DAttributes it returns the
// values the instance was created with.
FMOD_RESULT FMOD_Studio_EventInstance_Get3DAttributes(FMOD_EI* handle, FMOD_3D_ATTRIBUTES* attributes) {
    STUDIO_ENTER("EventInstance_Get3DAttributes");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!attributes) return FMOD_ERR_INVALID_PARAM;
    *attributes = inst->attributes;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_EventInstance_SetUserData(FMOD_EI* handle, void* userdata) {
    STUDIO_ENTER("EventInstance_SetUserData");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    // The pointer is kept as it is and is not freed by DestroyInstance, so what it points to
    // remains the caller's to manage. Null is accepted and clears it.
    inst->userData = userdata;
    return FMOD_OK;
}

// Works only while the handle is live, so a caller who has to free the data should fetch it before
// the update that destroys a released instance.
FMOD_RESULT FMOD_Studio_EventInstance_GetUserData(FMOD_EI* handle, void** userdata) {
    STUDIO_ENTER("EventInstance_GetUserData");
    Instance* inst = nullptr;
    if (FMOD_RESULT r = LiveInstance(handle, inst)) return r;
    if (!userdata) return FMOD_ERR_INVALID_PARAM;
    *userdata = inst->userData;
    return FMOD_OK;
}
