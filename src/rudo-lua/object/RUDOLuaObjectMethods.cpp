// The eleven Lua methods every instance of a factory class answers.
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaBinding.h"
#include "rudo-lua/object/RUDOLuaClass.h"
#include "rudo-lua/object/RUDOLuaObject.h"

#if __has_include("rudo-lua/RUDOSerializer.h") && __has_include("rudo-lua/RUDODeserializer.h")
#include "rudo-lua/RUDODeserializer.h"
#include "rudo-lua/RUDOSerializer.h"
// Without this macro both serialize methods skip their serializer and hand the caller's own table
// straight back.
#define RUDO_HAVE_SERIALIZER 1
#endif

namespace rudo_object_methods {

// Reads self directly from index 1 with no argument signature, and a self that does not resolve
// gives the script no result at all.
int _getClass(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = state.GetUserDataObject(1);
    if (!self) return 0;
    RUDOLuaClass* classObject = self->GetClassObject();
    if (classObject) classObject->PushClassTable(state);  // nil when its ref is empty
    else lua_pushnil(L);
    return 1;
}

int _getClassName(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = state.GetUserDataObject(1);
    if (!self) return 0;
    // Lua copies the string, so the name's storage only has to last until this call returns.
    lua_pushstring(L, self->TypeName());
    return 1;
}

int _getMemberTable(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = RUDOLuaSelf<RUDOLuaObject>(state, "U");
    if (!self) return 0;
    self->PushMemberTable(state);  // nil when it fails
    return 1;
}

int _getRefTable(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = RUDOLuaSelf<RUDOLuaObject>(state, "U");
    if (!self) return 0;
    // The height is noted before the push so that whatever a failed PushRefTable leaves behind is
    // dropped, and nil becomes the single result.
    int top = lua_gettop(L);
    if (!self->PushRefTable(state)) {
        lua_settop(L, top);
        lua_pushnil(L);
    }
    return 1;
}

int _pin(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = RUDOLuaSelf<RUDOLuaObject>(state, "UU");
    if (!self) return 0;
    // The retain goes through self, so the hold belongs to the pinning object and unpin has to be
    // called on that same object to release it. An argument that resolves to null changes nothing.
    if (RUDOLuaObject* object = state.GetLuaObject<RUDOLuaObject>(2, true)) self->LuaRetain(object);
    return 0;
}

int _unpin(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = RUDOLuaSelf<RUDOLuaObject>(state, "UU");
    if (!self) return 0;
    if (RUDOLuaObject* object = state.GetLuaObject<RUDOLuaObject>(2, true)) self->LuaRelease(object);
    return 0;
}

int _serializeIn(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = RUDOLuaSelf<RUDOLuaObject>(state, "UT");
    if (!self) return 0;
    // Cuts extra arguments so the data table is on top. Called with (self, t, 5), the height goes
    // from 3 to 2, and when nothing is pushed after that, the one returned value is t and not 5.
    lua_settop(L, 2);
#ifdef RUDO_HAVE_SERIALIZER
    RUDODeserializer serializer;
    self->SerializeIn(state, serializer);
#endif
    return 1;
}

int _serializeOut(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = RUDOLuaSelf<RUDOLuaObject>(state, "UT");
    if (!self) return 0;
    lua_settop(L, 2);
#ifdef RUDO_HAVE_SERIALIZER
    RUDOSerializer serializer;
    self->SerializeOut(state, serializer);
#endif
    return 1;
}

int _setFinalizer(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = RUDOLuaSelf<RUDOLuaObject>(state, "U");
    if (!self) return 0;
    // The old reference is dropped before the argument is looked at, so passing nil or nothing
    // simply removes the finalizer.
    self->mFinalizerRef.Clear();
    if (!state.IsNilOrNone(2)) self->mFinalizerRef.SetRef(state, 2);
    return 0;
}

int _setInterface(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = RUDOLuaSelf<RUDOLuaObject>(state, "U");
    if (!self) return 0;
    int top = lua_gettop(L);
    if (self->PushMemberTable(state) && (lua_type(L, 2) == LUA_TTABLE || lua_isnoneornil(L, 2))) {
        if (lua_type(L, 2) == LUA_TTABLE) lua_pushvalue(L, 2);
        else lua_pushnil(L);
        // The metatable goes on the member table, not on the userdata, so it belongs to this
        // object's script fields alone; a pushed nil detaches the current one.
        lua_setmetatable(L, -2);
    }
    lua_settop(L, top);
    return 0;
}

int _setMembers(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaObject* self = RUDOLuaSelf<RUDOLuaObject>(state, "U");
    if (!self) return 0;
    self->SetMemberTable(state, 2);
    return 0;
}

}  // namespace rudo_object_methods
