// Our studio sound layer: the interface the audio binding calls, in the
// shape of the studio runtime it binds (result codes, records, flags and one
// C function per call), over a mixer of our own that plays through SDL2.
//
//     FMOD_STUDIO_SYSTEM* sys = nullptr;
//     FMOD_Studio_System_Create(&sys, FMOD_VERSION);
//     FMOD_Studio_System_Initialize(sys, 64, 0, 0, nullptr);
//     FMOD_Studio_System_LoadBankCustom(sys, &info, FMOD_STUDIO_LOAD_BANK_NORMAL, &bank);
//     FMOD_Studio_System_GetEvent(sys, "event:/shot", &desc);
//     FMOD_Studio_EventDescription_CreateInstance(desc, &inst);
//     FMOD_Studio_EventInstance_Start(inst);
//     FMOD_Studio_System_Update(sys);          // once per simulation step
//
// Handles. Every object is an opaque value: a slot index and the slot's
// generation, never an address. Every call checks its handle first, so a
// null, released or stale handle gives FMOD_ERR_INVALID_HANDLE and never
// touches memory. Calls are free functions so that null is a legal argument.
//
// Threads. Every call takes the layer's one lock, as do the mixer (SDL's
// audio thread) and the bank loader thread; the file callbacks of a
// non-blocking load run on the loader thread without the lock.
//
// Sections: results; records and flags; system; bank; event description;
// event instance; bus and VCA; core; text helpers.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Results

typedef int FMOD_RESULT;
// An enum without a name and based on int, so the codes convert to FMOD_RESULT without a cast. The
// values have gaps because just some codes have names here, while FMOD_ErrorString takes the whole
// range. FMOD_OK is 0, so a result used as a condition is true on failure.
enum : int {
    FMOD_OK = 0,
    FMOD_ERR_FILE_BAD = 13,
    FMOD_ERR_FILE_COULDNOTSEEK = 14,
    FMOD_ERR_FILE_EOF = 16,
    FMOD_ERR_FILE_NOTFOUND = 18,
    FMOD_ERR_FORMAT = 19,
    FMOD_ERR_HEADER_MISMATCH = 20,
    FMOD_ERR_INITIALIZED = 27,
    FMOD_ERR_INTERNAL = 28,
    FMOD_ERR_INVALID_FLOAT = 29,
    FMOD_ERR_INVALID_HANDLE = 30,
    FMOD_ERR_INVALID_PARAM = 31,
    FMOD_ERR_INVALID_VECTOR = 36,
    FMOD_ERR_MEMORY = 38,
    FMOD_ERR_OUTPUT_INIT = 51,
    // In the FMOD interface this answers the calls that copy text into a caller's buffer, such as
    // FMOD_Studio_System_LookupPath, when the buffer is too short.
    FMOD_ERR_TRUNCATED = 65,
    FMOD_ERR_UNINITIALIZED = 67,
    FMOD_ERR_VERSION = 69,
    FMOD_ERR_EVENT_ALREADY_LOADED = 70,
    FMOD_ERR_EVENT_NOTFOUND = 74,
    FMOD_ERR_STUDIO_UNINITIALIZED = 75,
    FMOD_ERR_STUDIO_NOT_LOADED = 76,
    FMOD_ERR_INVALID_STRING = 77,
    // This code and the next belong to the pair FMOD_Studio_Bus_LockChannelGroup and
    // FMOD_Studio_Bus_UnlockChannelGroup.
    FMOD_ERR_ALREADY_LOCKED = 78,
    FMOD_ERR_NOT_LOCKED = 79,
};
// The published sentence of a result code; "Unknown error." outside 0-81.
const char* FMOD_ErrorString(FMOD_RESULT result);

// The interface version a caller is built against (2.01.07).
constexpr unsigned FMOD_VERSION = 0x00020107;

// ---------------------------------------------------------------------------
// Records and flags

struct FMOD_STUDIO_SYSTEM;
// These types are declared and never defined here, so callers can hold nothing but pointers to
// them. Separate types let the compiler refuse a bus where a VCA is wanted. As the values are no
// addresses, they must not be dereferenced, offset or deleted.
struct FMOD_STUDIO_BANK;
struct FMOD_STUDIO_EVENTDESCRIPTION;
struct FMOD_STUDIO_EVENTINSTANCE;
struct FMOD_STUDIO_BUS;
struct FMOD_STUDIO_VCA;
// The two core handles. FMOD_Studio_System_GetCoreSystem gives the first, and
// FMOD_System_GetMasterChannelGroup turns that into the second.
struct FMOD_SYSTEM;
struct FMOD_CHANNELGROUP;

