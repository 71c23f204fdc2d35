// The "kesp_luaext" table: small helpers for scripts that build many tables
// or reorder call results. Plain functions: no argument checks of their own.
#include <cstdint>

#include <lua.hpp>

#include "rudo-luaext/LuaExtModules.h"

namespace {

int ToCount(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return 0;
    lua_Integer n = lua_tointeger(L, index);
    // lua_createtable takes room hints; a negative one means none.
    return n > 0 && n < 0x7fffffff ? static_cast<int>(n) : 0;
}

// The low 32 bits of the value's address; false when it has none.
bool Address(lua_State* L, int index, lua_Number* out) {
    const void* p = nullptr;
    switch (lua_type(L, index)) {
        case LUA_TSTRING:
            p = lua_topointer(L, index);
            if (!p) p = lua_tostring(L, index);
            break;
        case LUA_TTABLE:
        case LUA_TFUNCTION:
        case LUA_TUSERDATA:
        case LUA_TLIGHTUSERDATA:
        case LUA_TTHREAD: p = lua_topointer(L, index); break;
        default: return false;
    }
    *out = static_cast<lua_Number>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
    return true;
}

int NewTable(lua_State* L) {
    lua_createtable(L, ToCount(L, 1), ToCount(L, 2));
    return 1;
}

int NewInstanceTable(lua_State* L) {
    lua_createtable(L, ToCount(L, 1), ToCount(L, 2) + 1);
    lua_Number address = 0;
    Address(L, -1, &address);
    lua_pushnumber(L, address);
    lua_setfield(L, -2, "__address");
    return 1;
}

int GetValueAddress(lua_State* L) {
    lua_Number address = 0;
    if (!Address(L, 1, &address)) return 0;
    lua_pushnumber(L, address);
    return 1;
}

// swap_stack(map, a1, ..., ak): the arguments picked by map[1..n], nil where
// a selector (its low 8 bits) is 0 or past the arguments.
int SwapStack(lua_State* L) {
    int top = lua_gettop(L);
    if (lua_type(L, 1) != LUA_TTABLE) return top;
    int n = static_cast<int>(lua_objlen(L, 1));
    int k = top - 1;
    luaL_checkstack(L, n, "swap_stack");
    for (int p = 1; p <= n; ++p) {
        lua_rawgeti(L, 1, p);
        int e = lua_isnumber(L, -1) ? static_cast<int>(static_cast<uint32_t>(lua_tointeger(L, -1)) & 0xff) : 0;
        lua_pop(L, 1);
        if (e != 0 && e <= k) {
            lua_pushvalue(L, e + 1);
        } else {
            lua_pushnil(L);
        }
    }
    return n;
}

}  // namespace

extern "C" int luaext_open_kesp_luaext(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"new_table", NewTable},
        {"new_instance_table", NewInstanceTable},
        {"get_value_address", GetValueAddress},
        {"swap_stack", SwapStack},
        {nullptr, nullptr},
    };
    lua_createtable(L, 0, 4);
    for (const luaL_Reg* f = kFunctions; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
    return 1;
}
