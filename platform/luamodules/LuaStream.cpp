// "luastream": byte streams over memory for scripts. luastream.new([bytes])
// gives a stream (metatable "stream*") positioned at its start, with
//   write(...)            strings or numbers appended at the cursor (growing
//                         or overwriting); returns the stream
//   read([n])             up to n bytes from the cursor (all that is left
//                         when n is absent); nil at the end
//   seek([whence], [off]) "set", "cur" (default) or "end"; the new position,
//                         or nil and a message when it would leave the bytes
//   size()                the number of bytes
//   tostring()            all the bytes
//   close()               drops the bytes; later use raises an error
#include <cstring>
#include <string>

#include <lua.hpp>

#include "luamodules/LuaModules.h"

namespace {

const char* const kStreamMeta = "stream*";

struct Stream {
    std::string* bytes;  // null once closed
    size_t cursor;
};

Stream* CheckStream(lua_State* L) {
    Stream* s = static_cast<Stream*>(luaL_checkudata(L, 1, kStreamMeta));
    if (!s->bytes) luaL_error(L, "attempt to use a closed stream");
    return s;
}

int Write(lua_State* L) {
    Stream* s = CheckStream(L);
    int top = lua_gettop(L);
    for (int i = 2; i <= top; ++i) {
        size_t len;
        const char* data = luaL_checklstring(L, i, &len);
        std::string& b = *s->bytes;
        size_t overlap = s->cursor < b.size() ? b.size() - s->cursor : 0;
        if (overlap > len) overlap = len;
        b.replace(s->cursor, overlap, data, len);
        s->cursor += len;
    }
    lua_settop(L, 1);
    return 1;
}

int Read(lua_State* L) {
    Stream* s = CheckStream(L);
    const std::string& b = *s->bytes;
    size_t left = s->cursor < b.size() ? b.size() - s->cursor : 0;
    size_t n = left;
    bool counted = !lua_isnoneornil(L, 2);
    if (counted) {
        lua_Integer want = luaL_checkinteger(L, 2);
        if (want < 0) luaL_argerror(L, 2, "negative count");
        if (static_cast<size_t>(want) < n) n = static_cast<size_t>(want);
        // Asking for nothing is answered even at the end, as files do.
        if (want == 0) {
            lua_pushliteral(L, "");
            return 1;
        }
    }
    if (left == 0) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, b.data() + s->cursor, n);
    s->cursor += n;
    return 1;
}

int Seek(lua_State* L) {
    static const char* const kWhence[] = {"set", "cur", "end", nullptr};
    Stream* s = CheckStream(L);
    int whence = luaL_checkoption(L, 2, "cur", kWhence);
    lua_Integer offset = luaL_optinteger(L, 3, 0);
    lua_Integer base = whence == 0   ? 0
                       : whence == 1 ? static_cast<lua_Integer>(s->cursor)
                                     : static_cast<lua_Integer>(s->bytes->size());
    lua_Integer target = base + offset;
    if (target < 0 || target > static_cast<lua_Integer>(s->bytes->size())) {
        lua_pushnil(L);
        lua_pushliteral(L, "position outside the stream");
        return 2;
    }
    s->cursor = static_cast<size_t>(target);
    lua_pushinteger(L, target);
    return 1;
}

int Size(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(CheckStream(L)->bytes->size()));
    return 1;
}

int ToString(lua_State* L) {
    Stream* s = CheckStream(L);
    lua_pushlstring(L, s->bytes->data(), s->bytes->size());
    return 1;
}

int StreamClose(lua_State* L) {
    Stream* s = static_cast<Stream*>(luaL_checkudata(L, 1, kStreamMeta));
    delete s->bytes;
    s->bytes = nullptr;
    return 0;
}

int StreamNew(lua_State* L) {
    size_t len = 0;
    const char* initial = luaL_optlstring(L, 1, "", &len);
    Stream* s = static_cast<Stream*>(lua_newuserdata(L, sizeof(Stream)));
    s->bytes = nullptr;
    s->cursor = 0;
    luaL_getmetatable(L, kStreamMeta);
    lua_setmetatable(L, -2);
    s->bytes = new std::string(initial, len);
    return 1;
}

}  // namespace

extern "C" int luamodule_open_luastream(lua_State* L) {
    static const luaL_Reg kMethods[] = {
        {"write", Write},       {"read", Read},         {"seek", Seek},     {"size", Size},
        {"tostring", ToString}, {"close", StreamClose}, {nullptr, nullptr},
    };
    luaL_newmetatable(L, kStreamMeta);
    lua_newtable(L);
    for (const luaL_Reg* m = kMethods; m->name; ++m) {
        lua_pushcfunction(L, m->func);
        lua_setfield(L, -2, m->name);
    }
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, StreamClose);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);

    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, StreamNew);
    lua_setfield(L, -2, "new");
    return 1;
}
