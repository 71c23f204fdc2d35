// The object base: binding to userdata, the two metamethods, holding other
// objects, and the release rule. The eleven base Lua methods are in
// RUDOLuaObjectMethods.cpp.
//
// Sections: construction and destruction; binding; tables; holding; release
// and collection.
#include "rudo-lua/object/RUDOLuaObject.h"

#include <algorithm>

#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClass.h"
#include "jb-vfs/JBVfsStdio.h"

namespace {

// The unsigned 32-bit entry of table (at idx) for the key on top, 0 when
// absent or not a number. Leaves the stack as it was.
uint32_t ReadEntry(lua_State* L, int tableIdx) {
    lua_pushvalue(L, -1);
    lua_rawget(L, tableIdx);
    uint32_t n = 0;
    if (lua_type(L, -1) == LUA_TNUMBER) {
        lua_Number v = lua_tonumber(L, -1);
        n = v >= 1 && v < 4294967296.0 ? static_cast<uint32_t>(v) : 0;
    }
    lua_pop(L, 1);
    return n;
}

// The key of a shared metatable's interface table: an address no script can
// make into a light userdata, so no script's table passes for a shared one.
const char kSharedMetatableKey = 0;

void PushSharedMetatableKey(lua_State* L) { lua_pushlightuserdata(L, const_cast<char*>(&kSharedMetatableKey)); }

// "__newindex" of a shared metatable (userdata, key, value): the object's
// own tables are made, then the field is stored as it would have been
// through them, metamethods of the member table included.
int FirstFieldWrite(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA) return 0;
    RUDOLuaState state(L);
    lua_settop(L, 3);
    RUDOLuaObject::BuildOwnTables(state, 1);
    if (RUDOLuaObject::HasSharedMetatable(L, 1)) return 0;
    if (!lua_getmetatable(L, 1) || !lua_getmetatable(L, -1)) return 0;
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_settable(L, -3);
    return 0;
}

// The markers of retain tables: the metatable every retain table carries,
// held in the registry under these addresses. A holder's own retain table
// carries the first; a shared one the second.
const char kRetainTableMarkerKey = 0;
const char kSharedRetainTableMarkerKey = 0;

void PushRetainTableMarker(lua_State* L) { RUDOLuaState::PushRegistryTable(L, &kRetainTableMarkerKey); }

// Pushes the retain table of the userdata at `ud` (absolute) and answers
// true; pushes nothing and answers false when it has none. `shared` tells
// whether the table is a shared one (which no holder may change).
bool PushRetainTableOf(lua_State* L, int ud, bool* shared = nullptr) {
    lua_getfenv(L, ud);
    if (lua_istable(L, -1) && lua_getmetatable(L, -1)) {
        PushRetainTableMarker(L);
        bool own = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 1);
        bool isShared = false;
        if (!own) {
            RUDOLuaState::PushRegistryTable(L, &kSharedRetainTableMarkerKey);
            isShared = lua_rawequal(L, -1, -2) != 0;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (shared) *shared = isShared;
        if (own || isShared) return true;
    }
    lua_pop(L, 1);
    return false;
}

// The shared retain tables, by held userdata: weak both ways, so that a
// table lives while a holder has it, and the held userdata while its table
// lives.
const char kSharedRetainTablesKey = 0;

// Pushes the shared retain table of the held userdata at `held` (absolute):
// {[held] = 1}, made on first use. Most holders hold one object once (every
// sprite of a deck holds the deck): they all have that one table instead of
// a table each.
void PushSharedRetainTable(lua_State* L, int held) {
    RUDOLuaState::PushRegistryTable(L, &kSharedRetainTablesKey);
    int tables = lua_gettop(L);
    lua_pushvalue(L, held);
    lua_rawget(L, tables);
    if (lua_istable(L, -1)) {
        lua_remove(L, tables);
        return;
    }
    lua_pop(L, 1);
    if (!lua_getmetatable(L, tables)) {
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "kv");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, tables);
    } else {
        lua_pop(L, 1);
    }
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, held);
    lua_pushnumber(L, 1);
    lua_rawset(L, -3);
    RUDOLuaState::PushRegistryTable(L, &kSharedRetainTableMarkerKey);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, held);
    lua_pushvalue(L, -2);
    lua_rawset(L, tables);
    lua_remove(L, tables);
}

