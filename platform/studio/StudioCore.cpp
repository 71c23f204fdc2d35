// The studio layer's handle table, its system (creation, initialisation,
// update, listeners, lookups, global parameters, command capture), buses,
// VCAs, the core master channel group and the test hooks.
//
// Sections: lock and handles; shared helpers; system; listeners; lookups;
// global parameters; profiling and capture; buses; VCAs; core; test hooks.
#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "studio/StudioInternal.h"
#include "studio/StudioTest.h"

namespace studio {

// ---------------------------------------------------------------------------
// Lock and handles

std::recursive_mutex& Lock() {
    // Built on the first call, which C++ makes thread-safe. It is recursive because AddObject
    // takes it again for callers, such as System_Initialize, that already hold it.
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// One place in the handle table. A null object means the place is free; the generation tells apart
// the objects that use the place one after another.
struct HandleSlot {
    uint32_t generation = 1;
    std::unique_ptr<Object> object;
};

// Owns every object a handle can name. The slots never shrink, and live is the slot count less the
// free ones. Objects sit behind unique_ptr, so growing the vector moves the pointers but not the
// objects, and raw pointers such as Bus::system stay valid.
struct HandleTable {
    std::vector<HandleSlot> slots;
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

// Handle value: the generation (26 bits) above slot + 1 (20 bits), so no
// live handle is ever 0 and every one fits the 47 bits a light userdata of
// the script machine may use.
constexpr int kSlotBits = 20;
// The slot mask is 1048575, which is also the largest slot + 1 a handle can carry.
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1, kGenerationMask = (1u << 26) - 1;
uint64_t MakeStudioHandle(uint32_t slot, uint32_t generation) {
    // Slot 0 in generation 1 gives 0x100001; slot 4 in generation 3 gives 0x300005.
    return static_cast<uint64_t>(generation & kGenerationMask) << kSlotBits | (slot + 1);
}
// This is slot + 1, not the slot: callers must refuse 0 and subtract 1 before indexing.
uint32_t HandleSlotPart(uint64_t handle) { return static_cast<uint32_t>(handle) & kSlotMask; }
uint32_t HandleGenerationPart(uint64_t handle) { return static_cast<uint32_t>(handle >> kSlotBits) & kGenerationMask; }

struct FailRequest {
    std::string function;
    FMOD_RESULT result = FMOD_OK;
};
// Holds one request at most. StudioTest_FailNext overwrites it and Enter uses it up; an empty
// function name means nothing is pending.
FailRequest& PendingFailure() {
    static FailRequest request;
    return request;
}

// Defaults for systems yet to be initialised. System_Initialize copies them into the system, so a
// later change leaves running systems as they are.
struct CaptureSetting {
    bool capture = false;
    int framesPerUpdate = 800;
};
CaptureSetting& CaptureDefaults() {
    static CaptureSetting setting;
    return setting;
}

// Name of the call this thread is in, set by Enter and written out by LogCall. Only the pointer is
// kept, so the text must outlive the call, as a string literal does.
thread_local const char* tCurrentCall = "";

// Shared by all systems: it holds the arguments of the last System_Initialize that passed its
// checks.
StudioTestInitArgs& LastInitArgs() {
    static StudioTestInitArgs args;
    return args;
}
// Handles in the order System_Update was called with them, kept until StudioTest_TakeUpdateLog
// empties it. An entry may name a system that has since been released.
std::vector<FMOD_STUDIO_SYSTEM*>& UpdateLog() {
    static std::vector<FMOD_STUDIO_SYSTEM*> log;
    return log;
}

}  // namespace

// Takes ownership of the object, stamps it with its kind and handle, and returns the handle, or 0
// when no slot is left.
uint64_t AddObject(std::unique_ptr<Object> object, Kind kind) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    HandleTable& table = Table();
    uint32_t slot;
    // The slot freed last is used first. RemoveObject has already raised its generation, so
    // handles to the former object do not match the new one.
    if (!table.freeSlots.empty()) {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(table.slots.size());
        // slot + 1 has to fit in 20 bits, so the last usable slot is 1048574; a larger one would
        // spill into the generation.
        if (slot + 1 > kSlotMask) return 0;  // the table is full: no handle
        table.slots.emplace_back();
    }
    HandleSlot& s = table.slots[slot];
    object->kind = kind;
    object->handle = MakeStudioHandle(slot, s.generation);
    // Read before the move, which leaves the local pointer null.
    const uint64_t handle = object->handle;
    s.object = std::move(object);
    ++table.live;
    return handle;
}

// Turns a handle into its object, or null if it is zero, malformed, stale or of another kind. It
// takes no lock itself, and the pointer holds only until the object is removed, so callers keep
// the lock while using it.
Object* FindObject(uint64_t handle, Kind kind) {
    if (handle == 0) return nullptr;
    HandleTable& table = Table();
    // MakeStudioHandle sets no bit above the 46th. HandleGenerationPart would mask such bits away,
    // and a wrong value could then pass for a real handle.
    if (handle >> (kSlotBits + 26)) return nullptr;
    const uint32_t low = HandleSlotPart(handle);
    if (low == 0 || low > table.slots.size()) return nullptr;
    HandleSlot& s = table.slots[low - 1];
    // The stored generation is a full 32-bit count, so it is masked to the 26 bits a handle
    // carries. The kind test keeps a bus handle from being used as a VCA, for example.
    if (!s.object || (s.generation & kGenerationMask) != HandleGenerationPart(handle) || s.object->kind != kind)
        return nullptr;
    return s.object.get();
}

// Frees the object whatever its kind. A handle that is zero, stale or already removed is ignored,
// so removing twice does no harm.
void RemoveObject(uint64_t handle) {
    HandleTable& table = Table();
    if (handle >> (kSlotBits + 26)) return;
    const uint32_t low = HandleSlotPart(handle);
    if (low == 0 || low > table.slots.size()) return;
    HandleSlot& s = table.slots[low - 1];
    if (!s.object || (s.generation & kGenerationMask) != HandleGenerationPart(handle)) return;
    // Moved out first and destroyed last, when the slot, the free list and the count already
    // agree. A destructor that comes back to the table then finds it in order.
    std::unique_ptr<Object> dying = std::move(s.object);
    // Makes every handle given out for this slot stale: after 0x100001 is removed, the next object
    // in slot 0 gets 0x200001.
    ++s.generation;
    table.freeSlots.push_back(low - 1);
    --table.live;
    dying.reset();
}

size_t LiveObjectCount() { return Table().live; }

// Notes the name of the call for LogCall, unless a test has asked for this function to fail; then
// the requested result is returned instead.
FMOD_RESULT Enter(const char* function) {
    FailRequest& request = PendingFailure();
    if (!request.function.empty() && request.function == function) {
        // Cleared before returning, so one request fails one call and the next call goes through.
        request.function.clear();
        return request.result;
    }
    tCurrentCall = function;
    return FMOD_OK;
}

// Writes the current call's name as one line while a command capture is open. A null system or a
// closed capture makes it do nothing.
void LogCall(System* system) {
    if (system && system->captureFile) std::fprintf(system->captureFile, "%s\n", tCurrentCall);
}

bool CaptureModeSetting(int* framesPerUpdate) {
    *framesPerUpdate = CaptureDefaults().framesPerUpdate;
    // The frame count above is filled in even when capture is off, because System_Update also
    // needs it for a system without a device.
    return CaptureDefaults().capture;
}

// ---------------------------------------------------------------------------
// Shared helpers

FMOD_RESULT CopyText(const std::string& text, char* out, int size, int* retrieved) {
    // Sizes include the terminator, so "bus:/" reports 6. It is set before the null test below,
    // which is what makes a size query work.
    if (retrieved) *retrieved = static_cast<int>(text.size() + 1);
    if (!out) return FMOD_OK;  // a size query
    if (size <= 0) return FMOD_ERR_INVALID_PARAM;
    // One byte is kept for the terminator. With size 4, "bus:/" becomes "bus" and the result is
    // FMOD_ERR_TRUNCATED.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    if (n < text.size()) {
        // After a cut this is the number of bytes written, 4 in that example, not the number
        // needed; the full size comes from a call with a null buffer.
        if (retrieved) *retrieved = static_cast<int>(n + 1);
        return FMOD_ERR_TRUNCATED;
    }
    return FMOD_OK;
}

