// The "rawarray" module: fixed-size arrays of doubles kept outside the Lua
// heap, indexed from 1, so that large numeric buffers cost the collector
// nothing per element.
#include <cstdint>
#include <cstdio>

#include <lua.hpp>

#include "jb-core/jb_alloc.h"
#include "rudo-luaext/LuaExtModules.h"

namespace {

const char* const kMetatable = "rawarray";

struct RawArray {
    int64_t count;
    double* data;
};

RawArray* CheckArray(lua_State* L) { return static_cast<RawArray*>(luaL_checkudata(L, 1, kMetatable)); }

int64_t CheckIndex(lua_State* L, RawArray* a) {
    lua_Integer i = luaL_checkinteger(L, 2);
    if (i < 1 || i > a->count) luaL_error(L, "Index out of range [1, %d).", static_cast<int>(a->count));
    return i - 1;
}

// The byte count is written by the C library: it can pass what the script
// language's formatter takes as a number (2^31 - 1 elements are 16 GB).
int CannotAllocate(lua_State* L, int64_t bytes) {
    char text[64];
    snprintf(text, sizeof text, "Can not malloc %lld bytes.", static_cast<long long>(bytes));
    return luaL_error(L, "%s", text);
}

int New(lua_State* L) {
    int32_t count = static_cast<int32_t>(luaL_checkinteger(L, 1));
    int64_t bytes = static_cast<int64_t>(count) * 8;
    if (count < 0) CannotAllocate(L, bytes);
    RawArray* a = static_cast<RawArray*>(lua_newuserdata(L, sizeof(RawArray)));
    a->count = 0;
    a->data = nullptr;
    luaL_getmetatable(L, kMetatable);
    lua_setmetatable(L, -2);
    if (count > 0) {
        // A count chosen by a script must not end the process when the
        // memory is not there: the script gets the error instead.
        // Elements start at 0 rather than at whatever the block held; the
        // allocator's zeroed block leaves fresh pages untouched until used,
        // where clearing them would make every page of a large array resident.
        a->data = static_cast<double*>(jb_try_calloc(static_cast<size_t>(count), sizeof(double)));
        if (!a->data) CannotAllocate(L, bytes);
    }
    a->count = count;
    return 1;
}

int Index(lua_State* L) {
    RawArray* a = CheckArray(L);
    lua_pushnumber(L, a->data[CheckIndex(L, a)]);
    return 1;
}

int NewIndex(lua_State* L) {
    RawArray* a = CheckArray(L);
    int64_t i = CheckIndex(L, a);
    a->data[i] = luaL_checknumber(L, 3);
    return 0;
}

int Len(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(CheckArray(L)->count));
    return 1;
}

int Gc(lua_State* L) {
    RawArray* a = CheckArray(L);
    jb_free(a->data);
    a->data = nullptr;
    a->count = 0;
    return 0;
}

}  // namespace

extern "C" int luaext_open_rawarray(lua_State* L) {
    luaL_newmetatable(L, kMetatable);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    static const luaL_Reg kMeta[] = {
        {"__index", Index}, {"__newindex", NewIndex}, {"__len", Len}, {"__gc", Gc}, {nullptr, nullptr}};
    for (const luaL_Reg* f = kMeta; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, New);
    lua_setfield(L, -2, "new");
    return 1;
}