// Gives the userdata at `ud` (absolute) its environment of before its
// retain table, dropping the table.
void DropRetainTableOf(lua_State* L, int ud) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_setfenv(L, ud);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

RUDOLuaObject::RUDOLuaObject() {
    JB_RTTI_INIT(RTTIBase);
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->RegisterObject(this);
}

RUDOLuaObject::~RUDOLuaObject() {
    // The count and the holder list touch no Lua: kept right also for the
    // objects the runtime frees while it closes.
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::Get()) {
        runtime->UnregisterObject(this);
        if (mExtras) runtime->RemoveHolder(this);
    }
    DetachUserdata();
    if (mExtras && mExtras->more) mExtras->more->finalizer.Clear();
    mUserdataRef.Clear();

    // Give back whatever this holder still holds (not itself, and not
    // singletons, which die with their context and may already be gone).
    if (!mExtras) return;
    std::vector<NativeRetain> held = mExtras->All(true);
    mExtras.reset();
    for (const NativeRetain& r : held) {
        if (r.object == this || r.singleton) continue;
        for (uint32_t i = 0; i < r.count; ++i) r.object->Release();
    }
}

void RUDOLuaObject::DetachUserdata() {
    // Most objects die unbound (their userdata collected first): nothing to
    // look up then.
    if (mUserdataRef.IsEmpty()) {
        mUserdataRef.Clear();
        return;
    }
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) {
        mUserdataRef.Clear();
        return;
    }
    // Lua can neither call methods on the userdata nor finalize it, and its
    // pointer reads as null from now on.
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (mUserdataRef.PushRef(state)) {
        if (lua_getmetatable(state, -1)) {
            lua_pop(state, 1);
            runtime->ReleaseUserDataHold(state, -1);
            // A shared metatable serves other objects: it keeps its "__gc".
            if (!HasSharedMetatable(state, -1) && lua_getmetatable(state, -1)) {
                lua_pushnil(state);
                lua_setfield(state, -2, "__gc");
                lua_pop(state, 1);
            }
            lua_pushnil(state);
            lua_setmetatable(state, -2);
        }
        // The retain entries go with the tables: the userdata holds nothing.
        int ud = lua_gettop(state);
        if (PushRetainTableOf(state, ud)) {
            lua_pop(state, 1);
            DropRetainTableOf(state, ud);
        }
        state.ClearPtrUserData(-1);
    }
    mUserdataRef.Clear();
}

// ---------------------------------------------------------------------------
// Virtual operations of the base

RUDOLuaClass* RUDOLuaObject::GetClassObject() { return nullptr; }
void RUDOLuaObject::FillClassTable(RUDOLuaState&) {}
void RUDOLuaObject::SerializeIn(RUDOLuaState&, RUDODeserializer&) {}
void RUDOLuaObject::SerializeOut(RUDOLuaState&, RUDOSerializer&) {}
void RUDOLuaObject::OnBound(RUDOLuaState&) {}

void RUDOLuaObject::FillInterfaceTable(RUDOLuaState&) {}

bool RUDOLuaObject::IsSingleton() {
    RUDOLuaClass* classObject = GetClassObject();
    return classObject && classObject->IsSingleton();
}

// ---------------------------------------------------------------------------
// Binding

bool RUDOLuaObject::PushLuaUserdata(RUDOLuaState& state) {
    if (!mUserdataRef.IsEmpty()) return mUserdataRef.PushRef(state);  // nil and false when gone
    BindToLua(state);
    return true;
}

RUDOScopedLuaState& RUDOLuaObject::PushLuaUserdataScoped(RUDOScopedLuaState& out) {
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) {
        runtime->GetScopedState(out);
        PushLuaUserdata(out);
    }
    return out;
}

void RUDOLuaObject::PushForNew(RUDOLuaState& state, int metatableSlot) {
    if (mUserdataRef.IsEmpty()) {
        BindToLua(state, false, metatableSlot);
        return;
    }
    PushLuaUserdata(state);
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->ReleaseUserDataHold(state, -1);
}

