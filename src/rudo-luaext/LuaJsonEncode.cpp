// The JSON encoder: Lua values to compact JSON text.
//
// Index:
//   number formatting
//   string escaping
//   tables (classification, arrays, objects)
//   values and "encode"
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "rudo-luaext/LuaJsonInternal.h"

// ---------------------------------------------------------------------------
// Number formatting

namespace {

// Indexed by the precision: entry p is the smallest whole number that has p + 1 digits.
const double kPow10[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

int FormatInteger(char* out, int64_t v) {
    char digits[24];
    int n = 0;
    bool negative = v < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive
    // counterpart does not fit the signed type.
    uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // The body runs at least once so that zero gives "0". Digits come out lowest first and are
    // reversed into out below.
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    int len = 0;
    if (negative) out[len++] = '-';
    while (n) out[len++] = digits[--n];
    out[len] = 0;
    return len;
}

}  // namespace

// out must hold 32 bytes, and precision must be a valid index into kPow10. Returns the length
// without the terminator. AppendNumber deals with NaN and infinities before calling this.
int LuaJsonFormatNumber(char* out, double value, int precision, char decimalPoint) {
    // A whole number with no more digits than the precision prints the same
    // under %g as plain integer digits; that is most numbers in game data.
    if (value == std::floor(value) && std::fabs(value) < kPow10[precision]) {
        // The integer cast would drop the sign of negative zero, whereas %g prints "-0".
        if (value == 0 && std::signbit(value)) {
            memcpy(out, "-0", 3);
            return 2;
        }
        // At precision 14, 99999999999999 takes this path, while 1e14 has fifteen digits and goes
        // to snprintf, which prints "1e+14".
        return FormatInteger(out, static_cast<int64_t>(value));
    }
    int len = snprintf(out, 32, "%.*g", precision, value);
    // snprintf follows the locale, so one half may come out as "0,5"; JSON needs the full stop.
    if (decimalPoint != '.') {
        for (int i = 0; i < len; ++i) {
            if (out[i] == decimalPoint) out[i] = '.';
        }
    }
    return len;
}

namespace {

// State of one encode call. ownsBuffer is true when the buffer was made for this call and must be
// deleted on every exit the encoder takes, and false when it is the config's kept buffer. The two
// slots are absolute stack positions, so they stay valid as nested values are pushed.
struct Encoder {
    lua_State* L;
    LuaJsonConfig* cfg;
    LuaJsonBuffer* buf;
    bool ownsBuffer;
    int arrayMt;       // stack slot of the "array_mt" table
    int emptyArrayMt;  // stack slot of the "empty_array_mt" table
};

[[noreturn]] void Fail(Encoder& e, const char* format, const char* a, const char* b) {
    // luaL_error does not return, so a buffer owned by this call has to go first. A kept buffer
    // stays with its partial text, which the next encode resets.
    if (e.ownsBuffer) LuaJsonBufferDelete(e.buf);
    e.buf = nullptr;
    luaL_error(e.L, format, a, b);
    __builtin_unreachable();
}

[[noreturn]] void FailUnsupported(Encoder& e, int index, const char* why) {
    Fail(e, "Cannot serialise %s: %s", lua_typename(e.L, lua_type(e.L, index)), why);
}

void AppendNumber(Encoder& e, double value) {
    LuaJsonBuffer* buf = e.buf;
    if (!std::isfinite(value)) {
        switch (e.cfg->encodeInvalidNumbers) {
            case kJsonInvalidOff: Fail(e, "Cannot serialise %s: %s", "number", "must not be NaN or Infinity");
            case kJsonInvalidNull: buf->Append("null", 4); return;
            // Setting "on" writes words outside the JSON grammar; the decoder reads them back when
            // decodeInvalidNumbers is on.
            default:
                if (std::isnan(value)) {
                    buf->Append("NaN", 3);
                } else if (value > 0) {
                    buf->Append("Infinity", 8);
                } else {
                    buf->Append("-Infinity", 9);
                }
                return;
        }
    }
    // Matches the 32-byte limit in LuaJsonFormatNumber. The output pointer is formed after this
    // call because growing may move the data.
    buf->Reserve(32);
    buf->length +=
        LuaJsonFormatNumber(buf->data + buf->length, value, e.cfg->encodeNumberPrecision, e.cfg->decimalPoint);
}

// ---------------------------------------------------------------------------
// String escaping

// For each byte: null when it passes unchanged, else its escape.
struct EscapeTable {
    const char* text[256];
    unsigned char length[256];
    EscapeTable() {
        static char hex[32][7];
        for (int c = 0; c < 256; ++c) {
            text[c] = nullptr;
            length[c] = 0;
        }
        for (int c = 0; c < 32; ++c) {
            snprintf(hex[c], sizeof hex[c], "\\u%04x", c);
            Set(c, hex[c]);
        }
        Set('\b', "\\b");
        Set('\t', "\\t");
        Set('\n', "\\n");
        Set('\f', "\\f");
        Set('\r', "\\r");
        Set('"', "\\\"");
        Set('\\', "\\\\");
        Set('/', "\\/");
        Set(0x7f, "\\u007f");
    }
    void Set(int c, const char* s) {
        text[c] = s;
        length[c] = static_cast<unsigned char>(strlen(s));
    }
};

const EscapeTable kEscapes;

void AppendString(LuaJsonBuffer* buf, const char* s, size_t len) {
    // The worst case is six bytes per input byte, plus the quotes.
    buf->Reserve(len * 6 + 2);
    // Writing through a raw pointer works because the reservation covers the whole string, so the
    // data cannot move before length is updated at the end.
    char* out = buf->data + buf->length;
    *out++ = '"';
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    const unsigned char* end = p + len;
    while (p < end) {
        // Unchanged bytes are copied a run at a time, then one escape is written. For a"b that
        // means a run of one byte, the two-byte escape, and another run of one byte.
        const unsigned char* run = p;
        while (p < end && !kEscapes.text[*p]) ++p;
        size_t n = static_cast<size_t>(p - run);
        memcpy(out, run, n);
        out += n;
        if (p == end) break;
        memcpy(out, kEscapes.text[*p], kEscapes.length[*p]);
        out += kEscapes.length[*p];
        ++p;
    }
    *out++ = '"';
    buf->length = static_cast<size_t>(out - buf->data);
}

// ---------------------------------------------------------------------------
// Tables

void EncodeValue(Encoder& e, int depth);

// The array length, 0 for an empty table, or -1 for an object.
long Classify(Encoder& e, int table) {
    lua_State* L = e.L;
    double max = 0;
    long items = 0;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        // Dropping the value leaves the key on top, as lua_next needs for the next step. One key
        // that is not a whole number of at least 1 settles the table as an object.
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER) {
            double k = lua_tonumber(L, -1);
            if (k >= 1 && std::floor(k) == k) {
                if (k > max) max = k;
                items++;
                continue;
            }
        }
        lua_pop(L, 1);
        return -1;
    }
    const LuaJsonConfig* cfg = e.cfg;
    // With ratio 2 and safe limit 10, keys 1 and 11 give max 11, above both 2 * 2 and 10, so the
    // table is too sparse. Keys 1 and 10 pass because 10 is not above the limit. The product is
    // taken in double so it cannot overflow an integer.
    if (cfg->encodeSparseRatio > 0 && max > static_cast<double>(items) * cfg->encodeSparseRatio &&
        max > cfg->encodeSparseSafe) {
        if (!cfg->encodeSparseConvert) Fail(e, "Cannot serialise %s: %s", "table", "excessively sparse array");
        return -1;
    }
    // An array longer than a length can say is written as an object.
    if (max > 2147483647.0) return -1;
    // The highest key is returned, not the item count, so keys 1, 2 and 4 give length 4 and index
    // 3 is written as null.
    return static_cast<long>(max);
}

