// The pieces the font, its glyph sets and its glyphs share in their saved
// tables: numbers under keys (a field keeps its value when the key is
// absent or holds no number) and tables of tables keyed by number.
#pragma once

#include <cstdint>
#include <type_traits>

#include "rudo-lua/RUDOLuaState.h"

namespace RUDOFontSerial {

inline int AbsIndex(lua_State* L, int idx) { return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1; }

// A saved number as a field's type: out-of-range values wrap like the
// integers they were written from instead of being undefined.
template <class T>
T FromNumber(double v) {
    if constexpr (std::is_integral<T>::value) {
        if (!(v == v) || v > 9.2e18 || v < -9.2e18) return 0;
        return static_cast<T>(static_cast<int64_t>(v));
    } else {
        return static_cast<T>(v);
    }
}

// table on top [key] = value.
inline void SetNumber(lua_State* L, const char* key, double value) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
}

template <class T>
void ReadNumber(lua_State* L, int table, const char* key, T& value) {
    lua_getfield(L, table, key);
    if (lua_type(L, -1) == LUA_TNUMBER) value = FromNumber<T>(lua_tonumber(L, -1));
    lua_pop(L, 1);
}

// table on top [name] = {[key] = {the entry's SerializeOut}} for each map entry.
template <class Map>
void WriteTables(RUDOLuaState& state, const Map& map, const char* name) {
    lua_State* L = state;
    lua_newtable(L);
    for (const auto& entry : map) {
        lua_pushnumber(L, static_cast<double>(entry.first));
        lua_newtable(L);
        entry.second.SerializeOut(state);
        lua_settable(L, -3);
    }
    lua_setfield(L, -2, name);
}

// For each entry of table[name] whose value is a table: read(key as a
// number, 0 when it is none; the entry's stack index).
template <class F>
void ReadTables(RUDOLuaState& state, int table, const char* name, F&& read) {
    lua_State* L = state;
    lua_getfield(L, table, name);
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int map = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, map) != 0) {
            const double key = lua_type(L, -2) == LUA_TNUMBER ? lua_tonumber(L, -2) : 0;
            if (lua_type(L, -1) == LUA_TTABLE) read(key, lua_gettop(L));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

}  // namespace RUDOFontSerial