void RUDOLuaObject::BindToLua(RUDOLuaState& state, bool hold, int metatableSlot) {
    lua_State* L = state;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (runtime && (runtime->GetTrackingFlags() & RUDOLuaRuntime::TRACK_OBJECTS_STACK_TRACE))
        runtime->RecordAllocationTrace(state, this);

    RUDOLuaClass* classObject = GetClassObject();
    bool singleton = classObject && classObject->IsSingleton();

    state.PushPtrUserData(this);
    if (!singleton) {
        // A class-less object still gets the tables, so that "__gc" ends it.
        if (runtime && hold) runtime->HoldUserData(state, -1);
        if (classObject && metatableSlot && lua_type(L, metatableSlot) == LUA_TTABLE) {
            lua_pushvalue(L, metatableSlot);
            lua_setmetatable(L, -2);
        } else if (classObject && classObject->PushInstanceMetatable(state)) {
            // Its own tables come with their first use.
            if (metatableSlot) {
                lua_pushvalue(L, -1);
                lua_replace(L, metatableSlot);
            }
            lua_setmetatable(L, -2);
        } else {
            lua_createtable(L, 0, 6);
            lua_newtable(L);
            if (!classObject || !classObject->PushInterfaceTable(state)) {
                lua_pop(L, 1);
                lua_pushnil(L);
            }
            SetMetatables(state);
        }
    }
    // The runtime is in hand: the reference skips looking it up again, and
    // the userdata on top needs no nil test. Without one no id is made.
    if (runtime) mUserdataRef.SetRefToTop(runtime, L);
    else mUserdataRef.Clear();
    mLiveUserdataCount += 1;

    ReplayRetains(state);
    OnBound(state);
    if (singleton && GetRetainCount(this) == 0) LuaRetain(this);
}

void RUDOLuaObject::SetMetatables(RUDOLuaState& state) {
    lua_State* L = state;
    int ud = lua_gettop(L) - 3;
    int ref = ud + 1, member = ud + 2, iface = ud + 3;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (runtime) runtime->PushObjectMetamethod(state, true);
    else lua_pushcfunction(L, &GCMetamethod);
    lua_setfield(L, ref, "__gc");
    if (runtime) runtime->PushObjectMetamethod(state, false);
    else lua_pushcfunction(L, &ToStringMetamethod);
    lua_setfield(L, ref, "__tostring");
    lua_pushboolean(L, 1);
    lua_setfield(L, ref, "rudo");
    lua_pushvalue(L, member);
    lua_setfield(L, ref, "__index");
    lua_pushvalue(L, member);
    lua_setfield(L, ref, "__newindex");
    lua_pushvalue(L, iface);
    lua_setmetatable(L, member);  // nil clears it
    lua_pushvalue(L, member);
    lua_setmetatable(L, ref);
    lua_pushvalue(L, ref);
    lua_setmetatable(L, ud);
    lua_settop(L, ud);
}

void RUDOLuaObject::PushSharedMetatable(RUDOLuaState& state, int iface) {
    lua_State* L = state;
    iface = state.AbsIndex(iface);
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    lua_createtable(L, 0, 6);
    int meta = lua_gettop(L);
    if (runtime) runtime->PushObjectMetamethod(state, true);
    else lua_pushcfunction(L, &GCMetamethod);
    lua_setfield(L, meta, "__gc");
    if (runtime) runtime->PushObjectMetamethod(state, false);
    else lua_pushcfunction(L, &ToStringMetamethod);
    lua_setfield(L, meta, "__tostring");
    lua_pushboolean(L, 1);
    lua_setfield(L, meta, "rudo");
    lua_pushvalue(L, iface);
    lua_setfield(L, meta, "__index");
    lua_pushcfunction(L, &FirstFieldWrite);
    lua_setfield(L, meta, "__newindex");
    PushSharedMetatableKey(L);
    lua_pushvalue(L, iface);
    lua_rawset(L, meta);
}

