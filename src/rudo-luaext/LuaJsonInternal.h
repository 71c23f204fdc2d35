// What the JSON module's three files share: the per-instance configuration
// record (bound as upvalue 1 to each function of an instance), the marker
// keys and the entry points of the encoder and decoder.
#pragma once

#include <lua.hpp>

#include "rudo-luaext/LuaJsonBuffer.h"

enum LuaJsonInvalidNumbers { kJsonInvalidOff = 0, kJsonInvalidOn = 1, kJsonInvalidNull = 2 };

struct LuaJsonConfig {
    unsigned magic;
    bool encodeSparseConvert;
    int encodeSparseRatio;
    int encodeSparseSafe;
    int encodeMaxDepth;
    int encodeInvalidNumbers;
    int encodeNumberPrecision;
    bool encodeKeepBuffer;
    bool encodeEmptyTableAsObject;
    bool decodeInvalidNumbers;
    int decodeMaxDepth;
    bool decodeArrayWithArrayMt;
    bool decodeIgnoreNull;
    char decimalPoint;             // what the C library's %g writes between the digits
    LuaJsonBuffer* encodeBuffer;   // present while encodeKeepBuffer is on
    unsigned char charClass[256];  // decoder token classes
    unsigned char escape[256];     // decoder escape letters: the byte they stand for, 0 invalid, 'u' for \u
};

constexpr unsigned kLuaJsonConfigMagic = 0x4a534f4e;

// The config of the running function; raises when upvalue 1 is not one.
LuaJsonConfig* LuaJsonGetConfig(lua_State* L);

// Light-userdata keys of the registry tables shared by all instances. The
// "array_mt" table sits under the same address as the "empty_array" marker.
extern char gLuaJsonEmptyArray;
extern char gLuaJsonEmptyArrayMtKey;
inline void* LuaJsonArrayMtKey() { return &gLuaJsonEmptyArray; }
inline void* LuaJsonEmptyArrayMtKey() { return &gLuaJsonEmptyArrayMtKey; }

int LuaJsonEncode(lua_State* L);
int LuaJsonDecode(lua_State* L);
void LuaJsonInitDecodeTables(LuaJsonConfig* cfg);

// Writes a finite or non-finite number as the encoder does (no checks of the
// invalid-number mode); returns the character count written to out (>= 32 bytes).
int LuaJsonFormatNumber(char* out, double value, int precision, char decimalPoint);
