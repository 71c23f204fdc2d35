// The script libraries of other projects that every virtual machine gets:
// LuaFileSystem ("lfs"), the LuaSocket and MIME modules (loadable through
// require, registered in package.preload), LPeg ("lpeg") and the bit
// operations ("bit", the virtual machine's own BitOp-compatible library).
// The globals "lfs", "lpeg" and "bit" are in package.preload too.
#include <string>

#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLuaRuntime.h"

extern "C" {
int luaopen_lfs(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace {

// Where the installed LuaSocket keeps its Lua parts; found when the build
// is configured.
#ifndef RUDO_LUA_MODULE_DIR
#define RUDO_LUA_MODULE_DIR ""
#endif
const char* const kLuaModuleDir = RUDO_LUA_MODULE_DIR;

// package.preload loader of a Lua-written module: upvalue 1 is its file
// (relative to the module folder); called with the module name. A missing
// or broken file is a Lua error of require, naming the module and the file.
int LoadLuaModule(lua_State* L) {
    const char* name = luaL_optstring(L, 1, "?");
    std::string path = std::string(kLuaModuleDir) + lua_tostring(L, lua_upvalueindex(1));
    if (kLuaModuleDir[0] == 0) {
        return luaL_error(L, "module '%s' is not available: its Lua files were not found when the host was built",
                          name);
    }
    if (luaL_loadfile(L, path.c_str()) != 0) {
        return luaL_error(L, "module '%s' could not be loaded from %s: %s", name, path.c_str(), lua_tostring(L, -1));
    }
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

void Preload(lua_State* L, int preload, const char* name, lua_CFunction opener) {
    lua_pushcfunction(L, opener);
    lua_setfield(L, preload, name);
}

void PreloadFile(lua_State* L, int preload, const char* name, const char* file) {
    lua_pushstring(L, file);
    lua_pushcclosure(L, &LoadLuaModule, 1);
    lua_setfield(L, preload, name);
}

// Runs a library opener and stores what it returns as a global.
void OpenAsGlobal(lua_State* L, lua_CFunction opener, const char* name) {
    int top = lua_gettop(L);
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_istable(L, -1)) {
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
    lua_settop(L, top);
}

int ReturnGlobalModule(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// require of a library opened as a global gives that global (no second
// copy from the system's library path).
void PreloadGlobal(lua_State* L, int preload, const char* name) {
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, &ReturnGlobalModule, 1);
    lua_setfield(L, preload, name);
}

}  // namespace

void YUTOpenLuaExtensions() {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;

    OpenAsGlobal(L, &luaopen_lfs, "lfs");
    OpenAsGlobal(L, &luaopen_lpeg, "lpeg");

    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "preload");
        if (lua_istable(L, -1)) {
            int preload = lua_gettop(L);
            Preload(L, preload, "socket.core", &luaopen_socket_core);
            Preload(L, preload, "mime.core", &luaopen_mime_core);
            PreloadFile(L, preload, "ltn12", "ltn12.lua");
            PreloadFile(L, preload, "mime", "mime.lua");
            PreloadFile(L, preload, "socket", "socket.lua");
            PreloadFile(L, preload, "socket.ftp", "socket/ftp.lua");
            PreloadFile(L, preload, "socket.http", "socket/http.lua");
            PreloadFile(L, preload, "socket.smtp", "socket/smtp.lua");
            PreloadFile(L, preload, "socket.tp", "socket/tp.lua");
            PreloadFile(L, preload, "socket.url", "socket/url.lua");
        }
    }
    lua_settop(L, state.GetRestoreTop());

    // "bit" comes with the virtual machine's standard libraries; make sure
    // the global is there even when a script replaced it before.
    lua_getfield(L, LUA_GLOBALSINDEX, "bit");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "bit");
            lua_setfield(L, LUA_GLOBALSINDEX, "bit");
        }
    }
    lua_settop(L, state.GetRestoreTop());

    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "preload");
        if (lua_istable(L, -1)) {
            int preload = lua_gettop(L);
            for (const char* name : {"lfs", "lpeg", "bit"}) PreloadGlobal(L, preload, name);
        }
    }
    lua_settop(L, state.GetRestoreTop());
}
