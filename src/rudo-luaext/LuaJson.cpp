// The "cjson" module: instances, their option functions and the opener.
//
// Index:
//   configuration fetch and "__gc"
//   option readers (booleans, enums, ranged integers)
//   option functions
//   "new" and the opener
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rudo-luaext/LuaExtModules.h"
#include "rudo-luaext/LuaJsonInternal.h"

// Only the address of this byte matters: the module hands it out as "empty_array", and the encoder
// writes "[]" when it meets that pointer.
char gLuaJsonEmptyArray;
char gLuaJsonEmptyArrayMtKey;

// ---------------------------------------------------------------------------
// Configuration fetch and "__gc"

LuaJsonConfig* LuaJsonGetConfig(lua_State* L) {
    // The config travels as upvalue 1 of the closures built in NewInstance. lua_touserdata also
    // returns a pointer for light userdata, so the type is tested separately, and the size is
    // compared before magic is read so that a smaller block is not read past its end. luaL_error
    // does not return, so the cast below sees a config that passed each test.
    void* p = lua_touserdata(L, lua_upvalueindex(1));
    if (!p || lua_type(L, lua_upvalueindex(1)) != LUA_TUSERDATA ||
        lua_objlen(L, lua_upvalueindex(1)) != sizeof(LuaJsonConfig) ||
        static_cast<LuaJsonConfig*>(p)->magic != kLuaJsonConfigMagic) {
        luaL_error(L, "BUG: Unable to fetch CJSON configuration");
    }
    return static_cast<LuaJsonConfig*>(p);
}