// 16 bytes without padding: 4 + 2 + 2 + 8. In the usual text form
// {00112233-4455-6677-8899-aabbccddeeff} Data1 is 0x00112233, Data2 is 0x4455, Data3 is 0x6677,
// and the last two groups fill Data4 byte by byte from 0x88 to 0xff.
struct FMOD_GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

struct FMOD_VECTOR {
    float x, y, z;
};

// Describes an event instance or a listener in space, 12 floats in all. By FMOD's rules forward
// and up are unit vectors at right angles to each other, so a zeroed record is not a valid
// orientation; set both even if just the position matters.
struct FMOD_3D_ATTRIBUTES {
    FMOD_VECTOR position;
    FMOD_VECTOR velocity;
    FMOD_VECTOR forward;
    FMOD_VECTOR up;
};

// An opaque key in two halves: both must match for two ids to be equal. It comes from the `id` of
// a parameter description and goes by value to the ByID calls, which spares them a name to look
// up.
struct FMOD_STUDIO_PARAMETER_ID {
    uint32_t data1;
    uint32_t data2;
};

// The one type named here is 0, so a zeroed description reads as game controlled.
enum : uint32_t {
    FMOD_STUDIO_PARAMETER_GAME_CONTROLLED = 0,
};
// Bits, not a list of values: 0x5 is read-only and global at once, so test with `&` and not with
// `==`.
enum : uint32_t {
    FMOD_STUDIO_PARAMETER_READONLY = 0x1,
    FMOD_STUDIO_PARAMETER_AUTOMATIC = 0x2,
    FMOD_STUDIO_PARAMETER_GLOBAL = 0x4,
};

// `name` is a pointer and not a buffer, so copying the record does not copy the text, and the
// caller must not free it. `type` takes a value of the first enum above, `flags` a combination of
// the second.
struct FMOD_STUDIO_PARAMETER_DESCRIPTION {
    const char* name;
    FMOD_STUDIO_PARAMETER_ID id;
    float minimum;
    float maximum;
    float defaultvalue;
    uint32_t type;
    uint32_t flags;
};

// Tells which member of the union in FMOD_STUDIO_USER_PROPERTY holds the value.
enum : int {
    FMOD_STUDIO_USER_PROPERTY_TYPE_INTEGER = 0,
    FMOD_STUDIO_USER_PROPERTY_TYPE_BOOLEAN = 1,
    FMOD_STUDIO_USER_PROPERTY_TYPE_FLOAT = 2,
    FMOD_STUDIO_USER_PROPERTY_TYPE_STRING = 3,
};

// Look at `type` before reading the union, because its members share the same bytes. Type 2 means
// floatvalue; reading intvalue then gives the float's bit pattern, not its rounded value. `name`
// and `stringvalue` are pointers to text the caller does not own.
struct FMOD_STUDIO_USER_PROPERTY {
    const char* name;
    int type;
    union {
        int intvalue;
        int boolvalue;
        float floatvalue;
        const char* stringvalue;
    };
};

struct FMOD_STUDIO_CPU_USAGE {
    float dspusage;
    float streamusage;
    float geometryusage;
    float updateusage;
    float studiousage;
};

// Opens the named file, reports its size and hands back a handle of the caller's own making, which
// then comes back in the read, seek and close callbacks. `userdata` comes from the bank info
// record. Since a non-blocking load calls this off the calling thread and without the lock, data
// shared with the game needs its own protection.
typedef FMOD_RESULT (*FMOD_FILE_OPEN_CALLBACK)(const char* name, unsigned* filesize, void** handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSE_CALLBACK)(void* handle, void* userdata);
// `bytesread` reports how much really arrived, which may be less than asked for near the end of
// the file. FMOD's convention is to return FMOD_ERR_FILE_EOF along with such a short count.
typedef FMOD_RESULT (*FMOD_FILE_READ_CALLBACK)(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread,
                                                void* userdata);
// `pos` is unsigned and counts from the start of the file; there is no relative seek.
typedef FMOD_RESULT (*FMOD_FILE_SEEK_CALLBACK)(void* handle, unsigned pos, void* userdata);

