#include "rudo-luaext/KESPLuaExtensions.h"

#include "luamodules/LuaModules.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-luaext/LuaExtModules.h"

namespace {

// Runs a module opener and stores its one result as the global name. A
// failing opener is reported and leaves the global unset.
void OpenAsGlobal(lua_State* L, lua_CFunction opener, const char* name, bool passName) {
    int top = lua_gettop(L);
    lua_pushcfunction(L, opener);
    if (passName) lua_pushstring(L, name);
    if (lua_pcall(L, passName ? 1 : 0, 1, 0) != 0) {
        RUDOLogMgr::LogF(L, LOG_ERROR, "Failed to open the script module %s: %s", name, lua_tostring(L, -1));
    } else {
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
    lua_settop(L, top);
}

int ReturnPreloadedModule(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// Lets require find the module that the global holds: package.preload gets
// a loader returning that very value, so require("cjson") and cjson are the
// same table, and no other copy is searched for on the library path.
void PreloadGlobalModule(lua_State* L, const char* name) {
    int top = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "preload");
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        if (lua_istable(L, -2) && !lua_isnil(L, -1)) {
            lua_pushcclosure(L, &ReturnPreloadedModule, 1);
            lua_setfield(L, -2, name);
        }
    }
    lua_settop(L, top);
}

}  // namespace

void KESPOpenLuaExtensions() {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;
    int top = lua_gettop(L);

    OpenAsGlobal(L, luaext_open_immutable, "immutable", false);
    OpenAsGlobal(L, luamodule_open_luastream, "luastream", true);
    OpenAsGlobal(L, luamodule_open_proxy, "proxy", true);
    OpenAsGlobal(L, luaext_open_luabins, "luabins", true);
    OpenAsGlobal(L, luaext_open_cjson, "cjson", true);
    OpenAsGlobal(L, luaext_open_cmsgpack, "cmsgpack", true);
    OpenAsGlobal(L, luaext_open_rawarray, "rawarray", true);
    lua_getfield(L, LUA_GLOBALSINDEX, "rawarray");
    lua_setfield(L, LUA_GLOBALSINDEX, "effil");
    OpenAsGlobal(L, luamodule_open_lightningmdb, "lightningmdb", true);
    OpenAsGlobal(L, luaext_open_kesp_luaext, "kesp_luaext", true);

    for (const char* name : {"immutable", "luastream", "proxy", "luabins", "cjson", "cmsgpack", "rawarray", "effil",
                             "lightningmdb", "kesp_luaext"})
        PreloadGlobalModule(L, name);

    lua_settop(L, top);
}