namespace {

// Lua owns the config block itself; only the encode buffer inside it was allocated outside Lua and
// has to be released here. Clearing the pointer makes a second call harmless, since
// LuaJsonBufferDelete ignores null.
int ConfigGc(lua_State* L) {
    LuaJsonConfig* cfg = static_cast<LuaJsonConfig*>(lua_touserdata(L, 1));
    if (cfg && lua_objlen(L, 1) == sizeof(LuaJsonConfig) && cfg->magic == kLuaJsonConfigMagic) {
        LuaJsonBufferDelete(cfg->encodeBuffer);
        cfg->encodeBuffer = nullptr;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Option readers

void CheckArgCount(lua_State* L, int most) {
    // The first surplus argument is the one blamed: with most = 1, a call with two arguments is
    // reported against argument 2.
    luaL_argcheck(L, lua_gettop(L) <= most, most + 1, "found too many arguments");
}

// A boolean or one of the words; writes the chosen index into *value. The
// words are {"off", "on", ...}, so false is 0 and true is 1.
void ReadEnum(lua_State* L, int arg, int* value, const char* const* words) {
    // A missing or nil argument leaves *value as it was, which is what lets the option functions
    // double as getters. An unknown word raises inside luaL_checkoption before the assignment, so
    // the old setting survives.
    if (lua_isnoneornil(L, arg)) return;
    if (lua_type(L, arg) == LUA_TBOOLEAN) {
        *value = lua_toboolean(L, arg) ? 1 : 0;
    } else {
        *value = luaL_checkoption(L, arg, nullptr, words);
    }
}

void ReadBool(lua_State* L, int arg, bool* value) {
    static const char* const kWords[] = {"off", "on", nullptr};
    // Starting from the current value means that an omitted argument writes the same value back.
    int v = *value ? 1 : 0;
    ReadEnum(L, arg, &v, kWords);
    *value = v != 0;
}

void ReadInteger(lua_State* L, int arg, int* value, int low, int high) {
    if (lua_isnoneornil(L, arg)) return;
    lua_Integer v = luaL_checkinteger(L, arg);
    // The range is tested on the full lua_Integer before the cast to int. Where lua_Integer has 64
    // bits, 4294967297 would otherwise narrow to 1 and be accepted.
    if (v < low || v > high) {
        char message[64];
        snprintf(message, sizeof message, "expected integer between %d and %d", low, high);
        luaL_argerror(L, 1, message);
    }
    *value = static_cast<int>(v);
}

constexpr int kIntMax = 0x7fffffff;

// ---------------------------------------------------------------------------
// Option functions

int BoolOption(lua_State* L, bool LuaJsonConfig::*field) {
    // The member pointer selects the field, so one body serves each plain boolean option. The
    // setting is pushed after the read, so the caller gets the new value, or the current one when
    // called without an argument.
    LuaJsonConfig* cfg = LuaJsonGetConfig(L);
    CheckArgCount(L, 1);
    ReadBool(L, 1, &(cfg->*field));
    lua_pushboolean(L, cfg->*field);
    return 1;
}

// The integer counterpart of BoolOption; low and high are inclusive.
int IntOption(lua_State* L, int LuaJsonConfig::*field, int low, int high) {
    LuaJsonConfig* cfg = LuaJsonGetConfig(L);
    CheckArgCount(L, 1);
    ReadInteger(L, 1, &(cfg->*field), low, high);
    lua_pushinteger(L, cfg->*field);
    return 1;
}

int EncodeEmptyTableAsObject(lua_State* L) { return BoolOption(L, &LuaJsonConfig::encodeEmptyTableAsObject); }
int DecodeArrayWithArrayMt(lua_State* L) { return BoolOption(L, &LuaJsonConfig::decodeArrayWithArrayMt); }
int DecodeIgnoreNull(lua_State* L) { return BoolOption(L, &LuaJsonConfig::decodeIgnoreNull); }
int DecodeInvalidNumbers(lua_State* L) { return BoolOption(L, &LuaJsonConfig::decodeInvalidNumbers); }
// The outermost table already counts as depth 1, so a limit of 1 still allows a flat table.
int EncodeMaxDepth(lua_State* L) { return IntOption(L, &LuaJsonConfig::encodeMaxDepth, 1, kIntMax); }
int DecodeMaxDepth(lua_State* L) { return IntOption(L, &LuaJsonConfig::decodeMaxDepth, 1, kIntMax); }
// The upper bound matters to LuaJsonFormatNumber, which uses the precision as an index into kPow10
// and prints into 32 bytes. Raising it means checking both.
int EncodeNumberPrecision(lua_State* L) { return IntOption(L, &LuaJsonConfig::encodeNumberPrecision, 1, 16); }

int EncodeKeepBuffer(lua_State* L) {
    LuaJsonConfig* cfg = LuaJsonGetConfig(L);
    CheckArgCount(L, 1);
    // The buffer is created or deleted only when the flag really changes. Without the comparison,
    // a repeated "on" would overwrite the pointer and lose the buffer already held.
    bool before = cfg->encodeKeepBuffer;
    ReadBool(L, 1, &cfg->encodeKeepBuffer);
    if (cfg->encodeKeepBuffer != before) {
        if (cfg->encodeKeepBuffer) {
            cfg->encodeBuffer = LuaJsonBufferNew(0);
        } else {
            LuaJsonBufferDelete(cfg->encodeBuffer);
            cfg->encodeBuffer = nullptr;
        }
    }
    lua_pushboolean(L, cfg->encodeKeepBuffer);
    return 1;
}

int EncodeInvalidNumbers(lua_State* L) {
    // The index of the word is stored directly in the config, so this order must agree with the
    // kJsonInvalid constants that are tested below and in the encoder's AppendNumber.
    static const char* const kWords[] = {"off", "on", "null", nullptr};
    LuaJsonConfig* cfg = LuaJsonGetConfig(L);
    CheckArgCount(L, 1);
    ReadEnum(L, 1, &cfg->encodeInvalidNumbers, kWords);
    if (cfg->encodeInvalidNumbers == kJsonInvalidNull) {
        lua_pushliteral(L, "null");
    } else {
        lua_pushboolean(L, cfg->encodeInvalidNumbers);
    }
    return 1;
}

int EncodeSparseArray(lua_State* L) {
    LuaJsonConfig* cfg = LuaJsonGetConfig(L);
    CheckArgCount(L, 3);
    // The three settings are independent: a call with (nil, 5) changes only the ratio, and the
    // call returns all three current values. A ratio of 0 switches the sparseness test in Classify
    // off.
    ReadBool(L, 1, &cfg->encodeSparseConvert);
    ReadInteger(L, 2, &cfg->encodeSparseRatio, 0, kIntMax);
    ReadInteger(L, 3, &cfg->encodeSparseSafe, 0, kIntMax);
    lua_pushboolean(L, cfg->encodeSparseConvert);
    lua_pushinteger(L, cfg->encodeSparseRatio);
    lua_pushinteger(L, cfg->encodeSparseSafe);
    return 3;
}

// ---------------------------------------------------------------------------
// "new" and the opener

char CheckNumberFormatting() {
    // Printing 0.5 reveals the decimal point of the current locale: "0.5" gives '.', "0,5" gives
    // ','. A point longer than one byte makes n larger than 3 and ends the process, because the
    // number code stores and replaces a single char.
    char text[8];
    int n = snprintf(text, sizeof text, "%g", 0.5);
    if (n != 3 || text[0] != '0' || text[2] != '5') {
        fprintf(stderr, "Error: wide characters found or printf() bug.");
        abort();
    }
    return text[1];
}

// The registry entry is made once per Lua state and then kept. The encoder recognises marker
// tables by identity, so replacing one for a second instance would make tables marked through the
// first unrecognisable.
void AffirmMarkerTable(lua_State* L, void* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool present = lua_istable(L, -1);
    lua_pop(L, 1);
    if (present) return;
    lua_pushlightuserdata(L, key);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Serves both as the opener and as the module's "new". Each call builds a separate config and
// buffer, so options set on one instance do not affect another, while the marker tables are
// shared.
int NewInstance(lua_State* L) {
    char decimalPoint = CheckNumberFormatting();
    AffirmMarkerTable(L, LuaJsonEmptyArrayMtKey());
    AffirmMarkerTable(L, LuaJsonArrayMtKey());

    static const luaL_Reg kFunctions[] = {
        {"encode", LuaJsonEncode},
        {"decode", LuaJsonDecode},
        {"encode_empty_table_as_object", EncodeEmptyTableAsObject},
        {"decode_array_with_array_mt", DecodeArrayWithArrayMt},
        {"encode_sparse_array", EncodeSparseArray},
        {"encode_max_depth", EncodeMaxDepth},
        {"decode_max_depth", DecodeMaxDepth},
        {"decode_ignore_null", DecodeIgnoreNull},
        {"encode_number_precision", EncodeNumberPrecision},
        {"encode_keep_buffer", EncodeKeepBuffer},
        {"encode_invalid_numbers", EncodeInvalidNumbers},
        {"decode_invalid_numbers", DecodeInvalidNumbers},
        {nullptr, nullptr},
    };

    lua_newtable(L);
    int module = lua_gettop(L);

    LuaJsonConfig* cfg = static_cast<LuaJsonConfig*>(lua_newuserdata(L, sizeof(LuaJsonConfig)));
    memset(cfg, 0, sizeof *cfg);
    cfg->magic = kLuaJsonConfigMagic;
    cfg->encodeSparseConvert = false;
    cfg->encodeSparseRatio = 2;
    cfg->encodeSparseSafe = 10;
    cfg->encodeMaxDepth = 1000;
    cfg->encodeInvalidNumbers = kJsonInvalidOff;
    // Fourteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3 rather than
    // 0.30000000000000004.
    cfg->encodeNumberPrecision = 14;
    cfg->encodeKeepBuffer = true;
    cfg->encodeEmptyTableAsObject = true;
    cfg->decodeInvalidNumbers = true;
    cfg->decodeMaxDepth = 1000;
    cfg->decodeArrayWithArrayMt = false;
    cfg->decodeIgnoreNull = false;
    cfg->decimalPoint = decimalPoint;
    LuaJsonInitDecodeTables(cfg);
    // encodeKeepBuffer starts out true, so the buffer has to exist from the start;
    // EncodeKeepBuffer keeps flag and pointer in step afterwards.
    cfg->encodeBuffer = LuaJsonBufferNew(0);
    int config = lua_gettop(L);

    // The metatable ties the buffer's life to the config: once no function of the instance refers
    // to the userdata, collection runs ConfigGc.
    lua_newtable(L);
    lua_pushcfunction(L, ConfigGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, config);

    for (const luaL_Reg* f = kFunctions; f->name; ++f) {
        // Each closure gets the same userdata as its upvalue 1, where LuaJsonGetConfig looks for
        // it. That sharing is how an option call reaches later encode and decode calls.
        lua_pushvalue(L, config);
        lua_pushcclosure(L, f->func, 1);
        lua_setfield(L, module, f->name);
    }
    // "new" takes no upvalue because NewInstance reads no existing config.
    lua_pushcfunction(L, NewInstance);
    lua_setfield(L, module, "new");
    lua_pop(L, 1);  // the config, now held by the functions

    // The same null light userdata is what PushNull produces and what the encoder writes as null,
    // so a null survives a decode and encode round trip.
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, module, "null");
    lua_pushlightuserdata(L, LuaJsonEmptyArrayMtKey());
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setfield(L, module, "empty_array_mt");
    lua_pushlightuserdata(L, LuaJsonArrayMtKey());
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setfield(L, module, "array_mt");
    lua_pushlightuserdata(L, &gLuaJsonEmptyArray);
    lua_setfield(L, module, "empty_array");
    lua_pushliteral(L, "cjson");
    lua_setfield(L, module, "_NAME");
    lua_pushliteral(L, "2.1.0.6");
    lua_setfield(L, module, "_VERSION");
    return 1;
}

}  // namespace

// Leaves the module table as the single result and sets no global.
extern "C" int luaext_open_cjson(lua_State* L) { return NewInstance(L); }