// Zero the record, then set `size` and the callbacks. With a userdatalength of 0 the callbacks get
// the caller's own pointer, so what it points to must live until the load has finished, which for
// a non-blocking load is after FMOD_Studio_System_LoadBankCustom returns.
struct FMOD_STUDIO_BANK_INFO {
    int size;  // sizeof(FMOD_STUDIO_BANK_INFO)
    void* userdata;
    int userdatalength;  // 0: the pointer itself reaches the callbacks
    FMOD_FILE_OPEN_CALLBACK opencallback;
    FMOD_FILE_CLOSE_CALLBACK closecallback;
    FMOD_FILE_READ_CALLBACK readcallback;
    FMOD_FILE_SEEK_CALLBACK seekcallback;
};

// Several sets of flags share this enum, and their values overlap: FMOD_STUDIO_INIT_LIVEUPDATE and
// FMOD_STUDIO_LOAD_BANK_NONBLOCKING are both 0x1. The parameter a flag is passed to gives it its
// meaning, and the compiler does not notice a mix-up. For FMOD_Studio_System_Initialize the
// FMOD_STUDIO_INIT_ flags go into `studioflags` and the FMOD_INIT_ flags into `flags`.
enum : uint32_t {
    FMOD_STUDIO_INIT_NORMAL = 0,
    FMOD_STUDIO_INIT_LIVEUPDATE = 0x1,
    FMOD_INIT_NORMAL = 0,
    FMOD_INIT_PROFILE_ENABLE = 0x10000,
    FMOD_STUDIO_LOAD_BANK_NORMAL = 0,
    FMOD_STUDIO_LOAD_BANK_NONBLOCKING = 0x1,
    FMOD_STUDIO_COMMANDCAPTURE_NORMAL = 0,
};

typedef int FMOD_STUDIO_LOADING_STATE;
// The order is not one of progress. A zeroed variable reads as unloading, and the error state lies
// above the loaded one, so `state >= FMOD_STUDIO_LOADING_STATE_LOADED` would also accept a failed
// load. Compare with the exact state.
enum : int {
    FMOD_STUDIO_LOADING_STATE_UNLOADING = 0,
    FMOD_STUDIO_LOADING_STATE_UNLOADED = 1,
    FMOD_STUDIO_LOADING_STATE_LOADING = 2,
    FMOD_STUDIO_LOADING_STATE_LOADED = 3,
    FMOD_STUDIO_LOADING_STATE_ERROR = 4,
};

typedef int FMOD_STUDIO_PLAYBACK_STATE;
// Playing is 0, so a zeroed variable reads as playing: check the call's result before trusting the
// state. There is no paused state here; ask FMOD_Studio_EventInstance_GetPaused for that.
enum : int {
    FMOD_STUDIO_PLAYBACK_PLAYING = 0,
    FMOD_STUDIO_PLAYBACK_SUSTAINING = 1,
    FMOD_STUDIO_PLAYBACK_STOPPED = 2,
    FMOD_STUDIO_PLAYBACK_STARTING = 3,
    FMOD_STUDIO_PLAYBACK_STOPPING = 4,
};

typedef int FMOD_STUDIO_STOP_MODE;
// The value 0 lets the event fade out, so a caller that wants silence at once has to pass
// FMOD_STUDIO_STOP_IMMEDIATE by name.
enum : int {
    FMOD_STUDIO_STOP_ALLOWFADEOUT = 0,
    FMOD_STUDIO_STOP_IMMEDIATE = 1,
};

typedef int FMOD_STUDIO_EVENT_PROPERTY;
// Indexes for the SetProperty and GetProperty calls of an event instance. The last one is the
// number of properties, not a property: valid indexes run from 0 to 4.
enum : int {
    FMOD_STUDIO_EVENT_PROPERTY_CHANNELPRIORITY = 0,
    FMOD_STUDIO_EVENT_PROPERTY_SCHEDULE_DELAY = 1,
    FMOD_STUDIO_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD = 2,
    FMOD_STUDIO_EVENT_PROPERTY_MINIMUM_DISTANCE = 3,
    FMOD_STUDIO_EVENT_PROPERTY_MAXIMUM_DISTANCE = 4,
    FMOD_STUDIO_EVENT_PROPERTY_MAX = 5,
};

// ---------------------------------------------------------------------------
// System

FMOD_RESULT FMOD_Studio_System_Create(FMOD_STUDIO_SYSTEM** system, unsigned headerversion);
// Comes after FMOD_Studio_System_Create, which just hands out the handle, and before banks are
// loaded. The two flag words are separate sets, the studio's first and the core's second.
FMOD_RESULT FMOD_Studio_System_Initialize(FMOD_STUDIO_SYSTEM* system, int maxchannels, uint32_t studioflags,
                                          uint32_t flags, void* extradriverdata);
