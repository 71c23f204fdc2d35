// RUDOLuaRuntime: life cycle of the virtual machine, userdata holds, object
// counting and tracking, deferred release, forced collection, the error
// handlers and the reference ids. The reports are in
// RUDOLuaRuntimeReports.cpp, the script functions in RUDOLuaRuntimeLua.cpp.
#include "rudo-lua/RUDOLuaRuntime.h"

#include <chrono>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaBlockPool.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

namespace {

double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RUDOLuaRuntime::RUDOLuaRuntime() {
    JB_RTTI_INIT(RUDOLuaObject);
    RUDOLuaState::SetErrorHandler(&RUDOLuaRuntime::Traceback);
}

RUDOLuaRuntime::~RUDOLuaRuntime() { Close(); }

RUDOLuaClass* RUDOLuaRuntime::GetClassObject() { return RUDOLuaSingletonClass<RUDOLuaRuntime>::Get(); }

uint32_t RUDOLuaRuntime::GetTypeID() { return JBLuaTypeID<RUDOLuaRuntime>::Get(); }

// --- life cycle and states ----------------------------------------------------

void RUDOLuaRuntime::ShutDownMachine() {
    mDeferredBatch = 0;
    DrainDeferredReleases(0);
    // Objects that hold each other (pins, shared members) keep their counts
    // above 0 for ever: drop every hold first. Each holder is guarded by one
    // count of its own meanwhile, so none dies while the others drop theirs;
    // the guards go once the machine is closed and no userdata is left.
    std::vector<RUDOLuaObject*> guarded;
    std::vector<RUDOLuaObject*> holders;
    for (RUDOLuaObject* holder = mHolders; holder; holder = holder->NextHolder()) holders.push_back(holder);
    ClearHolders();
    for (RUDOLuaObject* holder : holders) {
        if (holder == static_cast<RUDOLuaObject*>(this)) continue;
        if (!holder->IsSingleton()) {
            holder->Retain();
            guarded.push_back(holder);
        }
    }
    for (RUDOLuaObject* holder : holders) {
        if (holder == static_cast<RUDOLuaObject*>(this)) continue;
        holder->DropNativeRetains(holder->IsSingleton());
    }
    if (lua_State* L = mMainState.GetLuaState()) {
        // The pool of the machine's small blocks goes after the machine
        // (none when the machine got an allocator of its own).
        void* ud = nullptr;
        RUDOLuaBlockPool* pool =
            lua_getallocf(L, &ud) == &RUDOLuaBlockPool::Allocate ? static_cast<RUDOLuaBlockPool*>(ud) : nullptr;
        // Every remaining "__gc" runs here, with deletion immediate (batch 0).
        lua_close(L);
        delete pool;
        mMainState = RUDOLuaState();
        mGCFunction = mToStringFunction = LUA_NOREF;
    }
    mStrongRefs.Reset();
    mWeakRefs.Reset();
    ClearHolders();
    for (RUDOLuaObject* holder : guarded) holder->Release();
}

void RUDOLuaRuntime::ClearHolders() {
    while (mHolders) RUDOLuaObject::UnlinkHolder(mHolders, mHolders);
}

RUDOScopedLuaState& RUDOLuaRuntime::Open(RUDOScopedLuaState& out) {
    if (mMainState.GetLuaState()) ShutDownMachine();
    // The machine's memory through pools of its small blocks
    // (RUDOLuaBlockPool.h); a machine that cannot take an allocator of ours
    // keeps its own.
    RUDOLuaBlockPool* pool = new RUDOLuaBlockPool;
    lua_State* L = lua_newstate(&RUDOLuaBlockPool::Allocate, pool);
    if (!L) {
        delete pool;
        L = luaL_newstate();
    }
    mMainState = RUDOLuaState(L);
    if (L) {
        lua_atpanic(L, &RUDOLuaRuntime::Panic);
        mStrongRefs.InitStrong(L);
        mWeakRefs.InitWeak(L);
        lua_pushcfunction(L, &RUDOLuaObject::GCMetamethod);
        mGCFunction = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pushcfunction(L, &RUDOLuaObject::ToStringMetamethod);
        mToStringFunction = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    out.Reset(L);
    return out;
}

void RUDOLuaRuntime::OpenStandardLibs() {
    lua_State* L = mMainState.GetLuaState();
    if (!L) return;
    luaL_openlibs(L);
    RUDOLuaOpenVfsIO(L);
}

void RUDOLuaRuntime::Close() {
    ShutDownMachine();
    // From now on lookups do not find this runtime: later destructors and
    // reference clears skip Lua.
    if (Get() == this) Deactivate();
}

void RUDOLuaRuntime::OnGlobalsFinalize() { Close(); }

void RUDOLuaRuntime::PushObjectMetamethod(RUDOLuaState& state, bool gc) const {
    int ref = gc ? mGCFunction : mToStringFunction;
    if (ref != LUA_NOREF) lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
    else lua_pushcfunction(state, gc ? &RUDOLuaObject::GCMetamethod : &RUDOLuaObject::ToStringMetamethod);
}

RUDOScopedLuaState& RUDOLuaRuntime::GetScopedState(RUDOScopedLuaState& out) {
    out.Reset(mMainState.GetLuaState());
    return out;
}

// --- userdata holds ---------------------------------------------------------------

void RUDOLuaRuntime::HoldUserData(RUDOLuaState& state, int index) {
    lua_State* L = state.GetLuaState();
    index = state.AbsIndex(index);
    if (lua_type(L, index) != LUA_TUSERDATA) return;
    if (!mHoldTable.PushRef(state)) {
        lua_pop(L, 1);
        lua_newtable(L);
        RUDOLuaState s(L);
        mHoldTable.SetRef(s, -1);
    }
    lua_pushvalue(L, index);
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void RUDOLuaRuntime::ReleaseUserDataHold(RUDOLuaState& state, int index) {
    if (mHoldTable.IsEmpty()) return;
    lua_State* L = state.GetLuaState();
    index = state.AbsIndex(index);
    if (lua_isnil(L, index) || lua_isnone(L, index)) return;
    if (mHoldTable.PushRef(state)) {
        lua_pushvalue(L, index);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void RUDOLuaRuntime::DropUserDataHolds() { mHoldTable.Clear(); }

// --- object counting and tracking -----------------------------------------------------

void RUDOLuaRuntime::RegisterObject(RUDOLuaObject* object) {
    if (!object || object == static_cast<RUDOLuaObject*>(this)) return;
    ++mLiveObjects;
    if (mTrackingFlags & TRACK_OBJECTS) mTracked[object].group = mTrackingGroup;
}

void RUDOLuaRuntime::UnregisterObject(RUDOLuaObject* object) {
    if (!object || object == static_cast<RUDOLuaObject*>(this)) return;
    if (mLiveObjects.load() > 0) --mLiveObjects;
    // Objects come and go on both threads of the two-thread loop (the
    // frame makes images while it uploads textures): with nothing tracked
    // the map is only read, never written (erasing from an empty map
    // writes its header).
    if (!mTracked.empty()) mTracked.erase(object);
}

void RUDOLuaRuntime::RecordAllocationTrace(RUDOLuaState& state, RUDOLuaObject* object) {
    if (!object || object == static_cast<RUDOLuaObject*>(this)) return;
    if (!(mTrackingFlags & TRACK_OBJECTS_STACK_TRACE)) return;
    mTracked[object].allocationTrace = state.GetStackTrace("object allocation:", 1);
}

void RUDOLuaRuntime::SetTrackingFlags(uint32_t flags) {
    mTrackingFlags = flags;
    if (flags == 0) mTracked.clear();
}

// --- deferred release ------------------------------------------------------------------------

bool RUDOLuaRuntime::DeferRelease(RUDOLuaObject* object) {
    if (!object) return false;
    if (mDeferredBatch == 0) {
        delete object;
        return false;
    }
    object->Retain();
    mDeferred.push_back(object);
    return true;
}

void RUDOLuaRuntime::ReleaseOne(RUDOLuaObject* object) {
    // Decrements when above 0, then the release hook with the new count,
    // which deletes the object at 0 once its userdata is gone.
    object->Release();
}

void RUDOLuaRuntime::DrainDeferredReleases(int n) {
    if (n < 0) n = (int)mDeferredBatch;
    auto popOne = [this] {
        RUDOLuaObject* object = mDeferred.back();
        mDeferred.pop_back();
        ReleaseOne(object);
    };
    if (n < 1) {
        while (!mDeferred.empty()) popOne();
        return;
    }
    for (int i = 0; i < n && !mDeferred.empty(); ++i) popOne();
}

// --- collection ---------------------------------------------------------------------------------

void RUDOLuaRuntime::ForceGarbageCollection(unsigned limit) {
    lua_State* L = mMainState.GetLuaState();
    if (!L) return;
    DropUserDataHolds();
    for (unsigned i = 0;; ++i) {
        double start = NowSeconds();
        uint64_t bytes = mAllocatedBytes;
        uint64_t objects = mLiveObjects;
        lua_gc(L, LUA_GCCOLLECT, 0);
        DrainDeferredReleases(0);
        double duration = NowSeconds() - start;
        jb_printf("ForcedGC iteration:%d -> %d, %d,  duration:%f\n", (int)i,
                  (int)((int64_t)mAllocatedBytes - (int64_t)bytes),
                  (int)((int64_t)mLiveObjects.load() - (int64_t)objects), duration * 1000.0);
        if (mAllocatedBytes == bytes && mLiveObjects == objects) break;
        if (limit != 0 && i + 1 >= limit) break;
    }
}

// --- error handlers --------------------------------------------------------------------------------

void RUDOLuaRuntime::PushTraceback(RUDOLuaState& state) {
    lua_pushcfunction(state.GetLuaState(), &RUDOLuaRuntime::Traceback);
}

int RUDOLuaRuntime::Panic(lua_State* L) {
    RUDOLuaState state(L);
    state.LogStackTrace(LOG_FATAL, nullptr, nullptr, 1);
    const char* text = lua_tostring(L, -1);
    JBLog::Current()->LogF(LOG_FATAL, nullptr, "PANIC: unprotected error in call to Lua API (%s)\n", text ? text : "");
    return 0;
}

int RUDOLuaRuntime::Traceback(lua_State* L) {
    RUDOLuaState state(L);
    JBLog* log = JBLog::Current();

    RUDOLuaRuntime* rt = GetActive();
    if (rt && !rt->mTracebackFunction.IsEmpty()) {
        int top = lua_gettop(L);
        if (rt->mTracebackFunction.PushRef(state)) {
            int handler = lua_gettop(L);
            lua_pushvalue(L, handler);  // the function, called with itself as handler
            lua_pushvalue(L, 1);
            if (lua_pcall(L, 1, 0, handler) == 0) {
                lua_settop(L, top);
                return 0;  // the script function has reported the error
            }
            log->LogF(LOG_ERROR, nullptr, "error in user supplied traceback func\n");
            log->LogF(LOG_ERROR, nullptr, "falling back on default error handler:\n");
        }
        lua_settop(L, top);
    }
    return RUDOLuaState::DefaultErrorHandler(L);
}

// --- references -------------------------------------------------------------------------------------

namespace {
// A reference id as references hold it: the table's id, marked when weak.
int RefIdOf(uint32_t id, bool weak) {
    if (id == 0) return RUDO_LUA_NOREF;
    return weak ? (int)(id | RUDO_LUA_WEAK_BIT) : (int)id;
}
}  // namespace

int RUDOLuaRuntime::MakeRef(RUDOLuaState& state, int index, bool weak) {
    if (state.IsNilOrNone(index)) return RUDO_LUA_NOREF;
    return RefIdOf((weak ? mWeakRefs : mStrongRefs).Ref(state, index), weak);
}

int RUDOLuaRuntime::MakeRefToTop(lua_State* L, bool weak) {
    return RefIdOf((weak ? mWeakRefs : mStrongRefs).RefTop(L), weak);
}

void RUDOLuaRuntime::ClearRef(int id, bool entryGone) {
    if (id == RUDO_LUA_NOREF) return;
    uint32_t u = (uint32_t)id;
    if (u & RUDO_LUA_WEAK_BIT) mWeakRefs.Unref(u & ~RUDO_LUA_WEAK_BIT, nullptr, entryGone);
    else mStrongRefs.Unref(u);
}

bool RUDOLuaRuntime::PushRef(RUDOLuaState& state, int id) {
    lua_State* L = state.GetLuaState();
    if (id == RUDO_LUA_NOREF) {
        lua_pushnil(L);
        return false;
    }
    uint32_t u = (uint32_t)id;
    if (u & RUDO_LUA_WEAK_BIT) mWeakRefs.PushRef(state, u & ~RUDO_LUA_WEAK_BIT);
    else mStrongRefs.PushRef(state, u);
    return !lua_isnil(L, -1);
}
