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

    lua_settop(L, top);
}
