// Publishing an input object's userdata under a name in a table of another
// object (a device's member table, the manager's class table), for the
// device and the manager.
#pragma once

#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaObject.h"

// Publishes the object's userdata as table[name] of the table `pushTable`
// pushes (a device's member table, the manager's class table); nothing
// without a runtime or a name.
template <class PushTable>
void RUDOInputPublish(RUDOLuaObject* object, const char* name, PushTable pushTable) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime || !name || !*name) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!pushTable(state) || !state.IsType(-1, LUA_TTABLE)) return;
    if (!object->PushLuaUserdata(state)) return;
    lua_setfield(state, -2, name);
}