bool RUDOLuaObject::HasSharedMetatable(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return false;
    PushSharedMetatableKey(L);
    lua_rawget(L, -2);
    bool shared = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return shared;
}

void RUDOLuaObject::BuildOwnTables(RUDOLuaState& state, int index) {
    lua_State* L = state;
    index = state.AbsIndex(index);
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return;
    int top = lua_gettop(L) - 1;
    PushSharedMetatableKey(L);
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_settop(L, top);
        return;
    }
    // userdata, ref table, member table, interface table
    lua_pushvalue(L, index);
    lua_createtable(L, 0, 6);
    lua_newtable(L);
    lua_pushvalue(L, top + 2);
    SetMetatables(state);
    // The retain entries move into the ref table, their place from now on.
    if (PushRetainTableOf(L, index)) {
        lua_getmetatable(L, index);
        state.CopyTableEntries(-2, -1);
        DropRetainTableOf(L, index);
    }
    lua_settop(L, top);
}

bool RUDOLuaObject::PushRetainEntries(RUDOLuaState& state, bool make) {
    RUDOLuaClass* classObject = GetClassObject();
    if (!classObject || classObject->IsSingleton()) return PushRefTable(state);
    lua_State* L = state;
    if (!PushLuaUserdata(state)) return false;
    int ud = lua_gettop(L);
    if (!HasSharedMetatable(L, ud)) {
        if (!lua_getmetatable(L, ud)) return false;  // the userdata stays; caller restores
        lua_remove(L, ud);
        return true;
    }
    bool shared = false;
    bool has = PushRetainTableOf(L, ud, &shared);
    if (!has && !make) return false;
    if (!has || shared) {
        // A shared table is copied into the holder's own before any change.
        lua_createtable(L, 0, 1);
        PushRetainTableMarker(L);
        lua_setmetatable(L, -2);
        if (shared) {
            state.CopyTableEntries(-2, -1);
            lua_remove(L, -2);
        }
        lua_pushvalue(L, -1);
        lua_setfenv(L, ud);
    }
    lua_remove(L, ud);
    return true;
}

void RUDOLuaObject::ReplayRetains(RUDOLuaState& state) {
    if (!HoldsRetains()) return;
    lua_State* L = state;
    int top = lua_gettop(L);
    if (mExtras->Count() == 1 && mExtras->first.count == 1 && AdjustSharedRetainEntry(state, mExtras->first.object, +1)) {
        lua_settop(L, top);
        return;
    }
    if (PushRetainEntries(state, true)) {
        int refTable = lua_gettop(L);
        // Copy first: pushing a held object can bind it, which may change this list.
        std::vector<NativeRetain> held = mExtras->All(false);
        for (const NativeRetain& r : held) {
            if (!r.object->PushLuaUserdata(state)) {
                lua_pop(L, 1);
                continue;
            }
            lua_pushnumber(L, r.count);
            lua_rawset(L, refTable);
        }
    }
    lua_settop(L, top);
}

void RUDOLuaObject::SetRefToUserdata(RUDOLuaRef& ref) {
    RUDOScopedLuaState state;
    PushLuaUserdataScoped(state);
    if (state.IsValid() && lua_type(state, -1) == LUA_TUSERDATA) ref.SetRef(state, -1);
}

// ---------------------------------------------------------------------------
// Tables

bool RUDOLuaObject::PushRefTable(RUDOLuaState& state) {
    RUDOLuaClass* classObject = GetClassObject();
    if (!classObject) {
        // Without a class object the userdata's own metatable still serves.
        if (PushLuaUserdata(state) && lua_getmetatable(state, -1)) {
            lua_remove(state, -2);
            return true;
        }
        lua_pop(state, 1);
        lua_pushnil(state);
        return false;
    }
    if (classObject->IsSingleton()) {
        classObject->PushSingletonRefTable(state);
        return true;
    }
    if (!PushLuaUserdata(state)) return false;
    BuildOwnTables(state, -1);
    if (!lua_getmetatable(state, -1)) return false;  // the userdata stays; caller restores
    lua_remove(state, -2);
    return true;
}

