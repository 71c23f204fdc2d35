// RUDOJsonParser: converts between JSON text and Lua values (per-context
// singleton, no state of its own). JSON null is the null light userdata
// "JSON_NULL"; a Lua table becomes an array when its raw length is above 0,
// else an object.
//
// Encoding refuses, with a message and no result, a table that contains
// itself (it would never end) and tables nested deeper than kMaxDepth levels,
// the decoder's own limit.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

struct json_t;
struct lua_State;

class RUDOJsonParser : public JBContextClass<RUDOJsonParser, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOJsonParser)
    RUDOJsonParser() { JB_RTTI_INIT(RUDOLuaObject); }

    static constexpr uint32_t kMaxDepth = 2048;

    // Adds "JSON_NULL" (a light userdata, which no constant row can say).
    void FillClassTable(RUDOLuaState& state) override;

    // The conversions live in the script face (RUDOJsonParserLua.cpp).
    static void PushJson(const json_t* value, lua_State* L);

    // One encode: the tables on the path from the root, and whether the
    // encode has been refused.
    struct Encoding {
        std::vector<const void*> path;
        bool refused = false;
    };
    static json_t* ToJson(lua_State* L, int index, Encoding& encoding);
    static json_t* ToJsonArray(lua_State* L, int index, Encoding& encoding);
    static json_t* ToJsonObject(lua_State* L, int index, Encoding& encoding);
};
