// Reference tables (ids in blocks of 1024, last given back first handed out)
// and the strong, weak and owned references over them.
#include "rudo-lua/RUDOLuaRef.h"

#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaObject.h"

// --- RUDOLuaRefTable ------------------------------------------------------------

namespace {

// Keeps Lua values reachable from C++ under integer ids. RUDOLuaRefTable issues the ids and stores
// each value in a Lua table held in the registry; RUDOLuaRef holds one such id and reaches the
// tables through the active runtime, giving the id back if it owns it. RUDOLuaOwnedSlot instead
// stores its value in a table belonging to an object, so its calls need that object. A reference
// whose value cannot be pushed empties itself, and without an active runtime the references do no
// Lua work beyond pushing nil.
void PushRegistryTable(lua_State* L, int tableRef) {
    if (tableRef == RUDO_LUA_NOREF) lua_pushnil(L);
    else lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
}

}  // namespace

void RUDOLuaRefTable::InitStrong(lua_State* L) {
    Reset();
    mL = L;
    lua_newtable(L);
    mTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

// The "v" mode makes the table's values weak, so an entry does not keep its object alive and reads
// as nil once that is collected.
void RUDOLuaRefTable::InitWeak(lua_State* L) {
    Reset();
    mL = L;
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    mTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Makes no Lua call, so it does not matter whether the machine is still open. Ids issued earlier
// mean nothing afterwards.
void RUDOLuaRefTable::Reset() {
    mTableRef = RUDO_LUA_NOREF;
    mL = nullptr;
    mIds.Resize(0);
    mInUse.Resize(0);
    mFreeCount = 0;
}

uint32_t RUDOLuaRefTable::NextId() {
    if (mFreeCount == 0) {
        // The arrays are copied whole when they grow, so they grow by half
        // their size (in whole blocks): growing by one block made a step
        // that binds a million objects copy gigabytes.
        uint64_t n = mIds.Size();
        // With blocks of 1024, a table of 3072 ids grows by 1024 (half is 1536, cut to whole
        // blocks) and one of 4096 by 2048. An empty table starts with one block.
        uint64_t block = n / 2 / kBlock * kBlock;
        if (block < kBlock) block = kBlock;
        if (n + block > 0x7FFFFFFFu) block = 0x7FFFFFFFu - n;  // ids stay below the weak tag bit
        if (block == 0 || mIds.Resize(n + block) != JB_LEAN_OK) return 0;
        if (mInUse.ResizeAndFill(n + block, 0) != JB_LEAN_OK) {
            // Brings the two arrays back to the same length, so that a later attempt starts from a
            // consistent size.
            mIds.Resize(n);
            return 0;
        }
        // Filled downwards because ids are taken from the end: the first block holds 1024 down to
        // 1, so id 1 is issued first. Overwriting from index 0 loses nothing, as the free stack is
        // empty here.
        for (uint64_t i = 0; i < block; ++i) mIds[i] = (unsigned int)(n + block - i);
        mFreeCount = (uint32_t)block;
    }
    uint32_t id = mIds[--mFreeCount];
    // Ids start at 1, leaving 0 to mean failure, hence the offset of one.
    mInUse[id - 1] = 1;
    return id;
}

uint32_t RUDOLuaRefTable::Ref(RUDOLuaState& state, int index) {
    return RefValueAt(state.GetLuaState(), state.AbsIndex(index));
}

// -2: the top as it is once the table is pushed above it.
uint32_t RUDOLuaRefTable::RefTop(lua_State* L) { return RefValueAt(L, -2); }

// The index is used after the table has been pushed, so a relative one must allow for that extra
// value. The stack ends as it began, with the value still on it.
uint32_t RUDOLuaRefTable::RefValueAt(lua_State* L, int index) {
    if (mTableRef == RUDO_LUA_NOREF) return 0;
    uint32_t id = NextId();
    if (id == 0) return 0;
    PushRegistryTable(L, mTableRef);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, (int)id);
    lua_pop(L, 1);
    return id;
}

void RUDOLuaRefTable::Unref(uint32_t id, lua_State* L, bool entryGone) {
    // Ids not in use (never issued, 0, given back already) are ignored, so
    // the free stack never holds an id twice.
    if (!IsInUse(id)) return;
    mInUse[id - 1] = 0;
    if (!L) L = mL;
    // With `entryGone` the caller vouches that the entry no longer holds a value, so the table is
    // not touched and only the id returns to the stack.
    if (L && mTableRef != RUDO_LUA_NOREF && !entryGone) {
        RUDOScopedLuaState scoped(L);
        PushRegistryTable(L, mTableRef);
        lua_pushnil(L);
        lua_rawseti(L, -2, (int)id);
    }
    // Cannot run past the array: it has one place for each id ever issued, and an id goes back
    // only once per issue.
    mIds[mFreeCount++] = id;
}

void RUDOLuaRefTable::PushRef(RUDOLuaState& state, uint32_t id) const {
    lua_State* L = state.GetLuaState();
    // One value is pushed in either case: the entry, or nil when there is no table.
    PushRegistryTable(L, mTableRef);
    if (lua_type(L, -1) != LUA_TTABLE) return;  // nil stays pushed
    lua_rawgeti(L, -1, (int)id);
    lua_remove(L, -2);
}

void RUDOLuaRefTable::PushTable(RUDOLuaState& state) const { PushRegistryTable(state.GetLuaState(), mTableRef); }

// --- RUDOLuaRef ----------------------------------------------------------------------

void RUDOLuaRef::ClearOwned() {
    // Leaves mId and mOwns as they are; resetting them is up to the caller.
    if (mId != RUDO_LUA_NOREF) {
        if (RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive()) rt->ClearRef(mId);
    }
}

void RUDOLuaRef::ClearCollected() {
    if (mOwns && IsWeak()) {
        ClearCollected(RUDOLuaRuntime::GetActive());
        return;
    }
    Clear();
}

void RUDOLuaRef::ClearCollected(RUDOLuaRuntime* active) {
    // Only an owned weak reference takes the shorter way; any other is cleared as usual. Taking
    // the runtime as an argument spares a lookup for each reference when many are cleared.
    if (mOwns && IsWeak()) {
        if (active) active->ClearRef(mId, true);
        mOwns = false;
        mId = RUDO_LUA_NOREF;
        return;
    }
    Clear();
}

bool RUDOLuaRef::MakeRef(RUDOLuaState& state, int index, bool weak) {
    // Made absolute first, so that values pushed later cannot shift what it points to.
    index = state.AbsIndex(index);
    Clear();
    RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive();
    if (!rt) return false;
    mId = rt->MakeRef(state, index, weak);
    // Ownership follows success: a failed call leaves an empty reference that has nothing to give
    // back.
    mOwns = mId != RUDO_LUA_NOREF;
    return mOwns;
}

// `active` must not be null. The kind of reference comes from mWeak, not from an argument as in
// MakeRef.
void RUDOLuaRef::SetRefToTop(RUDOLuaRuntime* active, lua_State* L) {
    Clear();
    mId = active->MakeRefToTop(L, mWeak);
    mOwns = mId != RUDO_LUA_NOREF;
}

void RUDOLuaRef::MakeRefToObject(RUDOLuaObject* object, bool weak) {
    RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive();
    if (!rt) {
        Clear();
        return;
    }
    RUDOScopedLuaState scoped;
    rt->GetScopedState(scoped);
    // The object is pushed before Clear drops the old reference, so the stack holds its value in
    // between, even if both are the same object.
    scoped.Push(object);
    Clear();
    mId = rt->MakeRef(scoped, -1, weak);
    mOwns = mId != RUDO_LUA_NOREF;
}

bool RUDOLuaRef::PushRef(RUDOLuaState& state) {
    RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive();
    bool ok = rt ? rt->PushRef(state, mId) : (lua_pushnil(state.GetLuaState()), false);
    // A reference that no longer leads to a value is emptied, so later calls do not try the stale
    // id.
    if (!ok) Clear();
    return ok;
}

RUDOScopedLuaState& RUDOLuaRef::PushRefScoped(RUDOScopedLuaState& out) {
    RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive();
    if (!rt) {
        Clear();
        return out;
    }
    rt->GetScopedState(out);
    PushRef(out);
    return out;
}

void RUDOLuaRef::Take(RUDOLuaRef& other) {
    // Without this test Clear would give up the very id about to be taken.
    if (&other == this) return;
    Clear();
    mId = other.mId;
    mOwns = other.mOwns;
    // Ownership moves, so the id is given back once, by this reference. The other keeps the number
    // but no longer answers for it.
    other.mOwns = false;
}

// --- RUDOLuaOwnedSlot ---------------------------------------------------------------------

void RUDOLuaOwnedSlot::Clear(RUDOLuaObject* owner) {
    if (mId == RUDO_LUA_NOREF) return;
    RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive();
    // The value lives in the owner's table, so when the owner is unbound there is nothing to
    // release and the id is simply forgotten.
    if (rt && owner && owner->IsBound()) {
        RUDOScopedLuaState scoped;
        rt->GetScopedState(scoped);
        if (owner->PushRefTable(scoped) && lua_type(scoped, -1) == LUA_TTABLE) {
            luaL_unref(scoped, -1, mId);
        }
    }
    mId = RUDO_LUA_NOREF;
}

bool RUDOLuaOwnedSlot::SetRef(RUDOLuaObject* owner, RUDOLuaState& state, int index) {
    index = state.AbsIndex(index);
    // The old value goes first, so on any failure below the slot is empty rather than still
    // holding it. Setting nil is therefore a way to clear it, though it returns false.
    Clear(owner);
    if (!owner || state.IsNilOrNone(index)) return false;
    lua_State* L = state.GetLuaState();
    int top = lua_gettop(L);
    if (!owner->PushRefTable(state) || lua_type(L, -1) != LUA_TTABLE) {
        lua_settop(L, top);
        return false;
    }
    lua_pushvalue(L, index);
    // luaL_ref pops the copied value and the next line pops the table, so the caller's stack is as
    // it was.
    int id = luaL_ref(L, -2);
    lua_pop(L, 1);
    if (id == LUA_REFNIL || id == LUA_NOREF) return false;
    mId = id;
    return true;
}

bool RUDOLuaOwnedSlot::PushRef(RUDOLuaObject* owner, RUDOLuaState& state) {
    lua_State* L = state.GetLuaState();
    if (mId == RUDO_LUA_NOREF) {
        lua_pushnil(L);
        return false;
    }
    if (!owner || !owner->IsBound() || !RUDOLuaRuntime::GetActive()) {
        mId = RUDO_LUA_NOREF;
        return false;
    }
    int top = lua_gettop(L);
    if (!owner->PushRefTable(state) || lua_type(L, -1) != LUA_TTABLE) {
        lua_settop(L, top);
        mId = RUDO_LUA_NOREF;
        return false;
    }
    lua_rawgeti(L, -1, mId);
    lua_remove(L, -2);
    // The nil stays pushed as the result, and the slot forgets its id.
    if (lua_isnil(L, -1)) {
        mId = RUDO_LUA_NOREF;
        return false;
    }
    return true;
}
