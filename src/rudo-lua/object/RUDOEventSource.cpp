// Listener tables, firing, and the listener methods of both source kinds.
#include "rudo-lua/object/RUDOEventSource.h"

#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

// A usable event id: a number that is not NaN.
bool IsEventKey(lua_State* L, int idx) {
    // The type itself is tested, so the string "3" is refused although Lua could convert it to a
    // number.
    if (lua_type(L, idx) != LUA_TNUMBER) return false;
    lua_Number v = lua_tonumber(L, idx);
    // NaN is the one number unequal to itself; as a table key it would make lua_settable raise an
    // error.
    return v == v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared

bool RUDOEventSource::PushListener(uint32_t eventID, RUDOLuaState& state) {
    lua_State* L = state;
    int top = lua_gettop(L);
    if (!PushListenerTable(state)) {
        lua_settop(L, top);
        return false;
    }
    lua_pushnumber(L, static_cast<lua_Number>(eventID));
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_settop(L, top);
        return false;
    }
    // Moves the function into the table's slot, so on success the stack has grown by exactly one
    // value.
    lua_replace(L, -2);
    return true;
}

void RUDOEventSource::SetListener(lua_State* L, int index) {
    RUDOLuaState state(L);
    // Made absolute because the pushes below would shift what a negative index refers to.
    index = state.AbsIndex(index);
    if (!IsEventKey(L, index)) return;
    AffirmListenerTable(state);
    int top = lua_gettop(L);
    if (PushListenerTable(state)) {
        lua_pushvalue(L, index);
        // The value's type is not checked here: a non-function is stored, and PushListener later
        // treats it as no listener.
        lua_pushvalue(L, index + 1);
        lua_settable(L, -3);
    }
    lua_settop(L, top);
}

void RUDOEventSource::CallListener(uint32_t eventID, bool withSelf) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!PushListener(eventID, state)) return;
    // The function is already on the stack, so the userdata pushed after it becomes its first
    // argument.
    if (withSelf && !PushLuaUserdata(state)) return;
    state.DebugCall(withSelf ? 1 : 0, 0);
}

// ---------------------------------------------------------------------------
// Instance sources

void RUDOInstanceEventSource::AffirmListenerTable(RUDOLuaState& state) {
    // An existing table is kept, since a new one would lose the listeners already set.
    if (!mListenerTableSlot.IsEmpty()) return;
    lua_State* L = state;
    int top = lua_gettop(L);
    lua_newtable(L);
    mListenerTableSlot.SetRef(this, state, -1);
    lua_settop(L, top);
}

bool RUDOInstanceEventSource::PushListenerTable(RUDOLuaState& state) {
    if (mListenerTableSlot.IsEmpty()) return false;
    lua_State* L = state;
    int top = lua_gettop(L);
    if (mListenerTableSlot.PushRef(this, state)) return true;
    lua_settop(L, top);
    return false;
}

void RUDOInstanceEventSource::InvokeListener(uint32_t eventID) {
    // Tested before CallListener, so an object without a listener table does not even ask for a
    // scoped Lua state.
    if (mListenerTableSlot.IsEmpty()) return;
    CallListener(eventID, false);
}

bool RUDOInstanceEventSource::PushListenerAndSelf(uint32_t eventID, RUDOLuaState& state) {
    if (mListenerTableSlot.IsEmpty()) return false;
    int top = lua_gettop(state);
    if (!PushListener(eventID, state)) return false;
    if (!PushLuaUserdata(state)) {
        // Drops the function pushed above, so the caller finds either both values or neither.
        lua_settop(state, top);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Global sources

void RUDOGlobalEventSource::AffirmListenerTable(RUDOLuaState& state) {
    if (!mListenerTableRef.IsEmpty()) return;
    lua_State* L = state;
    int top = lua_gettop(L);
    lua_newtable(L);
    // The reference keeps the table alive once lua_settop takes it off the stack.
    mListenerTableRef.SetRef(state, -1);
    lua_settop(L, top);
}

bool RUDOGlobalEventSource::PushListenerTable(RUDOLuaState& state) {
    if (mListenerTableRef.IsEmpty()) return false;
    int top = lua_gettop(state);
    if (mListenerTableRef.PushRef(state)) return true;
    lua_settop(state, top);
    return false;
}

void RUDOGlobalEventSource::InvokeListener(uint32_t eventID) { CallListener(eventID, false); }

int RUDOGlobalEventSource::FindEventIdIndex(lua_State* L) {
    // Class.setListener(7, f) has the id at 1; Class:setListener(7, f) has the class table at 1
    // and the id at 2. A numeric string such as "7" does not count.
    if (lua_type(L, 1) == LUA_TNUMBER) return 1;
    if (lua_type(L, 2) == LUA_TNUMBER) return 2;
    return 0;
}