FMOD_RESULT FMOD_Studio_System_Release(FMOD_STUDIO_SYSTEM* system);
FMOD_RESULT FMOD_Studio_System_Update(FMOD_STUDIO_SYSTEM* system);
FMOD_RESULT FMOD_Studio_System_FlushCommands(FMOD_STUDIO_SYSTEM* system);
// The way from the studio part to the core calls at the end of this header.
FMOD_RESULT FMOD_Studio_System_GetCoreSystem(FMOD_STUDIO_SYSTEM* system, FMOD_SYSTEM** core);
// Sets how many listeners there are. The calls below name a listener by an index that starts at 0,
// so the last of three is 2.
FMOD_RESULT FMOD_Studio_System_SetNumListeners(FMOD_STUDIO_SYSTEM* system, int count);
FMOD_RESULT FMOD_Studio_System_GetNumListeners(FMOD_STUDIO_SYSTEM* system, int* count);
// In the FMOD interface `attenuationposition` is optional: it lets distance be measured from
// another point than the listener, such as the player's figure instead of the camera. Null uses
// the listener's own position for both.
FMOD_RESULT FMOD_Studio_System_SetListenerAttributes(FMOD_STUDIO_SYSTEM* system, int index,
                                                     const FMOD_3D_ATTRIBUTES* attributes,
                                                     const FMOD_VECTOR* attenuationposition);
FMOD_RESULT FMOD_Studio_System_GetListenerAttributes(FMOD_STUDIO_SYSTEM* system, int index,
                                                     FMOD_3D_ATTRIBUTES* attributes);
FMOD_RESULT FMOD_Studio_System_SetListenerWeight(FMOD_STUDIO_SYSTEM* system, int index, float weight);
FMOD_RESULT FMOD_Studio_System_GetListenerWeight(FMOD_STUDIO_SYSTEM* system, int index, float* weight);
// With FMOD_STUDIO_LOAD_BANK_NONBLOCKING, FMOD_OK means that the load has begun, not that it has
// succeeded. Poll FMOD_Studio_Bank_GetLoadingState until it gives the loaded or the error state
// before asking for the bank's events.
FMOD_RESULT FMOD_Studio_System_LoadBankCustom(FMOD_STUDIO_SYSTEM* system, const FMOD_STUDIO_BANK_INFO* info,
                                              uint32_t flags, FMOD_STUDIO_BANK** bank);
FMOD_RESULT FMOD_Studio_System_GetBankCount(FMOD_STUDIO_SYSTEM* system, int* count);
FMOD_RESULT FMOD_Studio_System_GetBus(FMOD_STUDIO_SYSTEM* system, const char* path, FMOD_STUDIO_BUS** bus);
// The ByID forms name the same objects by GUID instead of by path. The GUID can come from
// FMOD_Studio_ParseID or FMOD_Studio_System_LookupID.
FMOD_RESULT FMOD_Studio_System_GetBusByID(FMOD_STUDIO_SYSTEM* system, const FMOD_GUID* id, FMOD_STUDIO_BUS** bus);
FMOD_RESULT FMOD_Studio_System_GetVCA(FMOD_STUDIO_SYSTEM* system, const char* path, FMOD_STUDIO_VCA** vca);
FMOD_RESULT FMOD_Studio_System_GetVCAByID(FMOD_STUDIO_SYSTEM* system, const FMOD_GUID* id, FMOD_STUDIO_VCA** vca);
FMOD_RESULT FMOD_Studio_System_GetEvent(FMOD_STUDIO_SYSTEM* system, const char* path,
                                        FMOD_STUDIO_EVENTDESCRIPTION** event);
FMOD_RESULT FMOD_Studio_System_GetEventByID(FMOD_STUDIO_SYSTEM* system, const FMOD_GUID* id,
                                            FMOD_STUDIO_EVENTDESCRIPTION** event);
FMOD_RESULT FMOD_Studio_System_LookupID(FMOD_STUDIO_SYSTEM* system, const char* path, FMOD_GUID* id);
// The reverse of LookupID. `size` is the room in `path` in bytes and must include the closing
// zero: "event:/shot" has 11 characters and needs 12. In FMOD's convention `retrieved` gives the
// size of the whole text, so it tells how large a buffer a second try needs.
FMOD_RESULT FMOD_Studio_System_LookupPath(FMOD_STUDIO_SYSTEM* system, const FMOD_GUID* id, char* path, int size,
                                          int* retrieved);
