// "proxy": separate Lua states for scripts. proxy.new() opens a state with
// the standard libraries; state:dostring(code, ...) (also
// proxy.dostring(state, code, ...)) runs code there with the extra
// arguments as "...", and returns true and the chunk's results, or false and
// the error message. Only nil, booleans, numbers and strings cross between
// the states: they share nothing else.
#include <lua.hpp>

#include "luamodules/LuaModules.h"

namespace {

const char* const kMeta = "proxy.state";

struct Proxy {
    lua_State* state;
};

Proxy* CheckProxy(lua_State* L, int index) {
    Proxy* p = static_cast<Proxy*>(luaL_checkudata(L, index, kMeta));
    if (!p->state) luaL_error(L, "attempt to use a closed proxy state");
    return p;
}

bool IsPlain(int type) {
    return type == LUA_TNIL || type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING;
}

// Copies the plain value at index of from onto to's stack.
void CopyValue(lua_State* from, int index, lua_State* to) {
    switch (lua_type(from, index)) {
        case LUA_TBOOLEAN: lua_pushboolean(to, lua_toboolean(from, index)); break;
        case LUA_TNUMBER: lua_pushnumber(to, lua_tonumber(from, index)); break;
        case LUA_TSTRING: {
            size_t len;
            const char* s = lua_tolstring(from, index, &len);
            lua_pushlstring(to, s, len);
            break;
        }
        default: lua_pushnil(to); break;
    }
}

int DoString(lua_State* L) {
    Proxy* p = CheckProxy(L, 1);
    size_t len;
    const char* code = luaL_checklstring(L, 2, &len);
    int argc = lua_gettop(L) - 2;
    for (int i = 3; i <= argc + 2; ++i) {
        if (!IsPlain(lua_type(L, i))) luaL_argerror(L, i, "only nil, booleans, numbers and strings can be passed");
    }
    lua_State* S = p->state;
    int base = lua_gettop(S);
    if (!lua_checkstack(S, argc + 1)) luaL_error(L, "too many arguments for the proxy state");
    if (luaL_loadbuffer(S, code, len, "=proxy") != 0) {
        lua_pushboolean(L, 0);
        CopyValue(S, -1, L);
        lua_settop(S, base);
        return 2;
    }
    for (int i = 3; i <= argc + 2; ++i) CopyValue(L, i, S);
    if (lua_pcall(S, argc, LUA_MULTRET, 0) != 0) {
        lua_pushboolean(L, 0);
        CopyValue(S, -1, L);
        lua_settop(S, base);
        return 2;
    }
    int results = lua_gettop(S) - base;
    luaL_checkstack(L, results + 1, "too many results from the proxy state");
    for (int i = base + 1; i <= base + results; ++i) {
        if (!IsPlain(lua_type(S, i))) {
            const char* type = lua_typename(S, lua_type(S, i));
            lua_settop(S, base);
            lua_pushboolean(L, 0);
            lua_pushfstring(L, "cannot return a %s from a proxy state", type);
            return 2;
        }
    }
    lua_pushboolean(L, 1);
    for (int i = base + 1; i <= base + results; ++i) CopyValue(S, i, L);
    lua_settop(S, base);
    return results + 1;
}

int Close(lua_State* L) {
    Proxy* p = static_cast<Proxy*>(luaL_checkudata(L, 1, kMeta));
    if (p->state) lua_close(p->state);
    p->state = nullptr;
    return 0;
}

int New(lua_State* L) {
    Proxy* p = static_cast<Proxy*>(lua_newuserdata(L, sizeof(Proxy)));
    p->state = nullptr;
    luaL_getmetatable(L, kMeta);
    lua_setmetatable(L, -2);
    p->state = luaL_newstate();
    if (!p->state) luaL_error(L, "not enough memory for a proxy state");
    luaL_openlibs(p->state);
    return 1;
}

}  // namespace

extern "C" int luamodule_open_proxy(lua_State* L) {
    luaL_newmetatable(L, kMeta);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, DoString);
    lua_setfield(L, -2, "dostring");
    lua_pushcfunction(L, Close);
    lua_setfield(L, -2, "close");
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, Close);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);

    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, DoString);
    lua_setfield(L, -2, "dostring");
    lua_pushcfunction(L, New);
    lua_setfield(L, -2, "new");
    return 1;
}
