// The prologue every Lua method of an engine class opens with, and small
// helpers for the class's Lua table.
//
//     static int _setLoc(lua_State* L) {
//         RUDOLuaState state(L);
//         RUDOThing* self = RUDOLuaSelf<RUDOThing>(state, "UNNN");
//         if (!self) return 0;
//         self->SetLoc(state.GetValue<float>(2, 0.0f), ...);
//         return 0;
//     }
//
//     void RUDOThing::FillInterfaceTable(RUDOLuaState& state) {
//         static const luaL_Reg methods[] = {{"setLoc", _setLoc}, {nullptr, nullptr}};
//         luaL_register(state, nullptr, methods);
//     }
//
// RUDOLuaSelf: while the log manager's parameter checking is on, the letters
// are checked from argument 1 (a mismatch is reported and answers null);
// argument 1 must be a full userdata; it is read as T with the verbose
// bad-cast report. Foreign and stale userdata read as null.
#pragma once

#include <type_traits>

#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaObject.h"

template <class T>
inline T* RUDOLuaSelf(RUDOLuaState& state, const char* letters) {
    if (!RUDOLogMgr::CheckParams(state, letters)) return nullptr;
    // Anything but an engine userdata reads as null without a report.
    return state.GetLuaObject<T>(1, true);
}

// Sets t[name] = value on the table on top of the stack (class constants).
template <class N, class = std::enable_if_t<std::is_arithmetic<N>::value || std::is_enum<N>::value>>
inline void RUDOSetConstant(RUDOLuaState& state, const char* name, N value) {
    lua_pushnumber(state, static_cast<lua_Number>(value));
    lua_setfield(state, -2, name);
}
inline void RUDOSetConstant(RUDOLuaState& state, const char* name, const char* value) {
    lua_pushstring(state, value);
    lua_setfield(state, -2, name);
}