void EncodeArray(Encoder& e, int table, long length, int depth) {
    lua_State* L = e.L;
    e.buf->AppendChar('[');
    for (long i = 1; i <= length; ++i) {
        if (i > 1) e.buf->AppendChar(',');
        // A raw read bypasses metamethods and pushes nil for a hole, which EncodeValue writes as
        // null. table must be an absolute index, because pushed values shift relative ones.
        lua_rawgeti(L, table, static_cast<int>(i));
        EncodeValue(e, depth);
        lua_pop(L, 1);
    }
    e.buf->AppendChar(']');
}

void EncodeObject(Encoder& e, int table, int depth) {
    lua_State* L = e.L;
    e.buf->AppendChar('{');
    bool first = true;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (!first) e.buf->AppendChar(',');
        first = false;
        // The key is examined before any string conversion: lua_tolstring would change a number
        // key in place and confuse the following lua_next. Number keys are formatted through
        // AppendNumber and quoted, so 1.5 becomes "1.5".
        int keyType = lua_type(L, -2);
        if (keyType == LUA_TSTRING) {
            size_t len;
            const char* key = lua_tolstring(L, -2, &len);
            AppendString(e.buf, key, len);
        } else if (keyType == LUA_TNUMBER) {
            e.buf->AppendChar('"');
            AppendNumber(e, lua_tonumber(L, -2));
            e.buf->AppendChar('"');
        } else {
            FailUnsupported(e, -2, "table key must be a number or string");
        }
        e.buf->AppendChar(':');
        EncodeValue(e, depth);
        lua_pop(L, 1);
    }
    e.buf->AppendChar('}');
}