// Two readings of one parameter: `value` is what was last set, `finalvalue` what is in effect
// after automation and seeking, so the two can differ for a while after a change.
FMOD_RESULT FMOD_Studio_System_GetParameterByName(FMOD_STUDIO_SYSTEM* system, const char* name, float* value,
                                                  float* finalvalue);
// A parameter may be authored to glide to a new value at a given speed; `ignoreseekspeed` makes it
// jump there at once. These system calls deal with global parameters, those of one sound are set
// on its event instance.
FMOD_RESULT FMOD_Studio_System_SetParameterByName(FMOD_STUDIO_SYSTEM* system, const char* name, float value,
                                                  bool ignoreseekspeed);
FMOD_RESULT FMOD_Studio_System_GetParameterByID(FMOD_STUDIO_SYSTEM* system, FMOD_STUDIO_PARAMETER_ID id,
                                                float* value, float* finalvalue);
FMOD_RESULT FMOD_Studio_System_SetParameterByID(FMOD_STUDIO_SYSTEM* system, FMOD_STUDIO_PARAMETER_ID id, float value,
                                                bool ignoreseekspeed);
FMOD_RESULT FMOD_Studio_System_GetParameterDescriptionByName(FMOD_STUDIO_SYSTEM* system, const char* name,
                                                             FMOD_STUDIO_PARAMETER_DESCRIPTION* parameter);
FMOD_RESULT FMOD_Studio_System_GetParameterDescriptionByID(FMOD_STUDIO_SYSTEM* system, FMOD_STUDIO_PARAMETER_ID id,
                                                           FMOD_STUDIO_PARAMETER_DESCRIPTION* parameter);
FMOD_RESULT FMOD_Studio_System_GetParameterDescriptionCount(FMOD_STUDIO_SYSTEM* system, int* count);
FMOD_RESULT FMOD_Studio_System_GetCPUUsage(FMOD_STUDIO_SYSTEM* system, FMOD_STUDIO_CPU_USAGE* usage);
// Recording goes on until FMOD_Studio_System_StopCommandCapture, so the two calls belong in pairs.
FMOD_RESULT FMOD_Studio_System_StartCommandCapture(FMOD_STUDIO_SYSTEM* system, const char* filename, uint32_t flags);
FMOD_RESULT FMOD_Studio_System_StopCommandCapture(FMOD_STUDIO_SYSTEM* system);

// ---------------------------------------------------------------------------
// Bank

FMOD_RESULT FMOD_Studio_Bank_GetLoadingState(FMOD_STUDIO_BANK* bank, FMOD_STUDIO_LOADING_STATE* state);
// A bank's description and its sample data load separately, so a bank can be loaded while its
// samples are not. This call asks about the samples, the one above about the bank.
FMOD_RESULT FMOD_Studio_Bank_GetSampleLoadingState(FMOD_STUDIO_BANK* bank, FMOD_STUDIO_LOADING_STATE* state);
FMOD_RESULT FMOD_Studio_Bank_GetBusCount(FMOD_STUDIO_BANK* bank, int* count);
FMOD_RESULT FMOD_Studio_Bank_GetEventCount(FMOD_STUDIO_BANK* bank, int* count);
// `capacity` counts handles, not bytes. Ask FMOD_Studio_Bank_GetEventCount first to size the
// array, then use just the first `count` entries: with 10 events and a capacity of 4, no more than
// 4 can be written.
FMOD_RESULT FMOD_Studio_Bank_GetEventList(FMOD_STUDIO_BANK* bank, FMOD_STUDIO_EVENTDESCRIPTION** array, int capacity,
                                          int* count);
FMOD_RESULT FMOD_Studio_Bank_GetVCACount(FMOD_STUDIO_BANK* bank, int* count);
FMOD_RESULT FMOD_Studio_Bank_GetStringCount(FMOD_STUDIO_BANK* bank, int* count);
// `index` runs from 0 to one less than FMOD_Studio_Bank_GetStringCount. One call gives both the
// GUID and its path, with `path`, `size` and `retrieved` used as in FMOD_Studio_System_LookupPath.
FMOD_RESULT FMOD_Studio_Bank_GetStringInfo(FMOD_STUDIO_BANK* bank, int index, FMOD_GUID* id, char* path, int size,
                                           int* retrieved);