bool SameGuid(const FMOD_GUID& a, const FMOD_GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::memcmp(a.Data4, b.Data4, 8) == 0;
}

System::~System() {
    // The loader must end before the members go: destroying a std::thread that is still joinable
    // terminates the program.
    StopLoader();
    if (captureFile) std::fclose(captureFile);
}

void System::StopLoader() {
    // Lets the call be repeated. System_Release stops the loader and the destructor calls this
    // again, when there is nothing left to join; the same goes for a system that was never
    // initialised.
    if (!loader.joinable()) return;
    {
        // Set under the mutex, so a thread that tests the flag under it cannot miss the change
        // between its test and its wait.
        std::lock_guard<std::mutex> guard(loaderMutex);
        loaderStop = true;
    }
    loaderWake.notify_all();
    // Joined after the guard's block has ended, because a thread waking from loaderWake needs
    // loaderMutex back before it can finish.
    loader.join();
}

Bus* FindBusByPath(System* system, const std::string& path) {
    // The master bus belongs to the system and not to a bank, so it is looked up by its own
    // handle. An empty path means the master too.
    if (path == "bus:/" || path.empty()) return Find<Bus>(AsHandle<void>(system->masterBus));
    for (uint64_t b : system->banks) {
        Bank* bank = Find<Bank>(AsHandle<void>(b));
        // A bank that is still loading is passed over, so its buses cannot be found until its
        // state is LOADED.
        if (!bank || bank->state != FMOD_STUDIO_LOADING_STATE_LOADED) continue;
        for (uint64_t h : bank->buses) {
            Bus* bus = Find<Bus>(AsHandle<void>(h));
            // The first match wins, in the order of system->banks. Paths are compared exactly,
            // case included.
            if (bus && bus->path == path) return bus;
        }
    }
    return nullptr;
}

}  // namespace studio

using namespace studio;