void EncodeTable(Encoder& e, int depth) {
    lua_State* L = e.L;
    // The depth limit also bounds the recursion of a table that holds
    // itself; the stack check keeps it within the virtual machine's limits
    // whatever the limit is set to.
    if (depth > e.cfg->encodeMaxDepth || !lua_checkstack(L, 3)) {
        // Fail accepts only string arguments, so the same release of an owned buffer is repeated
        // here for the numeric depth.
        if (e.ownsBuffer) LuaJsonBufferDelete(e.buf);
        e.buf = nullptr;
        luaL_error(L, "Cannot serialise, excessive nesting (%d)", depth);
    }
    int table = lua_gettop(L);
    bool emptyArrayMt = false;
    if (lua_getmetatable(L, table)) {
        // A table marked with array_mt skips Classify: its length comes from lua_objlen, other
        // keys are left out, and no sparseness test applies. An empty one gives "[]".
        if (lua_rawequal(L, -1, e.arrayMt)) {
            lua_pop(L, 1);
            EncodeArray(e, table, static_cast<long>(lua_objlen(L, table)), depth);
            return;
        }
        emptyArrayMt = lua_rawequal(L, -1, e.emptyArrayMt);
        lua_pop(L, 1);
    }
    long length = Classify(e, table);
    // An empty table has length 0, so it is written as "[]" when encodeEmptyTableAsObject is off.
    // With the option on and no marker metatable it becomes "{}".
    if (length > 0 || (length == 0 && !e.cfg->encodeEmptyTableAsObject)) {
        EncodeArray(e, table, length, depth);
    } else if (emptyArrayMt) {
        e.buf->Append("[]", 2);
    } else {
        EncodeObject(e, table, depth);
    }
}

// ---------------------------------------------------------------------------
// Values and "encode"

void EncodeValue(Encoder& e, int depth) {
    // Reads the value on top of the stack and leaves it there for the caller to pop. depth is the
    // number of tables already open around it.
    lua_State* L = e.L;
    switch (lua_type(L, -1)) {
        case LUA_TSTRING: {
            size_t len;
            const char* s = lua_tolstring(L, -1, &len);
            AppendString(e.buf, s, len);
            return;
        }
        case LUA_TNUMBER: AppendNumber(e, lua_tonumber(L, -1)); return;
        case LUA_TBOOLEAN:
            if (lua_toboolean(L, -1)) {
                e.buf->Append("true", 4);
            } else {
                e.buf->Append("false", 5);
            }
            return;
        case LUA_TNIL: e.buf->Append("null", 4); return;
        // The outermost table is entered with depth 1, so a limit of 1000 allows exactly 1000
        // nested levels.
        case LUA_TTABLE: EncodeTable(e, depth + 1); return;
        case LUA_TLIGHTUSERDATA: {
            void* p = lua_touserdata(L, -1);
            if (p == nullptr) {
                e.buf->Append("null", 4);
                return;
            }
            if (p == &gLuaJsonEmptyArray) {
                e.buf->Append("[]", 2);
                return;
            }
            // Any other pointer has no JSON form: writing nothing would leave
            // the text malformed.
            FailUnsupported(e, -1, "type not supported");
        }
        // Functions, threads and full userdata arrive here.
        default: FailUnsupported(e, -1, "type not supported");
    }
}

}  // namespace

int LuaJsonEncode(lua_State* L) {
    LuaJsonConfig* cfg = LuaJsonGetConfig(L);
    luaL_argcheck(L, lua_gettop(L) == 1, 1, "expected 1 argument");

    Encoder e;
    e.L = L;
    e.cfg = cfg;
    // Reset sets only the length to zero, so the kept buffer retains the capacity reached by
    // earlier calls and later ones allocate less.
    if (cfg->encodeKeepBuffer && cfg->encodeBuffer) {
        e.buf = cfg->encodeBuffer;
        e.buf->Reset();
        e.ownsBuffer = false;
    } else {
        e.buf = LuaJsonBufferNew(0);
        e.ownsBuffer = true;
    }
    // Both marker tables are fetched once and stay on the stack for the whole call, which lets
    // EncodeTable compare metatables without a registry lookup per table.
    lua_pushlightuserdata(L, LuaJsonArrayMtKey());
    lua_rawget(L, LUA_REGISTRYINDEX);
    e.arrayMt = lua_gettop(L);
    lua_pushlightuserdata(L, LuaJsonEmptyArrayMtKey());
    lua_rawget(L, LUA_REGISTRYINDEX);
    e.emptyArrayMt = lua_gettop(L);
    // EncodeValue works on the top of the stack, which the marker tables now occupy, so the
    // argument is pushed again.
    lua_pushvalue(L, 1);

    EncodeValue(e, 0);

    // Lua copies the bytes by explicit length, so no terminator is needed, and the buffer may be
    // deleted or reused straight afterwards.
    lua_pushlstring(L, e.buf->data, e.buf->length);
    if (e.ownsBuffer) LuaJsonBufferDelete(e.buf);
    return 1;
}