bool RUDOLuaObject::PushMemberTable(RUDOLuaState& state) {
    lua_State* L = state;
    int top = lua_gettop(L);
    RUDOLuaClass* classObject = GetClassObject();
    if (classObject && classObject->IsSingleton()) {
        if (classObject->PushClassTable(state)) return true;
        lua_settop(L, top);
        lua_pushnil(L);
        return false;
    }
    bool pushed = PushLuaUserdata(state);
    if (pushed) BuildOwnTables(state, -1);
    if (pushed && lua_getmetatable(L, -1) && lua_getmetatable(L, -1)) {
        lua_replace(L, top + 1);
        lua_settop(L, top + 1);
        return true;
    }
    lua_settop(L, top);
    lua_pushnil(L);
    return false;
}

bool RUDOLuaObject::PushClassTable(RUDOLuaState& state) {
    RUDOLuaClass* classObject = GetClassObject();
    if (classObject && classObject->PushClassTable(state)) return true;
    if (!classObject) lua_pushnil(state);
    return false;
}

void RUDOLuaObject::SetMemberTable(RUDOLuaState& state, int index) {
    lua_State* L = state;
    index = state.AbsIndex(index);
    if (lua_type(L, index) != LUA_TTABLE) return;
    if (IsSingleton()) return;
    int top = lua_gettop(L);
    // userdata, ref table, member table (old), interface table
    bool pushed = PushLuaUserdata(state);
    if (pushed) BuildOwnTables(state, -1);
    if (!pushed || !lua_getmetatable(L, -1) || !lua_getmetatable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    if (!lua_getmetatable(L, -1)) lua_pushnil(L);
    lua_pushvalue(L, index);
    lua_replace(L, top + 3);
    SetMetatables(state);
    lua_settop(L, top);
}

// ---------------------------------------------------------------------------
// Holding

uint32_t RUDOLuaObject::GetRetainCount(const RUDOLuaObject* object) const {
    ptrdiff_t i = FindRetain(object);
    return i < 0 ? 0 : mExtras->At(static_cast<size_t>(i)).count;
}

ptrdiff_t RUDOLuaObject::FindRetain(const RUDOLuaObject* object) const {
    if (!mExtras) return -1;
    const Extras& extras = *mExtras;
    if (extras.more && extras.more->index) {
        auto& index = *extras.more->index;
        auto it = index.find(object);
        return it == index.end() ? -1 : static_cast<ptrdiff_t>(it->second);
    }
    if (extras.first.object == object && object) return 0;
    if (!extras.more) return -1;
    const std::vector<NativeRetain>& more = extras.more->entries;
    for (size_t i = 0; i < more.size(); ++i)
        if (more[i].object == object) return static_cast<ptrdiff_t>(i + 1);
    return -1;
}

// The last entry takes the place of the removed one (order carries no meaning).
void RUDOLuaObject::RemoveRetainAt(size_t i) {
    Extras& extras = *mExtras;
    auto* index = extras.Index();
    bool indexed = index && *index;
    if (indexed) (*index)->erase(extras.At(i).object);
    if (i + 1 != extras.Count()) {
        extras.At(i) = extras.Back();
        if (indexed) (**index)[extras.At(i).object] = i;
    }
    extras.PopBack();
    if (indexed && extras.Count() < kRetainIndexFrom / 2) index->reset();
}

void RUDOLuaObject::AdjustRefEntry(RUDOLuaObject* object, int delta, bool bindObject) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    if (!bindObject) {
        // Only a live userdata can be an entry; a singleton's ref table is
        // its class's, which lives whether or not the singleton is bound.
        if (!object->IsBound()) return;
        if (!IsBound() && !IsSingleton()) return;
    }
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;
    if (AdjustSharedRetainEntry(state, object, delta)) return;
    if (!PushRetainEntries(state, delta > 0)) return;
    int refTable = lua_gettop(L);
    if (!object->PushLuaUserdata(state)) return;
    uint32_t n = ReadEntry(L, refTable);
    int64_t next = static_cast<int64_t>(n) + delta;
    if (delta < 0 && n == 0) return;
    if (next <= 0) lua_pushnil(L);
    else lua_pushnumber(L, static_cast<lua_Number>(next));
    lua_rawset(L, refTable);
}

