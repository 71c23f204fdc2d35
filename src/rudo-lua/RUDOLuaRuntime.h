// The per-context owner of the Lua virtual machine.
//
// Sections of this header: life cycle and states; userdata holds; object
// counting and tracking; deferred release; collection; error handlers;
// references (ids, see RUDOLuaRef.h); tracking reports; the Lua face
// ("RUDOLuaRuntime" class functions); the simulation seam.
//
//     RUDOLuaRuntime* rt = RUDOLuaRuntime::Affirm();   // in the current context
//     { RUDOScopedLuaState s; rt->Open(s); }          // (a scoped state must not outlive Close)
//     rt->OpenStandardLibs();
//     RUDORegisterLuaClass<RUDOLuaRuntime>();          // publishes the global "RUDOLuaRuntime"
//     ...
//     RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive(); // null once closed
//     if (rt) { RUDOScopedLuaState s; rt->GetScopedState(s); ... }
//
// "Active" means: the runtime's slot of the current context is active (it
// is found by Get) and it has been opened. Close marks the slot inactive for
// good, so that objects deleted later skip every Lua step and references
// clear without touching Lua. Code that touches Lua in a destructor or a
// release path asks GetActive() first.
//
// The object model calls, on the current context's active runtime:
//   RegisterObject / UnregisterObject   in every RUDOLuaObject constructor / destructor
//   HoldUserData                        when a factory object is bound to a new userdata
//   ReleaseUserDataHold                 in every Lua "new" after pushing, and on detach
//   RecordAllocationTrace               when an object is bound to its userdata
//   DeferRelease                        from "__gc" for an object whose count is 0
//   IsGCReportEnabled                   for the "GC %s <%p>\n" line of "__gc"
#pragma once

#include <atomic>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaObject.h"

struct JBVfsFile;

class RUDOLuaRuntime : public JBContextClass<RUDOLuaRuntime, RUDOLuaObject> {
public:
    enum : uint32_t {
        TRACK_OBJECTS = 1,
        TRACK_OBJECTS_STACK_TRACE = 2,
    };

    struct TrackingRecord {
        std::string group;            // empty when none
        std::string allocationTrace;  // empty unless traced at binding
    };
    using TrackedMap = std::map<RUDOLuaObject*, TrackingRecord>;
    using Histogram = std::map<std::string, uint64_t>;

    // State of one leak-path search (FindReferences).
    struct WalkState {
        std::set<const void*> inProgress;
        std::set<const void*> visited;
        std::set<const void*> skip;
        bool secondPhase = false;
        std::map<RUDOLuaObject*, std::set<std::string>> results;
    };

    RUDO_LUA_FACE_BASE(RUDOLuaRuntime)
    RUDOLuaRuntime();
    ~RUDOLuaRuntime() override;  // closes
    JB_RTTI_TYPENAME(RUDOLuaRuntime)
    static uint32_t GetTypeID();
    RUDOLuaClass* GetClassObject() override;

    // The current context's runtime while it is active, else null.
    static RUDOLuaRuntime* GetActive() {
        RUDOLuaRuntime* rt = Get();
        return rt && rt->mMainState.GetLuaState() ? rt : nullptr;
    }

    // --- life cycle and states -----------------------------------------------------
    RUDOScopedLuaState& Open(RUDOScopedLuaState& out);
    // A context deleted with its runtime still open closes the runtime first,
    // while every other singleton is still there for the "__gc" that run.
    void OnGlobalsFinalize() override;
    // The standard libraries, then io/os file functions over the stdio layer.
    void OpenStandardLibs();
    void Close();
    bool IsOpen() const { return mMainState.GetLuaState() != nullptr; }
    RUDOScopedLuaState& GetScopedState(RUDOScopedLuaState& out);
    RUDOLuaState& GetMainState() { return mMainState; }
    uint64_t GetAllocatedBytes() const { return mAllocatedBytes; }

    // The ref tables' "__gc" and "__tostring": one function each per machine,
    // shared by every bound object rather than made anew at every binding.
    void PushObjectMetamethod(RUDOLuaState& state, bool gc) const;

    // --- userdata holds -----------------------------------------------------------------
    void HoldUserData(RUDOLuaState& state, int index);
    void ReleaseUserDataHold(RUDOLuaState& state, int index);
    void DropUserDataHolds();

    // --- object counting and tracking ---------------------------------------------------
    void RegisterObject(RUDOLuaObject* object);
    void UnregisterObject(RUDOLuaObject* object);
    void RecordAllocationTrace(RUDOLuaState& state, RUDOLuaObject* object);
    void SetTrackingGroup(const std::string& group) { mTrackingGroup = group; }
    void ClearTrackingGroup() { mTrackingGroup.clear(); }
    const std::string& GetTrackingGroup() const { return mTrackingGroup; }
    // Setting 0 also drops every tracking record.
    void SetTrackingFlags(uint32_t flags);
    uint32_t GetTrackingFlags() const { return mTrackingFlags; }
    const TrackedMap& GetTrackedMap() const { return mTracked; }
    uint64_t GetLiveObjectCount() const { return mLiveObjects; }
    // Objects that hold retains of others (LuaRetain): at close their holds
    // are dropped before the machine goes, so cycles among them end too.
    // The list is linked through the holders (no block per holder); removing
    // an object that is not in it does nothing.
    void AddHolder(RUDOLuaObject* object) { RUDOLuaObject::LinkHolder(mHolders, object); }
    void RemoveHolder(RUDOLuaObject* object) { RUDOLuaObject::UnlinkHolder(mHolders, object); }

