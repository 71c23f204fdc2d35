// The openers of the script extension modules. Each is a Lua C function that
// leaves its module (or, for "immutable", the type-constructor function) on
// the stack; KESPOpenLuaExtensions publishes them as globals. The names keep
// clear of the usual opener names, so that other builds of like-named modules
// can be loaded beside them.
#pragma once

struct lua_State;

extern "C" {
int luaext_open_immutable(lua_State* L);
int luaext_open_luabins(lua_State* L);
int luaext_open_cjson(lua_State* L);
int luaext_open_cmsgpack(lua_State* L);
int luaext_open_rawarray(lua_State* L);
int luaext_open_kesp_luaext(lua_State* L);
}