// Loads the samples ahead of use, so that the first start of an event need not wait for them.
// FMOD_Studio_Bank_UnloadSampleData is its counterpart.
FMOD_RESULT FMOD_Studio_Bank_LoadSampleData(FMOD_STUDIO_BANK* bank);
FMOD_RESULT FMOD_Studio_Bank_UnloadSampleData(FMOD_STUDIO_BANK* bank);
FMOD_RESULT FMOD_Studio_Bank_Unload(FMOD_STUDIO_BANK* bank);

// ---------------------------------------------------------------------------
// Event description

typedef FMOD_STUDIO_EVENTDESCRIPTION FMOD_ED;
// A description is the shared template, an instance one sounding copy with its own parameters,
// volume and position. The caller gives the instance back with FMOD_Studio_EventInstance_Release.
FMOD_RESULT FMOD_Studio_EventDescription_CreateInstance(FMOD_ED* d, FMOD_STUDIO_EVENTINSTANCE** instance);
FMOD_RESULT FMOD_Studio_EventDescription_GetInstanceCount(FMOD_ED* d, int* count);
FMOD_RESULT FMOD_Studio_EventDescription_GetInstanceList(FMOD_ED* d, FMOD_STUDIO_EVENTINSTANCE** array, int capacity,
                                                         int* count);
// Acts on the instances of this event no matter who created them, so other holders of such handles
// must expect them to go stale.
FMOD_RESULT FMOD_Studio_EventDescription_ReleaseAllInstances(FMOD_ED* d);
FMOD_RESULT FMOD_Studio_EventDescription_GetParameterDescriptionCount(FMOD_ED* d, int* count);
FMOD_RESULT FMOD_Studio_EventDescription_GetParameterDescriptionByIndex(FMOD_ED* d, int index,
                                                                        FMOD_STUDIO_PARAMETER_DESCRIPTION* parameter);
FMOD_RESULT FMOD_Studio_EventDescription_GetParameterDescriptionByName(FMOD_ED* d, const char* name,
                                                                       FMOD_STUDIO_PARAMETER_DESCRIPTION* parameter);
FMOD_RESULT FMOD_Studio_EventDescription_GetParameterDescriptionByID(FMOD_ED* d, FMOD_STUDIO_PARAMETER_ID id,
                                                                     FMOD_STUDIO_PARAMETER_DESCRIPTION* parameter);
FMOD_RESULT FMOD_Studio_EventDescription_GetUserPropertyCount(FMOD_ED* d, int* count);
FMOD_RESULT FMOD_Studio_EventDescription_GetUserPropertyByIndex(FMOD_ED* d, int index,
                                                                FMOD_STUDIO_USER_PROPERTY* property);
FMOD_RESULT FMOD_Studio_EventDescription_GetUserProperty(FMOD_ED* d, const char* name,
                                                         FMOD_STUDIO_USER_PROPERTY* property);
// The answer comes through `value`, as in the other yes-or-no calls here; the return value is the
// result code. Writing `if (FMOD_Studio_EventDescription_Is3D(d, &v))` therefore tests for
// failure, not for a 3D event.
FMOD_RESULT FMOD_Studio_EventDescription_Is3D(FMOD_ED* d, bool* value);
// A one-shot event comes to an end by itself, while an instance of any other event plays until it
// is stopped.
FMOD_RESULT FMOD_Studio_EventDescription_IsOneshot(FMOD_ED* d, bool* value);
FMOD_RESULT FMOD_Studio_EventDescription_IsSnapshot(FMOD_ED* d, bool* value);
FMOD_RESULT FMOD_Studio_EventDescription_IsStream(FMOD_ED* d, bool* value);
// Tells whether the event has a point at which it waits for FMOD_Studio_EventInstance_TriggerCue.
FMOD_RESULT FMOD_Studio_EventDescription_HasCue(FMOD_ED* d, bool* value);
// The length is in milliseconds, the unit of the timeline position calls of an instance.
FMOD_RESULT FMOD_Studio_EventDescription_GetLength(FMOD_ED* d, int* length);
// The authored distances of the event. An instance can override them through the minimum and
// maximum distance properties.
FMOD_RESULT FMOD_Studio_EventDescription_GetMinimumDistance(FMOD_ED* d, float* distance);
FMOD_RESULT FMOD_Studio_EventDescription_GetMaximumDistance(FMOD_ED* d, float* distance);
FMOD_RESULT FMOD_Studio_EventDescription_GetSoundSize(FMOD_ED* d, float* size);
FMOD_RESULT FMOD_Studio_EventDescription_LoadSampleData(FMOD_ED* d);
FMOD_RESULT FMOD_Studio_EventDescription_UnloadSampleData(FMOD_ED* d);
FMOD_RESULT FMOD_Studio_EventDescription_GetSampleLoadingState(FMOD_ED* d, FMOD_STUDIO_LOADING_STATE* state);
FMOD_RESULT FMOD_Studio_EventDescription_GetID(FMOD_ED* d, FMOD_GUID* id);
FMOD_RESULT FMOD_Studio_EventDescription_GetPath(FMOD_ED* d, char* path, int size, int* retrieved);

