// Opens the studio's script extension modules in the current context's Lua
// state and publishes them as globals: "immutable", "luastream", "proxy",
// "luabins", "cjson", "cmsgpack", "rawarray" (also "effil"), "lightningmdb"
// and "kesp_luaext", each also in package.preload, so that require gives
// the same value. Runs once per context, before the start script.
#pragma once

void KESPOpenLuaExtensions();