bool RUDOLuaObject::AdjustSharedRetainEntry(RUDOLuaState& state, RUDOLuaObject* object, int delta) {
    RUDOLuaClass* classObject = GetClassObject();
    if (!classObject || classObject->IsSingleton()) return false;
    lua_State* L = state;
    int top = lua_gettop(L);
    if (!PushLuaUserdata(state) || !HasSharedMetatable(L, top + 1)) {
        lua_settop(L, top);
        return false;
    }
    int ud = top + 1;
    bool shared = false;
    bool has = PushRetainTableOf(L, ud, &shared);
    // An own table takes the step as always; so does a hold that is not the
    // holder's only one (a second hold copies the shared table first).
    bool onlyHold = mExtras && mExtras->Count() == 1 && mExtras->first.object == object && mExtras->first.count == 1;
    if (has ? !shared || delta > 0 : delta > 0 && !onlyHold) {
        lua_settop(L, top);
        return false;
    }
    if (!object->PushLuaUserdata(state)) {
        lua_settop(L, top);
        return true;
    }
    int held = lua_gettop(L);
    if (!has) {
        // No entry yet: a release has nothing to take, a retain the shared table.
        if (delta > 0) {
            PushSharedRetainTable(L, held);
            lua_setfenv(L, ud);
        }
    } else {
        // The shared table is the one entry [held] = 1: a release of it leaves none.
        lua_pushvalue(L, held);
        lua_rawget(L, top + 2);
        if (!lua_isnil(L, -1)) DropRetainTableOf(L, ud);
    }
    lua_settop(L, top);
    return true;
}

void RUDOLuaObject::LuaRetain(RUDOLuaObject* object) {
    if (!object) return;
    object->Retain();
    ptrdiff_t found = FindRetain(object);
    if (found >= 0) {
        mExtras->At(static_cast<size_t>(found)).count += 1;
    } else {
        // Singletons are recorded as such while they are certainly alive.
        RUDOLuaClass* classObject = object->GetClassObject();
        if (!HoldsRetains())
            if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->AddHolder(this);
        Extras& extras = AffirmExtras();
        extras.PushBack({object, 1, classObject && classObject->IsSingleton() && object != this});
        size_t count = extras.Count();
        auto* index = extras.Index();
        if (index && *index) {
            (**index)[object] = count - 1;
        } else if (count >= kRetainIndexFrom) {
            *index = std::make_unique<std::unordered_map<const RUDOLuaObject*, size_t>>();
            for (size_t i = 0; i < count; ++i) (**index)[extras.At(i).object] = i;
        }
    }
    AdjustRefEntry(object, +1, true);
}

void RUDOLuaObject::DropNativeRetains(bool keepSelf) {
    if (!mExtras) return;
    std::vector<NativeRetain> held = mExtras->All(true);
    for (const NativeRetain& r : held) {
        if (r.singleton || (keepSelf && r.object == this)) {
            mExtras->PushBack(r);
            continue;
        }
        for (uint32_t i = 0; i < r.count; ++i) r.object->Release();
    }
}

void RUDOLuaObject::LuaRelease(RUDOLuaObject* object) {
    if (!object) return;
    ptrdiff_t found = FindRetain(object);
    if (found < 0) return;  // nothing held: nothing to give back
    if (--mExtras->At(static_cast<size_t>(found)).count == 0) {
        RemoveRetainAt(static_cast<size_t>(found));
        if (!HoldsRetains())
            if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->RemoveHolder(this);
    }
    AdjustRefEntry(object, -1, false);
    object->Release();
}

void RUDOLuaObject::LinkHolder(RUDOLuaObject*& head, RUDOLuaObject* holder) {
    Extras& extras = holder->AffirmExtras();
    if (extras.prevHolder || head == holder) return;
    extras.nextHolder = head;
    if (head) head->mExtras->prevHolder = holder;
    head = holder;
}

