// The script face of the JSON parser: "decode", "encode" and the dump flags,
// with the conversions between Jansson values and Lua values.
#include <jansson.h>

#include <algorithm>
#include <cmath>

#include "jb-core/jb_alloc.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-datautil/RUDOJsonParser.h"
#include "rudo-lua/object/RUDOLuaFace.h"

void RUDOJsonParser::PushJson(const json_t* value, lua_State* L) {
    // The decoder's depth limit bounds this recursion.
    if (!lua_checkstack(L, 4)) return;
    switch (json_typeof(value)) {
        case JSON_OBJECT: {
            lua_createtable(L, 0, static_cast<int>(json_object_size(value)));
            for (void* it = json_object_iter(const_cast<json_t*>(value)); it;
                 it = json_object_iter_next(const_cast<json_t*>(value), it)) {
                lua_pushlstring(L, json_object_iter_key(it), json_object_iter_key_len(it));
                PushJson(json_object_iter_value(it), L);
                lua_rawset(L, -3);
            }
            break;
        }
        case JSON_ARRAY: {
            const size_t n = json_array_size(value);
            lua_createtable(L, static_cast<int>(n), 0);
            for (size_t i = 0; i < n; ++i) {
                PushJson(json_array_get(value, i), L);
                lua_rawseti(L, -2, static_cast<int>(i + 1));
            }
            break;
        }
        case JSON_STRING: lua_pushlstring(L, json_string_value(value), json_string_length(value)); break;
        case JSON_INTEGER: lua_pushnumber(L, static_cast<lua_Number>(json_integer_value(value))); break;
        case JSON_REAL: lua_pushnumber(L, json_real_value(value)); break;
        case JSON_TRUE: lua_pushboolean(L, 1); break;
        case JSON_FALSE: lua_pushboolean(L, 0); break;
        default: lua_pushlightuserdata(L, nullptr); break;
    }
}

namespace {

// Enters a table: false (and the encode refused, with its reason printed)
// when it is already on the path or the path is too deep.
bool JsonEnterTable(lua_State* L, int index, RUDOJsonParser::Encoding& encoding) {
    if (encoding.refused) return false;
    const void* table = lua_topointer(L, index);
    if (std::find(encoding.path.begin(), encoding.path.end(), table) != encoding.path.end()) {
        jb_printf("JSON encode: a table that contains itself cannot be encoded\n");
        encoding.refused = true;
        return false;
    }
    if (encoding.path.size() >= RUDOJsonParser::kMaxDepth || !lua_checkstack(L, 4)) {
        jb_printf("JSON encode: tables nested deeper than %u levels cannot be encoded\n",
                  static_cast<unsigned>(RUDOJsonParser::kMaxDepth));
        encoding.refused = true;
        return false;
    }
    encoding.path.push_back(table);
    return true;
}

}  // namespace

json_t* RUDOJsonParser::ToJson(lua_State* L, int index, Encoding& encoding) {
    if (encoding.refused) return nullptr;
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN: return json_boolean(lua_toboolean(L, index));
        case LUA_TLIGHTUSERDATA: return json_null();
        case LUA_TNUMBER: {
            const double n = lua_tonumber(L, index);
            double whole = 0;
            if (std::isnan(n) || std::modf(n, &whole) != 0.0) return json_real(n);  // NaN: refused, dropped
            if (std::isinf(n)) return nullptr;
            // Whole numbers beyond the 64-bit integers keep their value as reals.
            if (std::fabs(n) >= 9223372036854775808.0) return json_real(n);
            return json_integer(static_cast<json_int_t>(n));
        }
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            return json_stringn(s, len);
        }
        case LUA_TTABLE: {
            if (!JsonEnterTable(L, index, encoding)) return nullptr;
            json_t* made =
                lua_objlen(L, index) > 0 ? ToJsonArray(L, index, encoding) : ToJsonObject(L, index, encoding);
            encoding.path.pop_back();
            if (encoding.refused) {
                json_decref(made);
                return nullptr;
            }
            return made;
        }
        default: return nullptr;
    }
}

json_t* RUDOJsonParser::ToJsonArray(lua_State* L, int index, Encoding& encoding) {
    json_t* array = json_array();
    // Without a metatable the plain read is the raw one, and quicker.
    const bool plain = !lua_getmetatable(L, index);
    if (!plain) lua_pop(L, 1);
    for (int i = 1;; ++i) {
        if (plain) {
            lua_rawgeti(L, index, i);
        } else {
            lua_pushinteger(L, i);
            lua_gettable(L, index);  // an __index metamethod answers too
        }
        json_t* v = lua_isnil(L, -1) ? nullptr : ToJson(L, -1, encoding);
        lua_pop(L, 1);
        if (!v) break;
        if (json_is_null(v)) {
            json_decref(v);
            break;
        }
        json_array_append_new(array, v);
    }
    return array;
}