namespace {

// Accepts a system that has not been initialised; ReadySystem is the stricter check.
System* LiveSystem(FMOD_STUDIO_SYSTEM* handle) { return Find<System>(handle); }

// An initialised system, or the code that says why there is none.
FMOD_RESULT ReadySystem(FMOD_STUDIO_SYSTEM* handle, System*& out) {
    // Set even when the system turns out to be uninitialised, so callers must go by the returned
    // code and not by the pointer.
    out = LiveSystem(handle);
    if (!out) return FMOD_ERR_INVALID_HANDLE;
    if (!out->initialized) return FMOD_ERR_STUDIO_UNINITIALIZED;
    // Logged once the handle and state are accepted. A call that then fails its own argument
    // checks is still in the capture; one with a stale handle is not.
    LogCall(out);
    return FMOD_OK;
}

bool IsFiniteVector(const FMOD_VECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Forward and up must be unit length and at right angles.
FMOD_RESULT CheckOrientation(const FMOD_3D_ATTRIBUTES& a) {
    // Must come before the tolerance tests: comparisons with NaN are false, so a NaN vector would
    // pass all of them.
    if (!IsFiniteVector(a.position) || !IsFiniteVector(a.velocity) || !IsFiniteVector(a.forward) ||
        !IsFiniteVector(a.up))
        return FMOD_ERR_INVALID_FLOAT;
    auto len = [](const FMOD_VECTOR& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    const float dot = a.forward.x * a.up.x + a.forward.y * a.up.y + a.forward.z * a.up.z;
    // Leaves 0.001 for rounding. Forward (0, 0, 1) with up (0, 1, 0) passes with lengths 1 and dot
    // 0; a zero vector fails, its length being off by 1.
    if (std::fabs(len(a.forward) - 1) > 1e-3f || std::fabs(len(a.up) - 1) > 1e-3f || std::fabs(dot) > 1e-3f)
        return FMOD_ERR_INVALID_VECTOR;
    return FMOD_OK;
}

// A loaded object of a loaded bank, found by a predicate over every bank.
template <class T, class Pred>
T* FindInBanks(System* system, std::vector<uint64_t> Bank::*list, Pred pred) {
    // The list is a pointer to a member of Bank, so one loop serves events, buses and VCAs; T must
    // be the type whose handles that list holds. The first match in bank order is returned.
    for (uint64_t b : system->banks) {
        Bank* bank = Find<Bank>(AsHandle<void>(b));
        if (!bank || bank->state != FMOD_STUDIO_LOADING_STATE_LOADED) continue;
        for (uint64_t h : bank->*list) {
            T* object = Find<T>(AsHandle<void>(h));
            if (object && pred(*object)) return object;
        }
    }
    return nullptr;
}

// Callers give either a name or an id and pass null for the other. The result points into the
// bank's own vector, so it must not be kept beyond the bank or past the lock.
Parameter* FindGlobal(System* system, const char* name, const FMOD_STUDIO_PARAMETER_ID* id) {
    for (uint64_t b : system->banks) {
        Bank* bank = Find<Bank>(AsHandle<void>(b));
        if (!bank || bank->state != FMOD_STUDIO_LOADING_STATE_LOADED) continue;
        for (Parameter& p : bank->globals) {
            // Parameter names ignore case, unlike the paths of buses, VCAs and events.
            if (name && strcasecmp(p.desc.name.c_str(), name) == 0) return &p;
            if (id && p.desc.id.data1 == id->data1 && p.desc.id.data2 == id->data2) return &p;
        }
    }
    return nullptr;
}

void FillDescription(const Parameter& p, FMOD_STUDIO_PARAMETER_DESCRIPTION* out) {
    // Borrowed, not copied: the text lives only as long as the parameter does.
    out->name = p.desc.name.c_str();
    out->id = p.desc.id;
    out->minimum = p.desc.minimum;
    out->maximum = p.desc.maximum;
    out->defaultvalue = p.desc.defaultValue;
    out->type = p.desc.type;
    out->flags = p.desc.flags;
}

}  // namespace

// ---------------------------------------------------------------------------
// System

FMOD_RESULT FMOD_Studio_System_Create(FMOD_STUDIO_SYSTEM** system, unsigned headerversion) {
    STUDIO_ENTER("System_Create");
    if (!system) return FMOD_ERR_INVALID_PARAM;
    // Turns away a caller built against another version of the header before anything is created.
    if (headerversion != FMOD_VERSION) return FMOD_ERR_HEADER_MISMATCH;
    auto object = std::make_unique<System>();
    // Kept because the unique_ptr is about to be moved into the table; the object itself does not
    // move.
    System* raw = object.get();
    *system = AsHandle<FMOD_STUDIO_SYSTEM>(AddObject(std::move(object), Kind::SYSTEM));
    // The core system and its channel group get handles of their own kinds and point back to the
    // system. They are made here rather than in System_Initialize, so GetCoreSystem already works
    // on a system that is not initialised.
    auto core = std::make_unique<CoreSystem>();
    core->system = raw;
    raw->core = AddObject(std::move(core), Kind::CORE);
    auto group = std::make_unique<ChannelGroup>();
    group->system = raw;
    raw->masterGroup = AddObject(std::move(group), Kind::GROUP);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_Initialize(FMOD_STUDIO_SYSTEM* handle, int maxchannels, uint32_t studioflags,
                                          uint32_t flags, void* extradriverdata) {
    System* system = nullptr;
    {
        STUDIO_ENTER("System_Initialize");
        system = LiveSystem(handle);
        if (!system) return FMOD_ERR_INVALID_HANDLE;
        // A second call would otherwise add another master bus and assign over a running loader
        // thread, which terminates the program.
        if (system->initialized) return FMOD_ERR_INITIALIZED;
        if (maxchannels <= 0 || maxchannels > 4095) return FMOD_ERR_INVALID_PARAM;
        // The live-update flag opens nothing here: the layer has no network side.
        (void)studioflags;
        (void)flags;
        (void)extradriverdata;
        // The master bus is in no bank. Its GUID is derived as the bank writer derives one, so a
        // bank that lists "bus:/" without a GUID arrives at the same value.
        auto master = std::make_unique<Bus>();
        master->system = system;
        master->path = "bus:/";
        master->guid = studiobank::GuidFromText("bus:/");
        system->masterBus = AddObject(std::move(master), Kind::BUS);
        // Fixed for this system from here on; StudioTest_SetCaptureMode has to be called before
        // this point to count.
        system->capture = CaptureModeSetting(&system->framesPerUpdate);
        system->initialized = true;
        LastInitArgs() = StudioTestInitArgs{maxchannels, studioflags, flags};
        // Started once the bus, the capture settings and the initialized flag are in place,
        // because the thread is handed the system at once.
        system->loader = std::thread(LoaderMain, system);
        // Capture mode opens no device, which leaves the mixing to System_Update.
        if (system->capture) return FMOD_OK;
    }
    // Outside the lock (see Lock): the caller's thread is the only one that
    // releases the system, so it is still there.
    OpenDevice(system);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_Release(FMOD_STUDIO_SYSTEM* handle) {
    System* system = nullptr;
    {
        STUDIO_ENTER("System_Release");
        // LiveSystem rather than ReadySystem, so a system that was created but not initialised is
        // accepted here too.
        system = LiveSystem(handle);
        if (!system) return FMOD_ERR_INVALID_HANDLE;
    }
    // The device and the loader stop without the lock (both take it).
    CloseDevice(system);
    // Has to be done before the banks are destroyed below, so the loader thread is gone by then.
    system->StopLoader();
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // Goes through a copy, so the loop holds even if the list changes as instances are destroyed.
    // Instances go before banks because they refer to event descriptions that banks list.
    for (uint64_t i : std::vector<uint64_t>(system->instances)) DestroyInstance(system, i);
    for (uint64_t b : std::vector<uint64_t>(system->banks)) DestroyBank(system, b);
    RemoveObject(system->masterBus);
    RemoveObject(system->masterGroup);
    RemoveObject(system->core);
    // Last, because this destroys the System that holds the other handles; the pointer must not be
    // used after it.
    RemoveObject(system->handle);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_Update(FMOD_STUDIO_SYSTEM* handle) {
    STUDIO_ENTER("System_Update");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    const auto t0 = std::chrono::steady_clock::now();
    // Reached only by a ready system, so refused updates leave no entry.
    UpdateLog().push_back(handle);
    // Publish what the loader finished.
    PublishFinishedLoads(system);
    // Comes after publishing, so instances are advanced with the loads that have just finished.
    AdvanceInstances(system);
    // With no device to ask for audio, this call mixes one block itself. Its length is fixed, 800
    // frames by default, whatever time has passed, so the amount of audio depends only on the
    // number of updates.
    if (!system->device) {
        std::vector<float> block(static_cast<size_t>(system->framesPerUpdate) * kStudioChannels);
        MixInto(system, block.data(), system->framesPerUpdate);
        // The samples are kept only in capture mode or while recording; otherwise the block is
        // mixed and dropped.
        if (system->capture || system->recording)
            system->captured.insert(system->captured.end(), block.begin(), block.end());
        // A second pass, so changes the mix made to the instances are taken up in this update and
        // not the next.
        AdvanceInstances(system);
    }
    // Wall-clock seconds of this update alone, which GetCPUUsage turns into a percentage.
    system->updateSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_FlushCommands(FMOD_STUDIO_SYSTEM* handle) {
    STUDIO_ENTER("System_FlushCommands");
    System* system = nullptr;
    // The calls here act at once and leave no queue to flush, so only the checks and the log line
    // remain.
    return ReadySystem(handle, system);
}

FMOD_RESULT FMOD_Studio_System_GetCoreSystem(FMOD_STUDIO_SYSTEM* handle, FMOD_SYSTEM** core) {
    STUDIO_ENTER("System_GetCoreSystem");
    // No initialised check, and no line in the command capture either, since LogCall is reached
    // through ReadySystem.
    System* system = LiveSystem(handle);
    if (!system) return FMOD_ERR_INVALID_HANDLE;
    if (!core) return FMOD_ERR_INVALID_PARAM;
    *core = AsHandle<FMOD_SYSTEM>(system->core);
    return FMOD_OK;
}

// ---------------------------------------------------------------------------
// Listeners

FMOD_RESULT FMOD_Studio_System_SetNumListeners(FMOD_STUDIO_SYSTEM* handle, int count) {
    STUDIO_ENTER("System_SetNumListeners");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (count < 1 || count > 8) return FMOD_ERR_INVALID_PARAM;
    // Only the count changes. The other listener calls check their index against it, and stored
    // attributes and weights stay as they were.
    system->numListeners = count;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetNumListeners(FMOD_STUDIO_SYSTEM* handle, int* count) {
    STUDIO_ENTER("System_GetNumListeners");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = system->numListeners;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_SetListenerAttributes(FMOD_STUDIO_SYSTEM* handle, int index,
                                                     const FMOD_3D_ATTRIBUTES* attributes,
                                                     const FMOD_VECTOR* attenuationposition) {
    STUDIO_ENTER("System_SetListenerAttributes");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    // With two listeners, indexes 0 and 1 pass and 2 is refused, even though up to eight can be
    // set.
    if (index < 0 || index >= system->numListeners || !attributes) return FMOD_ERR_INVALID_PARAM;
    // Checked before storing, so a bad orientation leaves the listener's former attributes in
    // place.
    if (FMOD_RESULT r = CheckOrientation(*attributes)) return r;
    (void)attenuationposition;
    system->listeners[index].attributes = *attributes;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetListenerAttributes(FMOD_STUDIO_SYSTEM* handle, int index,
                                                     FMOD_3D_ATTRIBUTES* attributes) {
    STUDIO_ENTER("System_GetListenerAttributes");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (index < 0 || index >= system->numListeners || !attributes) return FMOD_ERR_INVALID_PARAM;
    *attributes = system->listeners[index].attributes;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_SetListenerWeight(FMOD_STUDIO_SYSTEM* handle, int index, float weight) {
    STUDIO_ENTER("System_SetListenerWeight");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (index < 0 || index >= system->numListeners) return FMOD_ERR_INVALID_PARAM;
    // Tested before the range, because NaN is neither below 0 nor above 1 and would get through.
    if (!std::isfinite(weight)) return FMOD_ERR_INVALID_FLOAT;
    if (weight < 0 || weight > 1) return FMOD_ERR_INVALID_PARAM;
    system->listeners[index].weight = weight;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetListenerWeight(FMOD_STUDIO_SYSTEM* handle, int index, float* weight) {
    STUDIO_ENTER("System_GetListenerWeight");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (index < 0 || index >= system->numListeners || !weight) return FMOD_ERR_INVALID_PARAM;
    *weight = system->listeners[index].weight;
    return FMOD_OK;
}

// ---------------------------------------------------------------------------
// Lookups

FMOD_RESULT FMOD_Studio_System_GetBankCount(FMOD_STUDIO_SYSTEM* handle, int* count) {
    // Counts every bank in the list, including those still loading, while the lookups below see
    // only loaded ones.
    STUDIO_ENTER("System_GetBankCount");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(system->banks.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetBus(FMOD_STUDIO_SYSTEM* handle, const char* path, FMOD_STUDIO_BUS** out) {
    STUDIO_ENTER("System_GetBus");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!path || !out) return FMOD_ERR_INVALID_PARAM;
    // The master bus answers both to "bus:/" and to an empty path. On failure the caller's pointer
    // is left untouched.
    Bus* bus = FindBusByPath(system, path);
    if (!bus) return FMOD_ERR_EVENT_NOTFOUND;
    *out = AsHandle<FMOD_STUDIO_BUS>(bus->handle);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetBusByID(FMOD_STUDIO_SYSTEM* handle, const FMOD_GUID* id, FMOD_STUDIO_BUS** out) {
    STUDIO_ENTER("System_GetBusByID");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!id || !out) return FMOD_ERR_INVALID_PARAM;
    // Tried before the banks, since their lists do not hold it. If a bank has a bus with the same
    // GUID, the system's own master is returned.
    Bus* master = Find<Bus>(AsHandle<void>(system->masterBus));
    Bus* bus = master && SameGuid(master->guid, *id)
                   ? master
                   : FindInBanks<Bus>(system, &Bank::buses, [&](const Bus& b) { return SameGuid(b.guid, *id); });
    if (!bus) return FMOD_ERR_EVENT_NOTFOUND;
    *out = AsHandle<FMOD_STUDIO_BUS>(bus->handle);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetVCA(FMOD_STUDIO_SYSTEM* handle, const char* path, FMOD_STUDIO_VCA** out) {
    STUDIO_ENTER("System_GetVCA");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!path || !out) return FMOD_ERR_INVALID_PARAM;
    // A std::string compared with a char pointer compares the text, so the path must match
    // exactly.
    Vca* vca = FindInBanks<Vca>(system, &Bank::vcas, [&](const Vca& v) { return v.path == path; });
    if (!vca) return FMOD_ERR_EVENT_NOTFOUND;
    *out = AsHandle<FMOD_STUDIO_VCA>(vca->handle);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetVCAByID(FMOD_STUDIO_SYSTEM* handle, const FMOD_GUID* id, FMOD_STUDIO_VCA** out) {
    STUDIO_ENTER("System_GetVCAByID");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!id || !out) return FMOD_ERR_INVALID_PARAM;
    Vca* vca = FindInBanks<Vca>(system, &Bank::vcas, [&](const Vca& v) { return SameGuid(v.guid, *id); });
    if (!vca) return FMOD_ERR_EVENT_NOTFOUND;
    *out = AsHandle<FMOD_STUDIO_VCA>(vca->handle);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetEvent(FMOD_STUDIO_SYSTEM* handle, const char* path,
                                        FMOD_STUDIO_EVENTDESCRIPTION** out) {
    STUDIO_ENTER("System_GetEvent");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!path || !out) return FMOD_ERR_INVALID_PARAM;
    EventDesc* desc = FindInBanks<EventDesc>(system, &Bank::events, [&](const EventDesc& e) { return e.def.path == path; });
    if (!desc) return FMOD_ERR_EVENT_NOTFOUND;
    *out = AsHandle<FMOD_STUDIO_EVENTDESCRIPTION>(desc->handle);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetEventByID(FMOD_STUDIO_SYSTEM* handle, const FMOD_GUID* id,
                                            FMOD_STUDIO_EVENTDESCRIPTION** out) {
    STUDIO_ENTER("System_GetEventByID");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!id || !out) return FMOD_ERR_INVALID_PARAM;
    EventDesc* desc =
        FindInBanks<EventDesc>(system, &Bank::events, [&](const EventDesc& e) { return SameGuid(e.def.guid, *id); });
    if (!desc) return FMOD_ERR_EVENT_NOTFOUND;
    *out = AsHandle<FMOD_STUDIO_EVENTDESCRIPTION>(desc->handle);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_LookupID(FMOD_STUDIO_SYSTEM* handle, const char* path, FMOD_GUID* id) {
    STUDIO_ENTER("System_LookupID");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!path || !id) return FMOD_ERR_INVALID_PARAM;
    for (uint64_t b : system->banks) {
        Bank* bank = Find<Bank>(AsHandle<void>(b));
        if (!bank || bank->state != FMOD_STUDIO_LOADING_STATE_LOADED) continue;
        // Searches the banks' string lists rather than live objects, so a path of any kind listed
        // there is found. The first match in bank order wins.
        for (const auto& entry : bank->strings)
            if (entry.second == path) {
                *id = entry.first;
                return FMOD_OK;
            }
    }
    return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD_Studio_System_LookupPath(FMOD_STUDIO_SYSTEM* handle, const FMOD_GUID* id, char* path, int size,
                                          int* retrieved) {
    // The copy follows CopyText: a null path with retrieved set asks for the size, and a short
    // buffer is filled as far as it goes with FMOD_ERR_TRUNCATED returned.
    STUDIO_ENTER("System_LookupPath");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!id) return FMOD_ERR_INVALID_PARAM;
    for (uint64_t b : system->banks) {
        Bank* bank = Find<Bank>(AsHandle<void>(b));
        if (!bank || bank->state != FMOD_STUDIO_LOADING_STATE_LOADED) continue;
        for (const auto& entry : bank->strings)
            if (SameGuid(entry.first, *id)) return CopyText(entry.second, path, size, retrieved);
    }
    return FMOD_ERR_EVENT_NOTFOUND;
}

// ---------------------------------------------------------------------------
// Global parameters

FMOD_RESULT FMOD_Studio_System_GetParameterByName(FMOD_STUDIO_SYSTEM* handle, const char* name, float* value,
                                                  float* finalvalue) {
    STUDIO_ENTER("System_GetParameterByName");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!name) return FMOD_ERR_INVALID_PARAM;
    // An unknown name arrives at ReadParameter as a null pointer, so the result for that case is
    // decided there.
    return ReadParameter(FindGlobal(system, name, nullptr), value, finalvalue);
}

FMOD_RESULT FMOD_Studio_System_SetParameterByName(FMOD_STUDIO_SYSTEM* handle, const char* name, float value,
                                                  bool ignoreseekspeed) {
    STUDIO_ENTER("System_SetParameterByName");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!name) return FMOD_ERR_INVALID_PARAM;
    // Tested before the lookup, so a NaN or infinite value gives FMOD_ERR_INVALID_FLOAT even for
    // an unknown name. Range limits are not checked at this point.
    if (!std::isfinite(value)) return FMOD_ERR_INVALID_FLOAT;
    (void)ignoreseekspeed;
    return WriteParameter(FindGlobal(system, name, nullptr), value);
}

FMOD_RESULT FMOD_Studio_System_GetParameterByID(FMOD_STUDIO_SYSTEM* handle, FMOD_STUDIO_PARAMETER_ID id, float* value,
                                                float* finalvalue) {
    STUDIO_ENTER("System_GetParameterByID");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    return ReadParameter(FindGlobal(system, nullptr, &id), value, finalvalue);
}

FMOD_RESULT FMOD_Studio_System_SetParameterByID(FMOD_STUDIO_SYSTEM* handle, FMOD_STUDIO_PARAMETER_ID id, float value,
                                                bool ignoreseekspeed) {
    STUDIO_ENTER("System_SetParameterByID");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!std::isfinite(value)) return FMOD_ERR_INVALID_FLOAT;
    (void)ignoreseekspeed;
    return WriteParameter(FindGlobal(system, nullptr, &id), value);
}

FMOD_RESULT FMOD_Studio_System_GetParameterDescriptionByName(FMOD_STUDIO_SYSTEM* handle, const char* name,
                                                             FMOD_STUDIO_PARAMETER_DESCRIPTION* parameter) {
    STUDIO_ENTER("System_GetParameterDescriptionByName");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!name || !parameter) return FMOD_ERR_INVALID_PARAM;
    Parameter* p = FindGlobal(system, name, nullptr);
    // Needed here because FillDescription dereferences the parameter straight away.
    if (!p) return FMOD_ERR_EVENT_NOTFOUND;
    FillDescription(*p, parameter);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetParameterDescriptionByID(FMOD_STUDIO_SYSTEM* handle, FMOD_STUDIO_PARAMETER_ID id,
                                                           FMOD_STUDIO_PARAMETER_DESCRIPTION* parameter) {
    STUDIO_ENTER("System_GetParameterDescriptionByID");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!parameter) return FMOD_ERR_INVALID_PARAM;
    Parameter* p = FindGlobal(system, nullptr, &id);
    if (!p) return FMOD_ERR_EVENT_NOTFOUND;
    FillDescription(*p, parameter);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_GetParameterDescriptionCount(FMOD_STUDIO_SYSTEM* handle, int* count) {
    STUDIO_ENTER("System_GetParameterDescriptionCount");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    int n = 0;
    // Adds up the lists of the loaded banks without comparing names, so a global that two banks
    // both list counts twice, although FindGlobal returns just the first.
    for (uint64_t b : system->banks) {
        Bank* bank = Find<Bank>(AsHandle<void>(b));
        if (bank && bank->state == FMOD_STUDIO_LOADING_STATE_LOADED) n += static_cast<int>(bank->globals.size());
    }
    *count = n;
    return FMOD_OK;
}

// ---------------------------------------------------------------------------
// Profiling and capture

FMOD_RESULT FMOD_Studio_System_GetCPUUsage(FMOD_STUDIO_SYSTEM* handle, FMOD_STUDIO_CPU_USAGE* usage) {
    // The dspusage ratio gives 5 for 0.5 seconds of mixing per 10 seconds of audio, and 0 while
    // nothing has been mixed, which avoids dividing by zero.
    STUDIO_ENTER("System_GetCPUUsage");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!usage) return FMOD_ERR_INVALID_PARAM;
    // Percent of the audio's own time spent mixing it; update time per 60 Hz step.
    usage->dspusage =
        system->mixedSeconds > 0 ? static_cast<float>(100.0 * system->mixSeconds / system->mixedSeconds) : 0.0f;
    usage->streamusage = 0;
    usage->geometryusage = 0;
    // An update of 0.002 seconds gives 100 × 0.002 × 60 = 12 percent of a 60 Hz step.
    usage->updateusage = static_cast<float>(100.0 * system->updateSeconds * 60.0);
    usage->studiousage = usage->updateusage;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_StartCommandCapture(FMOD_STUDIO_SYSTEM* handle, const char* filename, uint32_t flags) {
    STUDIO_ENTER("System_StartCommandCapture");
    System* system = nullptr;
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!filename || !*filename) return FMOD_ERR_INVALID_PARAM;
    (void)flags;
    // Checked before fopen, because mode "w" would empty a file that is already being written.
    if (system->captureFile) return FMOD_ERR_INITIALIZED;
    system->captureFile = std::fopen(filename, "w");
    if (!system->captureFile) return FMOD_ERR_FILE_NOTFOUND;
    // The first line of the file. The start call itself is not listed, as ReadySystem ran before
    // the file was open.
    std::fprintf(system->captureFile, "studio command capture 1\n");
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_System_StopCommandCapture(FMOD_STUDIO_SYSTEM* handle) {
    STUDIO_ENTER("System_StopCommandCapture");
    System* system = nullptr;
    // Logs while the file is still open, so the stop call is the last line of a capture.
    if (FMOD_RESULT r = ReadySystem(handle, system)) return r;
    if (!system->captureFile) return FMOD_ERR_UNINITIALIZED;
    std::fclose(system->captureFile);
    // LogCall and the System destructor both test this pointer; left set, they would use a closed
    // file.
    system->captureFile = nullptr;
    return FMOD_OK;
}

// ---------------------------------------------------------------------------
// Buses

namespace {
// Looks up the bus and logs the call in one step, so bus calls reach the capture of the system
// that owns the bus.
Bus* LiveBus(FMOD_STUDIO_BUS* handle) {
    Bus* bus = Find<Bus>(handle);
    if (bus) LogCall(bus->system);
    return bus;
}
// The same for a VCA, through the system it points back to.
Vca* LiveVca(FMOD_STUDIO_VCA* handle) {
    Vca* vca = Find<Vca>(handle);
    if (vca) LogCall(vca->system);
    return vca;
}
}  // namespace

FMOD_RESULT FMOD_Studio_Bus_SetVolume(FMOD_STUDIO_BUS* handle, float volume) {
    STUDIO_ENTER("Bus_SetVolume");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    if (!std::isfinite(volume)) return FMOD_ERR_INVALID_FLOAT;
    // There is no upper limit: 2.0 is stored as given. Zero is allowed and silences the bus
    // without touching its mute flag.
    if (volume < 0) return FMOD_ERR_INVALID_PARAM;
    bus->volume = volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_GetVolume(FMOD_STUDIO_BUS* handle, float* volume, float* finalvolume) {
    STUDIO_ENTER("Bus_GetVolume");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    if (volume) *volume = bus->volume;
    // Takes in this bus's own mute and volume only, not those of buses above it or of a VCA.
    // Either pointer may be null.
    if (finalvolume) *finalvolume = bus->mute ? 0.0f : bus->volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_SetPaused(FMOD_STUDIO_BUS* handle, bool paused) {
    STUDIO_ENTER("Bus_SetPaused");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    bus->paused = paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_GetPaused(FMOD_STUDIO_BUS* handle, bool* paused) {
    STUDIO_ENTER("Bus_GetPaused");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    if (!paused) return FMOD_ERR_INVALID_PARAM;
    *paused = bus->paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_SetMute(FMOD_STUDIO_BUS* handle, bool mute) {
    STUDIO_ENTER("Bus_SetMute");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    // Kept apart from the volume, so unmuting brings back the level that was set before.
    bus->mute = mute;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_GetMute(FMOD_STUDIO_BUS* handle, bool* mute) {
    STUDIO_ENTER("Bus_GetMute");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    if (!mute) return FMOD_ERR_INVALID_PARAM;
    *mute = bus->mute;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_StopAllEvents(FMOD_STUDIO_BUS* handle, FMOD_STUDIO_STOP_MODE mode) {
    Bus* bus = nullptr;
    // Handles are gathered under the lock and stopped after it is released. They are handles and
    // not pointers, so an instance destroyed in between leaves a stale handle rather than a
    // dangling pointer.
    std::vector<uint64_t> targets;
    {
        STUDIO_ENTER("Bus_StopAllEvents");
        bus = LiveBus(handle);
        if (!bus) return FMOD_ERR_INVALID_HANDLE;
        if (mode != FMOD_STUDIO_STOP_ALLOWFADEOUT && mode != FMOD_STUDIO_STOP_IMMEDIATE) return FMOD_ERR_INVALID_PARAM;
        // Every instance routed through this bus or one below it.
        const std::string prefix = bus->path == "bus:/" ? "bus:/" : bus->path + "/";
        for (uint64_t i : bus->system->instances) {
            Instance* inst = Find<Instance>(AsHandle<void>(i));
            // The route is read from the description, so an instance without one cannot be
            // matched.
            if (!inst || !inst->desc) continue;
            const std::string& route = inst->desc->def.bus;
            // The slash at the end of the prefix marks a level: for "bus:/sfx" the route
            // "bus:/sfx/ui" matches and "bus:/sfx2" does not. The master takes every instance,
            // whatever its route says.
            if (route == bus->path || route.compare(0, prefix.size(), prefix) == 0 || bus->path == "bus:/")
                targets.push_back(i);
        }
    }
    // The results are not looked at, so one failed stop does not keep the rest from being stopped.
    for (uint64_t i : targets) FMOD_Studio_EventInstance_Stop(AsHandle<FMOD_STUDIO_EVENTINSTANCE>(i), mode);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_LockChannelGroup(FMOD_STUDIO_BUS* handle) {
    STUDIO_ENTER("Bus_LockChannelGroup");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    // The lock is a flag and not a count: a second lock is refused, and one unlock always releases
    // it.
    if (bus->locked) return FMOD_ERR_ALREADY_LOCKED;
    bus->locked = true;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_UnlockChannelGroup(FMOD_STUDIO_BUS* handle) {
    STUDIO_ENTER("Bus_UnlockChannelGroup");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    if (!bus->locked) return FMOD_ERR_NOT_LOCKED;
    bus->locked = false;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_GetID(FMOD_STUDIO_BUS* handle, FMOD_GUID* id) {
    STUDIO_ENTER("Bus_GetID");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    if (!id) return FMOD_ERR_INVALID_PARAM;
    *id = bus->guid;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bus_GetPath(FMOD_STUDIO_BUS* handle, char* path, int size, int* retrieved) {
    STUDIO_ENTER("Bus_GetPath");
    Bus* bus = LiveBus(handle);
    if (!bus) return FMOD_ERR_INVALID_HANDLE;
    // A null path with retrieved set returns the size needed, terminator included.
    return CopyText(bus->path, path, size, retrieved);
}

// ---------------------------------------------------------------------------
// VCAs

FMOD_RESULT FMOD_Studio_VCA_SetVolume(FMOD_STUDIO_VCA* handle, float volume) {
    STUDIO_ENTER("VCA_SetVolume");
    Vca* vca = LiveVca(handle);
    if (!vca) return FMOD_ERR_INVALID_HANDLE;
    if (!std::isfinite(volume)) return FMOD_ERR_INVALID_FLOAT;
    if (volume < 0) return FMOD_ERR_INVALID_PARAM;
    vca->volume = volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_VCA_GetVolume(FMOD_STUDIO_VCA* handle, float* volume, float* finalvolume) {
    STUDIO_ENTER("VCA_GetVolume");
    Vca* vca = LiveVca(handle);
    if (!vca) return FMOD_ERR_INVALID_HANDLE;
    if (volume) *volume = vca->volume;
    // A VCA has no mute here, so the final volume equals the one that was set.
    if (finalvolume) *finalvolume = vca->volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_VCA_GetID(FMOD_STUDIO_VCA* handle, FMOD_GUID* id) {
    STUDIO_ENTER("VCA_GetID");
    Vca* vca = LiveVca(handle);
    if (!vca) return FMOD_ERR_INVALID_HANDLE;
    if (!id) return FMOD_ERR_INVALID_PARAM;
    *id = vca->guid;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_VCA_GetPath(FMOD_STUDIO_VCA* handle, char* path, int size, int* retrieved) {
    STUDIO_ENTER("VCA_GetPath");
    Vca* vca = LiveVca(handle);
    if (!vca) return FMOD_ERR_INVALID_HANDLE;
    return CopyText(vca->path, path, size, retrieved);
}

// ---------------------------------------------------------------------------
// Core

FMOD_RESULT FMOD_System_GetMasterChannelGroup(FMOD_SYSTEM* handle, FMOD_CHANNELGROUP** group) {
    STUDIO_ENTER("Core_GetMasterChannelGroup");
    CoreSystem* core = Find<CoreSystem>(handle);
    if (!core) return FMOD_ERR_INVALID_HANDLE;
    if (!group) return FMOD_ERR_INVALID_PARAM;
    // The core handle exists from System_Create on, but the group is given out only after
    // initialisation. The code differs from the FMOD_ERR_STUDIO_UNINITIALIZED that ReadySystem
    // returns.
    if (!core->system->initialized) return FMOD_ERR_UNINITIALIZED;
    *group = AsHandle<FMOD_CHANNELGROUP>(core->system->masterGroup);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_SetVolume(FMOD_CHANNELGROUP* handle, float volume) {
    STUDIO_ENTER("ChannelGroup_SetVolume");
    ChannelGroup* group = Find<ChannelGroup>(handle);
    if (!group) return FMOD_ERR_INVALID_HANDLE;
    if (!std::isfinite(volume)) return FMOD_ERR_INVALID_FLOAT;
    // The level is kept on the system, not in the group object. A negative volume becomes 0 here,
    // where a bus would refuse it.
    group->system->masterVolume = std::max(volume, 0.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_GetVolume(FMOD_CHANNELGROUP* handle, float* volume) {
    STUDIO_ENTER("ChannelGroup_GetVolume");
    ChannelGroup* group = Find<ChannelGroup>(handle);
    if (!group) return FMOD_ERR_INVALID_HANDLE;
    if (!volume) return FMOD_ERR_INVALID_PARAM;
    *volume = group->system->masterVolume;
    return FMOD_OK;
}

// ---------------------------------------------------------------------------
// Test hooks

void StudioTest_FailNext(const char* function, FMOD_RESULT result) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // A null function leaves the name empty, which Enter reads as no request, so this also cancels
    // a pending failure.
    PendingFailure().function = function ? function : "";
    PendingFailure().result = result;
}

void StudioTest_SetCaptureMode(bool capture, int framesPerUpdate) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CaptureDefaults().capture = capture;
    // Zero or a negative count falls back to 800, so a block is never empty. Systems that are
    // already initialised keep their own setting.
    CaptureDefaults().framesPerUpdate = framesPerUpdate > 0 ? framesPerUpdate : 800;
}

std::vector<float> StudioTest_TakeCapture(FMOD_STUDIO_SYSTEM* handle) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    System* system = LiveSystem(handle);
    if (!system) return {};
    // Taking also switches recording on, so from then on the updates of a system without a device
    // are kept even outside capture mode.
    system->recording = true;
    std::vector<float> out;
    // The swap hands over the samples without copying and leaves the system an empty buffer, so no
    // sample is returned twice.
    out.swap(system->captured);
    return out;
}

void StudioTest_Record(FMOD_STUDIO_SYSTEM* handle, bool on) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // Switching off keeps what was already recorded until StudioTest_TakeCapture fetches it.
    if (System* system = LiveSystem(handle)) system->recording = on;
}

void StudioTest_Mix(FMOD_STUDIO_SYSTEM* handle, float* out, int frames) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // The caller's buffer needs room for frames × kStudioChannels floats, as in System_Update. For
    // an unknown system it is left untouched.
    if (System* system = LiveSystem(handle)) MixInto(system, out, frames);
}

bool StudioTest_HasDevice(FMOD_STUDIO_SYSTEM* handle) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    System* system = LiveSystem(handle);
    return system && system->device != 0;
}

bool StudioTest_GetInstanceAttributes(FMOD_STUDIO_EVENTINSTANCE* handle, FMOD_3D_ATTRIBUTES* out) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    Instance* inst = Find<Instance>(handle);
    // False also for a live instance that has been given no attributes; the output is then not
    // written.
    if (!inst || !inst->hasAttributes) return false;
    *out = inst->attributes;
    return true;
}

bool StudioTest_GetEventSamples(FMOD_STUDIO_EVENTDESCRIPTION* handle, std::vector<float>& samples, int& channels,
                                int& rate) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    EventDesc* desc = Find<EventDesc>(handle);
    if (!desc || !desc->samples) return false;
    // A full copy, so the caller's samples do not depend on the event staying loaded.
    samples = desc->samples->data;
    channels = desc->samples->channels;
    rate = desc->samples->rate;
    return true;
}

size_t StudioTest_LiveHandleCount() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // A created system counts as 3 (itself, the core system and the channel group), and
    // initialising it adds the master bus for 4. Tests can compare counts before and after to find
    // objects left behind.
    return LiveObjectCount();
}

StudioTestInitArgs StudioTest_LastInitialize() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return LastInitArgs();
}

std::vector<FMOD_STUDIO_SYSTEM*> StudioTest_TakeUpdateLog() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    std::vector<FMOD_STUDIO_SYSTEM*> out;
    // Empties the log as it is taken, so the next call returns only the updates made since.
    out.swap(UpdateLog());
    return out;
}