// ---------------------------------------------------------------------------
// Event instance

typedef FMOD_STUDIO_EVENTINSTANCE FMOD_EI;
FMOD_RESULT FMOD_Studio_EventInstance_Start(FMOD_EI* i);
// After a stop with fade-out the instance can go on sounding for a while, and its state is then
// stopping, not stopped.
FMOD_RESULT FMOD_Studio_EventInstance_Stop(FMOD_EI* i, FMOD_STUDIO_STOP_MODE mode);
FMOD_RESULT FMOD_Studio_EventInstance_Release(FMOD_EI* i);
FMOD_RESULT FMOD_Studio_EventInstance_GetPlaybackState(FMOD_EI* i, FMOD_STUDIO_PLAYBACK_STATE* state);
// Pausing is kept apart from the playback state, so a paused instance needs SetPaused with false
// to go on, not another start.
FMOD_RESULT FMOD_Studio_EventInstance_SetPaused(FMOD_EI* i, bool paused);
FMOD_RESULT FMOD_Studio_EventInstance_GetPaused(FMOD_EI* i, bool* paused);
// Lets an instance that is held at a sustain point, state FMOD_STUDIO_PLAYBACK_SUSTAINING, move on
// along its timeline.
FMOD_RESULT FMOD_Studio_EventInstance_TriggerCue(FMOD_EI* i);
FMOD_RESULT FMOD_Studio_EventInstance_GetParameterByName(FMOD_EI* i, const char* name, float* value,
                                                         float* finalvalue);
FMOD_RESULT FMOD_Studio_EventInstance_SetParameterByName(FMOD_EI* i, const char* name, float value,
                                                         bool ignoreseekspeed);
FMOD_RESULT FMOD_Studio_EventInstance_GetParameterByID(FMOD_EI* i, FMOD_STUDIO_PARAMETER_ID id, float* value,
                                                       float* finalvalue);
FMOD_RESULT FMOD_Studio_EventInstance_SetParameterByID(FMOD_EI* i, FMOD_STUDIO_PARAMETER_ID id, float value,
                                                       bool ignoreseekspeed);
FMOD_RESULT FMOD_Studio_EventInstance_SetVolume(FMOD_EI* i, float volume);
// `volume` is the value given to SetVolume, `finalvolume` the one in effect after automation and
// modulation. The pitch call below makes the same distinction.
FMOD_RESULT FMOD_Studio_EventInstance_GetVolume(FMOD_EI* i, float* volume, float* finalvolume);
// A factor, not a number of semitones: 1 is the authored pitch, 2 an octave up and 0.5 an octave
// down.
FMOD_RESULT FMOD_Studio_EventInstance_SetPitch(FMOD_EI* i, float pitch);
FMOD_RESULT FMOD_Studio_EventInstance_GetPitch(FMOD_EI* i, float* pitch, float* finalpitch);
// All properties travel as float, whole numbers such as the channel priority included.
FMOD_RESULT FMOD_Studio_EventInstance_SetProperty(FMOD_EI* i, FMOD_STUDIO_EVENT_PROPERTY index, float value);
FMOD_RESULT FMOD_Studio_EventInstance_GetProperty(FMOD_EI* i, FMOD_STUDIO_EVENT_PROPERTY index, float* value);
FMOD_RESULT FMOD_Studio_EventInstance_SetTimelinePosition(FMOD_EI* i, int position);
FMOD_RESULT FMOD_Studio_EventInstance_GetTimelinePosition(FMOD_EI* i, int* position);
// One bit per listener, the lowest for listener 0: a mask of 0x5 lets listeners 0 and 2 hear the
// instance.
FMOD_RESULT FMOD_Studio_EventInstance_SetListenerMask(FMOD_EI* i, unsigned mask);
FMOD_RESULT FMOD_Studio_EventInstance_GetListenerMask(FMOD_EI* i, unsigned* mask);
// A virtual instance keeps its place in time but is not mixed, which happens when more sounds play
// than there are channels for.
FMOD_RESULT FMOD_Studio_EventInstance_IsVirtual(FMOD_EI* i, bool* virtualstate);
FMOD_RESULT FMOD_Studio_EventInstance_Set3DAttributes(FMOD_EI* i, const FMOD_3D_ATTRIBUTES* attributes);
FMOD_RESULT FMOD_Studio_EventInstance_Get3DAttributes(FMOD_EI* i, FMOD_3D_ATTRIBUTES* attributes);
// There is no length to go with the pointer, so nothing but the pointer itself can be kept. The
// caller still owns what it points to and must keep it alive while others may fetch it with
// GetUserData.
FMOD_RESULT FMOD_Studio_EventInstance_SetUserData(FMOD_EI* i, void* userdata);
FMOD_RESULT FMOD_Studio_EventInstance_GetUserData(FMOD_EI* i, void** userdata);

