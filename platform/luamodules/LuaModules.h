// Openers of the script modules of other projects that this build supplies
// itself. Each is a Lua C function called with the module name; it leaves
// the module table on the stack.
//
//   "lightningmdb"  LMDB environments, transactions, databases and cursors
//   "proxy"         separate Lua states that run code given as text
//   "luastream"     byte streams over memory, with the metatable "stream*"
#pragma once

struct lua_State;

extern "C" {
int luamodule_open_lightningmdb(lua_State* L);
int luamodule_open_proxy(lua_State* L);
int luamodule_open_luastream(lua_State* L);
}
