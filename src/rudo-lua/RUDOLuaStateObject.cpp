// The pushes of engine objects and of references.
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaState.h"

#if __has_include("rudo-lua/object/RUDOLuaObject.h")
#include "rudo-lua/object/RUDOLuaObject.h"
#define RUDO_HAVE_LUA_OBJECT 1
#endif

void RUDOLuaState::Push(RUDOLuaObject* object) const {
#ifdef RUDO_HAVE_LUA_OBJECT
    if (object) {
        // A local wrapper over the same Lua state is passed on, because this method is const.
        RUDOLuaState self(mState);
        if (object->PushLuaUserdata(self)) return;
    }
#endif
    // Reached for a null object, for one whose push reports failure, and in a build without the
    // object header.
    lua_pushnil(mState);
}

void RUDOLuaState::Push(const RUDOLuaRef& ref) const {
    RUDOLuaState self(mState);
    const_cast<RUDOLuaRef&>(ref).PushRef(self);
}

void RUDOLuaState::Push(const RUDOLuaOwnedRef& ref) const {
    RUDOLuaState self(mState);
    const_cast<RUDOLuaOwnedRef&>(ref).PushRef(self);
}