// ---------------------------------------------------------------------------
// Bus and VCA

FMOD_RESULT FMOD_Studio_Bus_SetVolume(FMOD_STUDIO_BUS* bus, float volume);
FMOD_RESULT FMOD_Studio_Bus_GetVolume(FMOD_STUDIO_BUS* bus, float* volume, float* finalvolume);
FMOD_RESULT FMOD_Studio_Bus_SetPaused(FMOD_STUDIO_BUS* bus, bool paused);
FMOD_RESULT FMOD_Studio_Bus_GetPaused(FMOD_STUDIO_BUS* bus, bool* paused);
// Mute is a state beside the volume, so taking it off brings back the volume set before without
// the caller having to remember it.
FMOD_RESULT FMOD_Studio_Bus_SetMute(FMOD_STUDIO_BUS* bus, bool mute);
FMOD_RESULT FMOD_Studio_Bus_GetMute(FMOD_STUDIO_BUS* bus, bool* mute);
// The mode means the same as for FMOD_Studio_EventInstance_Stop, applied to the events routed
// through this bus.
FMOD_RESULT FMOD_Studio_Bus_StopAllEvents(FMOD_STUDIO_BUS* bus, FMOD_STUDIO_STOP_MODE mode);
// Holds the bus's channel group in existence even when no event plays through it. Each lock needs
// its unlock.
FMOD_RESULT FMOD_Studio_Bus_LockChannelGroup(FMOD_STUDIO_BUS* bus);
FMOD_RESULT FMOD_Studio_Bus_UnlockChannelGroup(FMOD_STUDIO_BUS* bus);
FMOD_RESULT FMOD_Studio_Bus_GetID(FMOD_STUDIO_BUS* bus, FMOD_GUID* id);
FMOD_RESULT FMOD_Studio_Bus_GetPath(FMOD_STUDIO_BUS* bus, char* path, int size, int* retrieved);
// A VCA scales the volume of what is assigned to it and carries no sound of its own, so unlike a
// bus it has no calls to pause, mute or stop.
FMOD_RESULT FMOD_Studio_VCA_SetVolume(FMOD_STUDIO_VCA* vca, float volume);
FMOD_RESULT FMOD_Studio_VCA_GetVolume(FMOD_STUDIO_VCA* vca, float* volume, float* finalvolume);
FMOD_RESULT FMOD_Studio_VCA_GetID(FMOD_STUDIO_VCA* vca, FMOD_GUID* id);
FMOD_RESULT FMOD_Studio_VCA_GetPath(FMOD_STUDIO_VCA* vca, char* path, int size, int* retrieved);

// ---------------------------------------------------------------------------
// Core: the master channel group

FMOD_RESULT FMOD_System_GetMasterChannelGroup(FMOD_SYSTEM* core, FMOD_CHANNELGROUP** group);
// The group comes from FMOD_System_GetMasterChannelGroup, so this scales the whole output, on top
// of the volumes of instances, buses and VCAs.
FMOD_RESULT FMOD_ChannelGroup_SetVolume(FMOD_CHANNELGROUP* group, float volume);
FMOD_RESULT FMOD_ChannelGroup_GetVolume(FMOD_CHANNELGROUP* group, float* volume);

// ---------------------------------------------------------------------------
// Text helpers

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional, either case) to
// a GUID; FMOD_ERR_INVALID_PARAM for anything else, the output untouched.
FMOD_RESULT FMOD_Studio_ParseID(const char* text, FMOD_GUID* id);
