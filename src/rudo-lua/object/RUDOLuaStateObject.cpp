// The pushes of engine objects and of references.
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaState.h"

#include "rudo-lua/object/RUDOLuaObject.h"

void RUDOLuaState::Push(RUDOLuaObject* object) const {
    if (!object) {
        lua_pushnil(mState);
        return;
    }
    // PushLuaUserdata pushes exactly one value (nil when it cannot bind).
    RUDOLuaState self(mState);
    object->PushLuaUserdata(self);
}

void RUDOLuaState::Push(const RUDOLuaRef& ref) const {
    RUDOLuaState self(mState);
    const_cast<RUDOLuaRef&>(ref).PushRef(self);
}

void RUDOLuaState::Push(const RUDOLuaOwnedRef& ref) const {
    RUDOLuaState self(mState);
    const_cast<RUDOLuaOwnedRef&>(ref).PushRef(self);
}