    // --- deferred release ------------------------------------------------------------------
    // Batch 0: delete at once and return false. Else retain, queue, return true.
    bool DeferRelease(RUDOLuaObject* object);
    // n < 0: the configured batch; n < 1 after that: everything. Last queued first.
    void DrainDeferredReleases(int n);
    void SetDeferredBatch(uint32_t batch) { mDeferredBatch = batch; }
    uint32_t GetDeferredBatch() const { return mDeferredBatch; }
    uint64_t GetDeferredCount() const { return mDeferred.size(); }

    // --- collection -------------------------------------------------------------------------
    // Full collections until neither counter changes; at most `limit` (0: no limit).
    void ForceGarbageCollection(unsigned limit);
    bool IsGCReportEnabled() const { return mGCReport; }
    void SetGCReportEnabled(bool on) { mGCReport = on; }
    bool IsAllocLogEnabled() const { return mAllocLog; }
    void SetAllocLogEnabled(bool on) { mAllocLog = on; }

    // --- error handlers ------------------------------------------------------------------------
    void PushTraceback(RUDOLuaState& state);
    static int Panic(lua_State* L);
    static int Traceback(lua_State* L);  // the Lua "traceback" and every DebugCall's handler
    // The optional script function that replaces the default error report.
    RUDOLuaStrongRef& GetTracebackFunction() { return mTracebackFunction; }

    // --- references ------------------------------------------------------------------------------
    int MakeRef(RUDOLuaState& state, int index, bool weak);
    // MakeRef of the value on top of L, which the caller knows is not nil
    // (an object's userdata just made).
    int MakeRefToTop(lua_State* L, bool weak);
    // `entryGone`: a weak id whose entry the collector has cleared (see
    // RUDOLuaRefTable::Unref).
    void ClearRef(int id, bool entryGone = false);
    bool PushRef(RUDOLuaState& state, int id);
    RUDOLuaRefTable& GetStrongTable() { return mStrongRefs; }
    RUDOLuaRefTable& GetWeakTable() { return mWeakRefs; }

    // --- tracking reports --------------------------------------------------------------------------
    void BuildHistogram(Histogram& out, const char* group) const;
    void PushHistogram(RUDOLuaState& state, const char* group) const;
    void ReportHistogram(const char* fileName, const char* group);
    void ReportLeaks(const char* fileName, const char* group);
    void ReportLeakReferences(const char* fileName, const char* group);
    void ReportRefCounts(const char* group) const;
    void FindReferences(lua_State* L, JBVfsFile* file, const char* group, WalkState& walk);
    void FindReferencesInValue(lua_State* L, int index, JBVfsFile* file, const std::string& path, const char* group,
                               WalkState& walk);
    void FindReferencesInStack(lua_State* L, JBVfsFile* file, const std::string& path, const char* group,
                               WalkState& walk);
    static bool IsLuaIdentifier(const char* text);

    // --- the simulation seam -------------------------------------------------------------------------
    // Called by the simulation step, in this order: DropUserDataHolds before
    // its collection step, DrainDeferredReleases(-1) at its end.

private:
    // Steps 1-3 of Close: drain, drop the holds between objects, close the
    // machine, forget the ref tables, free what only the holds kept.
    void ShutDownMachine();
    bool PassesGroup(const TrackingRecord& record, const char* group) const;
    void ReleaseOne(RUDOLuaObject* object);

    std::string mTrackingGroup;
    uint32_t mTrackingFlags = 0;
    TrackedMap mTracked;
    RUDOLuaRefTable mStrongRefs;
    RUDOLuaRefTable mWeakRefs;
    RUDOLuaStrongRef mHoldTable;
    RUDOLuaStrongRef mTracebackFunction;
    RUDOLuaState mMainState;
    int mGCFunction = LUA_NOREF;
    int mToStringFunction = LUA_NOREF;
    uint64_t mAllocatedBytes = 0;
    // Engine objects are made on the render thread too (the frame's vertex
    // buffers), beside the update thread's.
    std::atomic<uint64_t> mLiveObjects{0};
    bool mAllocLog = false;
    bool mGCReport = false;
    uint32_t mDeferredBatch = 0;
    // Grows geometrically: a collection can queue thousands at once.
    std::vector<RUDOLuaObject*> mDeferred;
    RUDOLuaObject* mHolders = nullptr;  // the first holder
    void ClearHolders();
};

// The io and os file functions over the stdio layer, installed into the
// already opened "io" and "os" libraries (RUDOLuaIO.cpp).
void RUDOLuaOpenVfsIO(lua_State* L);