void RUDOLuaObject::UnlinkHolder(RUDOLuaObject*& head, RUDOLuaObject* holder) {
    Extras* extras = holder->mExtras.get();
    if (!extras) return;
    if (extras->prevHolder) extras->prevHolder->mExtras->nextHolder = extras->nextHolder;
    else if (head == holder) head = extras->nextHolder;
    else return;
    if (extras->nextHolder) extras->nextHolder->mExtras->prevHolder = extras->prevHolder;
    extras->prevHolder = extras->nextHolder = nullptr;
}

std::vector<RUDOLuaObject::NativeRetain> RUDOLuaObject::Extras::All(bool take) {
    std::vector<NativeRetain> all;
    if (!first.object) return all;
    all.reserve(Count());
    all.push_back(first);
    if (more) all.insert(all.end(), more->entries.begin(), more->entries.end());
    if (take) {
        first = {nullptr, 0, false};
        if (more) {
            more->entries.clear();
            more->entries.shrink_to_fit();
            more->index.reset();
        }
    }
    return all;
}

RUDOLuaObject::Extras& RUDOLuaObject::AffirmExtras() {
    static_assert(sizeof(void*) != 8 || sizeof(Extras) == 40, "the extras outgrew their 48-byte heap block");
    if (!mExtras) mExtras = std::make_unique<Extras>();
    return *mExtras;
}

// ---------------------------------------------------------------------------
// Release and collection

void RUDOLuaObject::SetFinalizer(RUDOLuaState& state, int index) {
    if (mExtras && mExtras->more) mExtras->more->finalizer.Clear();
    if (!state.IsNilOrNone(index)) AffirmExtras().AffirmMore().finalizer.SetRef(state, index);
}

void RUDOLuaObject::OnRelease(uint32_t count) {
    if (count == 0 && mUserdataRef.IsEmpty() && mLiveUserdataCount == 0) delete this;
}

int RUDOLuaObject::GCMetamethod(lua_State* L) {
    RUDOLuaState state(L);
    void** block = state.GetUserDataBlock(1);
    RUDOLuaObject* object = block ? static_cast<RUDOLuaObject*>(*block) : nullptr;
    if (!object) return 0;
    // The dying userdata must never lead to the object again.
    *block = nullptr;
    int32_t before = object->mLiveUserdataCount;
    object->mLiveUserdataCount = before - 1;
    if (before != 1) return 0;

    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!object->mUserdataRef.IsEmpty() && runtime) {
        if (object->HasFinalizer()) {
            RUDOLuaStrongRef& finalizer = object->mExtras->more->finalizer;
            int top = lua_gettop(L);
            if (finalizer.PushRef(state)) {
                if (lua_type(L, -1) == LUA_TFUNCTION) {
                    state.DebugCall(0, 0);
                } else if (lua_type(L, -1) == LUA_TSTRING) {
                    jb_printf("%s\n", lua_tostring(L, -1));
                }
            }
            lua_settop(L, top);
            finalizer.Clear();
        }
        if (runtime->IsGCReportEnabled()) jb_printf("GC %s <%p>\n", object->TypeName(), static_cast<void*>(object));
        // The collector cleared the weak entry of the finalized userdata
        // before calling here: only the id is given back.
        object->mUserdataRef.ClearCollected(runtime);
    }
    if (object->GetRefCount() != 0) return 0;  // native holders remain: lives on, unbound
    if (!runtime) {
        delete object;
        return 0;
    }
    runtime->DeferRelease(object);
    return 0;
}

int RUDOLuaObject::ToStringMetamethod(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* object = state.GetUserDataObject(1);
    if (!object) return 0;
    const char* name = nullptr;
    int top = lua_gettop(L);
    lua_getfield(L, 1, "getClassName");
    if (lua_type(L, -1) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        if (state.DebugCall(1, 1) == 0 && lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
        if (!name) name = "";
    } else {
        name = object->TypeName();
    }
    lua_pushfstring(L, "%p <%s>", static_cast<void*>(object), name);
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
    return 1;
}

int RUDOLuaObject::NewUnsupported(lua_State* L) {
    RUDOLogMgr::LogF(L, LOG_ERROR,
                     "Method 'new' is unsupported. Instances of this class are created by the engine or "
                     "through another interface.\n");
    return 0;
}