json_t* RUDOJsonParser::ToJsonObject(lua_State* L, int index, Encoding& encoding) {
    json_t* object = json_object();
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            json_t* v = ToJson(L, -1, encoding);
            if (v) {
                size_t len = 0;
                const char* key = lua_tolstring(L, -2, &len);
                json_object_setn_new(object, key, len, v);
            }
        }
        lua_pop(L, 1);
        if (encoding.refused) {
            lua_pop(L, 1);
            break;
        }
    }
    return object;
}

void RUDOJsonParser::FillClassTable(RUDOLuaState& state) {
    lua_pushlightuserdata(state, nullptr);
    lua_setfield(state, -2, "JSON_NULL");
}

/// local text = RUDOJsonParser.encode({name = "Ada", level = 3}, RUDOJsonParser.JSON_SORT_KEYS)
/// local save = RUDOJsonParser.decode(text)   -- save.name is "Ada" again
RUDO_LUA_FACE(RUDOJsonParser) {
    json_set_alloc_funcs(&jb_malloc, &jb_free);
    face.Constants({
        /// Flag for `encode`: indent by 4 spaces a level, one value a line.
        {"JSON_INDENT", 4},
        /// Flag for `encode`: no spaces after commas and colons.
        {"JSON_COMPACT", JSON_COMPACT},
        /// Flag for `encode`: write every non-ASCII character as a \u escape.
        {"JSON_ENSURE_ASCII", JSON_ENSURE_ASCII},
        /// Flag for `encode`: write object keys in sorted order (a stable text for diffs and hashes).
        {"JSON_SORT_KEYS", JSON_SORT_KEYS},
        /// Flag for `encode`: keep keys in the order met (Lua's table order, which is no order a script set).
        {"JSON_PRESERVE_ORDER", JSON_PRESERVE_ORDER},
        /// Flag for `encode`: accept any value at the top, not only an object or array.
        {"JSON_ENCODE_ANY", JSON_ENCODE_ANY},
    });
    face.Functions({
        /// (text: string) -> value: table, string, number or boolean
        /// Class function: the value of JSON text; objects become tables with string keys, arrays tables from index 1, null a null light userdata (which is not nil). Nothing (the error line and column printed) when the text is no JSON; text after the first value is ignored.
        {"decode", nullptr,
         [](RUDOLuaCall& call) {
             const int idx = call.Position();
             if (lua_type(call, idx) != LUA_TSTRING) return;
             size_t len = 0;
             const char* text = lua_tolstring(call, idx, &len);
             json_error_t error;
             json_t* value = json_loadb(text, len, JSON_DISABLE_EOF_CHECK, &error);
             if (!value) {
                 jb_printf("%d %d %d %s %s\n", error.line, error.column, error.position, error.source, error.text);
                 return;
             }
             RUDOJsonParser::PushJson(value, call);
             json_decref(value);
             call.Returned(1);
         }},
        /// (value: table, flags: number = 0) -> text: string or nothing
        /// Class function: the table as JSON text, flags (the JSON_ constants, added) shaping it. A table with elements from index 1 is written as an array up to the first nil, any other as an object of its string keys (other keys dropped); values that cannot be written (functions, infinities) are left out. Nothing for a non-table or a table that contains itself.
        {"encode", nullptr,
         [](RUDOLuaCall& call) {
             const int idx = call.Position();
             if (lua_type(call, idx) != LUA_TTABLE) return;
             const int top = lua_gettop(call);
             const double f = lua_type(call, idx + 1) == LUA_TNUMBER ? lua_tonumber(call, idx + 1) : 0;
             const size_t flags =
                 f > -2147483648.0 && f < 4294967296.0 ? static_cast<uint32_t>(static_cast<int64_t>(f)) : 0;
             RUDOJsonParser::Encoding encoding;
             json_t* value = RUDOJsonParser::ToJson(call, idx, encoding);
             lua_settop(call, top);
             if (!value) return;
             char* text = json_dumps(value, flags);
             json_decref(value);
             if (!text) return;
             call.Return(text);
             jb_free(text);
         }},
    });
}
