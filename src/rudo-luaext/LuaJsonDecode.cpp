// The JSON decoder: JSON text to Lua values, with error messages that name
// the expected and the found token and the character position.
//
// Index:
//   character classes and escapes
//   tokens (strings, numbers, words)
//   values, arrays, objects
//   "decode"
#include <cstdarg>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jb-core/jb_alloc.h"
#include "rudo-luaext/LuaJsonInternal.h"

namespace {

// The values index kTokenNames, so both lists must keep the same order. They are also stored in
// the config's charClass table, where T_UNKNOWN means that the first byte alone does not decide
// the token.
enum TokenType {
    T_OBJ_BEGIN,
    T_OBJ_END,
    T_ARR_BEGIN,
    T_ARR_END,
    T_STRING,
    T_NUMBER,
    T_BOOLEAN,
    T_NULL,
    T_COLON,
    T_COMMA,
    T_END,
    T_WHITESPACE,
    T_ERROR,
    T_UNKNOWN,
};

const char* const kTokenNames[] = {"T_OBJ_BEGIN", "T_OBJ_END",    "T_ARR_BEGIN", "T_ARR_END", "T_STRING",
                                   "T_NUMBER",    "T_BOOLEAN",    "T_NULL",      "T_COLON",   "T_COMMA",
                                   "T_END",       "T_WHITESPACE", "T_ERROR",     "T_UNKNOWN"};

}  // namespace

// ---------------------------------------------------------------------------
// Character classes and escapes

void LuaJsonInitDecodeTables(LuaJsonConfig* cfg) {
    // Bytes not listed below start no token. The table is indexed by unsigned byte values, so
    // bytes from 0x80 up land here as errors too.
    for (int i = 0; i < 256; ++i) cfg->charClass[i] = T_ERROR;
    cfg->charClass['{'] = T_OBJ_BEGIN;
    cfg->charClass['}'] = T_OBJ_END;
    cfg->charClass['['] = T_ARR_BEGIN;
    cfg->charClass[']'] = T_ARR_END;
    cfg->charClass[','] = T_COMMA;
    cfg->charClass[':'] = T_COLON;
    cfg->charClass['\0'] = T_END;
    cfg->charClass[' '] = T_WHITESPACE;
    cfg->charClass['\t'] = T_WHITESPACE;
    cfg->charClass['\n'] = T_WHITESPACE;
    cfg->charClass['\r'] = T_WHITESPACE;
    // Tokens that need scanning.
    for (const char* c = "\"+-0123456789fiInNt"; *c; ++c) cfg->charClass[static_cast<unsigned char>(*c)] = T_UNKNOWN;

    // Zero stands for "no such escape", and that covers a backslash directly before the
    // terminating NUL. The entry for 'u' is a marker rather than an output byte; ReadString
    // branches on it.
    memset(cfg->escape, 0, sizeof cfg->escape);
    cfg->escape['"'] = '"';
    cfg->escape['\\'] = '\\';
    cfg->escape['/'] = '/';
    cfg->escape['b'] = '\b';
    cfg->escape['f'] = '\f';
    cfg->escape['n'] = '\n';
    cfg->escape['r'] = '\r';
    cfg->escape['t'] = '\t';
    cfg->escape['u'] = 'u';
}

namespace {

// The type tells which union member is valid: error for T_ERROR, number for T_NUMBER, boolean for
// T_BOOLEAN. The string fields stay outside the union and are set only for T_STRING.
struct Token {
    TokenType type;
    size_t index;  // offset of the token in the text
    union {
        const char* error;
        double number;
        int boolean;
    } value;
    const char* string;  // T_STRING: the bytes (in the text or the scratch buffer)
    size_t stringLength;
};

// State of one decode call. ptr is the next unread byte, data the start from which error positions
// are measured, and depth the number of arrays and objects currently open.
struct Parser {
    lua_State* L;
    LuaJsonConfig* cfg;
    const char* data;
    const char* ptr;
    LuaJsonBuffer scratch;
    int depth;
};

[[noreturn]] void Raise(Parser& p, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Raise(Parser& p, const char* format, ...) {
    // The message is built on the C stack first, because lua_error does not return here and the
    // scratch buffer has to be freed before it. Lua makes its own copy of the message, and
    // anything beyond 255 characters is cut off.
    char message[256];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    p.scratch.Free();
    lua_pushstring(p.L, message);
    lua_error(p.L);
    __builtin_unreachable();
}

[[noreturn]] void ThrowUnexpected(Parser& p, const char* expected, const Token& token) {
    // An error token carries its own description, so the text reads "found invalid token" instead
    // of naming T_ERROR. Offsets count from zero and are reported from one.
    const char* found = token.type == T_ERROR ? token.value.error : kTokenNames[token.type];
    Raise(p, "Expected %s but found %s at character %d", expected, found, static_cast<int>(token.index + 1));
}

// ---------------------------------------------------------------------------
// Tokens

void SetError(Token& t, const char* text) {
    t.type = T_ERROR;
    t.value.error = text;
}

void SetErrorHere(Parser& p, Token& t, const char* text) {
    // The index is overwritten because NextToken had set it to the opening quote, while the
    // message should point at the byte where p.ptr stands.
    SetError(t, text);
    t.index = static_cast<size_t>(p.ptr - p.data);
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 folds 'A' to 'F' onto the lower-case letters, so one range test covers both
    // cases.
    c |= 0x20;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Four hex digits after "\u"; -1 when one is not a digit.
int ReadHex4(const char* s) {
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        // Stopping at the first bad digit also keeps the read inside the text: the terminating NUL
        // is not a hex digit, so nothing after it is touched.
        int d = HexValue(static_cast<unsigned char>(s[i]));
        if (d < 0) return -1;
        v = (v << 4) | d;
    }
    return v;
}

// Writes one to four bytes without a terminator and returns the count. For example 0x20ac becomes
// e2 82 ac: the top four bits go into the first byte, and six bits into each of the next two.
int EncodeUtf8(char* out, unsigned cp) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xc0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3f));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xe0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out[2] = static_cast<char>(0x80 | (cp & 0x3f));
        return 3;
    }
    out[0] = static_cast<char>(0xf0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out[3] = static_cast<char>(0x80 | (cp & 0x3f));
    return 4;
}

// p.ptr is at the "u" of a \u escape; writes the code point and moves past it.
bool ReadUnicodeEscape(Parser& p) {
    int cp = ReadHex4(p.ptr + 1);
    if (cp < 0) return false;
    const char* next = p.ptr + 5;
    // A low surrogate may only appear as the second half of a pair, so one standing alone is
    // refused.
    if (cp >= 0xdc00 && cp <= 0xdfff) return false;
    if (cp >= 0xd800 && cp <= 0xdbff) {
        if (next[0] != '\\' || next[1] != 'u') return false;
        int low = ReadHex4(next + 2);
        // ReadHex4's -1 for a bad digit is below 0xdc00, so this range test rejects it as well.
        if (low < 0xdc00 || low > 0xdfff) return false;
        cp = 0x10000 + (((cp & 0x3ff) << 10) | (low & 0x3ff));
        next += 6;
    }
    // No Reserve is needed: six bytes of escape give at most three bytes of UTF-8 and a pair of
    // twelve gives four, so the output stays within the room LuaJsonDecode sized from the text.
    p.scratch.length += EncodeUtf8(p.scratch.data + p.scratch.length, static_cast<unsigned>(cp));
    p.ptr = next;
    return true;
}

void ReadString(Parser& p, Token& t) {
    const char* start = ++p.ptr;  // after the opening quote
    // Most strings hold no escapes: hand them over straight from the text.
    const char* s = start;
    while (*s != '"' && *s != '\\' && *s != '\0') ++s;
    // The token points into the Lua string being decoded, so nothing is copied until the caller
    // pushes the value.
    if (*s == '"') {
        t.type = T_STRING;
        t.string = start;
        t.stringLength = static_cast<size_t>(s - start);
        p.ptr = s + 1;
        return;
    }
    // The scratch buffer is shared by every escaped string, so the previous token's bytes are lost
    // here. The plain prefix already scanned is copied over, and the loop continues from the byte
    // that stopped the scan.
    p.scratch.Reset();
    p.scratch.AppendUnsafe(start, static_cast<size_t>(s - start));
    p.ptr = s;
    // An error inside a string is reported where it was found: the NUL
    // byte, or the backslash of the bad escape.
    for (;;) {
        char c = *p.ptr;
        if (c == '"') break;
        if (c == '\0') return SetErrorHere(p, t, "unexpected end of string");
        if (c != '\\') {
            p.scratch.AppendCharUnsafe(c);
            ++p.ptr;
            continue;
        }
        unsigned char escaped = p.cfg->escape[static_cast<unsigned char>(p.ptr[1])];
        if (escaped == 0) return SetErrorHere(p, t, "invalid escape code");
        if (escaped == 'u') {
            // ReadUnicodeEscape expects p.ptr at the "u", so the backslash is remembered to
            // restore the error position if it fails.
            const char* backslash = p.ptr;
            ++p.ptr;
            if (!ReadUnicodeEscape(p)) {
                p.ptr = backslash;
                return SetErrorHere(p, t, "invalid unicode escape code");
            }
            continue;
        }
        p.scratch.AppendCharUnsafe(static_cast<char>(escaped));
        p.ptr += 2;
    }
    p.ptr++;  // the closing quote
    t.type = T_STRING;
    t.string = p.scratch.data;
    t.stringLength = p.scratch.length;
}

// A number the strict grammar refuses but the C library would read.
bool IsInvalidNumber(const char* s) {
    // Leading zeros, hex, a plus sign, infinities and NaN fall in this group. "012" and "0x1F" are
    // matched by the character after the zero, while "0", "0.5" and "0e1" pass as ordinary
    // numbers.
    if (*s == '+') return true;
    if (*s == '-') s++;
    if (*s == '0') {
        char c = s[1];
        if (c == 'x' || c == 'X' || (c >= '0' && c <= '9')) return true;
        return false;
    }
    if (*s >= '0' && *s <= '9') return false;
    return strncasecmp(s, "inf", 3) == 0 || strncasecmp(s, "nan", 3) == 0;
}

bool IsLocaleNumberChar(char c) {
    if (c >= '0' && c <= '9') return true;
    if (c == '+' || c == '-' || c == '.') return true;
    // The letters cover hex digits, exponents and the words nan and infinity; 'y' is the last one
    // needed.
    char l = static_cast<char>(c | 0x20);
    return l >= 'a' && l <= 'y';
}

// strtod as it reads in the C locale: when the locale's decimal point is not
// a full stop, the number run is copied with its full stop replaced.
double Strtod(Parser& p, const char* s, const char** end) {
    if (p.cfg->decimalPoint == '.') {
        char* e;
        double v = strtod(s, &e);
        *end = e;
        return v;
    }
    // The run ends at a comma, so a separator is not taken for the decimal point. In a locale that
    // uses a comma, plain strtod would read the start of "0,5" as one half; here the copy holds
    // just "0".
    size_t len = 0;
    while (IsLocaleNumberChar(s[len])) ++len;
    char local[32];
    char* copy = local;
    if (len >= sizeof local) {
        copy = static_cast<char*>(malloc(len + 1));
        if (!copy) {
            fprintf(stderr, "Out of memory");
            abort();
        }
    }
    memcpy(copy, s, len);
    copy[len] = 0;
    char* dot = strchr(copy, '.');
    // One byte replaces one byte, so offsets in the copy match offsets in the text, and the end
    // pointer can be carried back below.
    if (dot) *dot = p.cfg->decimalPoint;
    char* e;
    double v = strtod(copy, &e);
    *end = s + (e - copy);
    if (copy != local) free(copy);
    return v;
}

void ReadNumber(Parser& p, Token& t) {
    const char* s = p.ptr;
    // Plain integers (the common case) without the C library; the result is
    // the one strtod gives, since every such value below 2^53 is exact.
    const char* d = s + (*s == '-');
    // A leading zero is left to Strtod, which keeps the sign of "-0" and handles forms such as
    // "0x10".
    if (*d >= '1' && *d <= '9') {
        const char* q = d;
        uint64_t v = 0;
        while (*q >= '0' && *q <= '9' && q - d < 15) v = v * 10 + static_cast<unsigned>(*q++ - '0');
        // At most fifteen digits are taken, so v stays under 10^15. If the next character is a
        // sixteenth digit, a fraction, an exponent or an x, the fast result is dropped and the
        // whole number is read again from its start.
        char c = *q;
        if (!(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E' && c != 'x' && c != 'X') {
            t.type = T_NUMBER;
            t.value.number = *s == '-' ? -static_cast<double>(v) : static_cast<double>(v);
            p.ptr = q;
            return;
        }
    }
    const char* end;
    double v = Strtod(p, s, &end);
    // Nothing was consumed, as with a lone "-". The token's index still holds the start of the
    // number, set by NextToken.
    if (end == s) return SetError(t, "invalid number");
    t.type = T_NUMBER;
    t.value.number = v;
    p.ptr = end;
}

void NextToken(Parser& p, Token& t) {
    const unsigned char* classes = p.cfg->charClass;
    int type;
    for (;;) {
        type = classes[static_cast<unsigned char>(*p.ptr)];
        if (type != T_WHITESPACE) break;
        p.ptr++;
    }
    t.index = static_cast<size_t>(p.ptr - p.data);
    if (type == T_ERROR) return SetError(t, "invalid token");
    if (type != T_UNKNOWN) {
        t.type = static_cast<TokenType>(type);
        // The pointer stays on the terminating NUL, so asking for another token gives T_END again
        // instead of running past the text.
        if (type != T_END) p.ptr++;
        return;
    }
    char c = *p.ptr;
    if (c == '"') return ReadString(p, t);
    if (c == '-' || (c >= '0' && c <= '9')) {
        // The strict check has to come first, because strtod would accept hex and "-inf" without
        // complaint.
        if (!p.cfg->decodeInvalidNumbers && IsInvalidNumber(p.ptr)) return SetError(t, "invalid number");
        return ReadNumber(p, t);
    }
    if (strncmp(p.ptr, "true", 4) == 0) {
        t.type = T_BOOLEAN;
        t.value.boolean = 1;
        p.ptr += 4;
        return;
    }
    if (strncmp(p.ptr, "false", 5) == 0) {
        t.type = T_BOOLEAN;
        t.value.boolean = 0;
        p.ptr += 5;
        return;
    }
    if (strncmp(p.ptr, "null", 4) == 0) {
        t.type = T_NULL;
        p.ptr += 4;
        return;
    }
    // Reached by words such as NaN and Infinity and by a leading "+". It comes after the literals,
    // so "null" is settled before anything starting with "n" is tried as a number.
    if (p.cfg->decodeInvalidNumbers && IsInvalidNumber(p.ptr)) return ReadNumber(p, t);
    SetError(t, "invalid token");
}

// ---------------------------------------------------------------------------
// Values, arrays, objects

void ParseValue(Parser& p, Token& t);

void Descend(Parser& p, int slots) {
    // Called once on entry to each array or object, and the callers lower depth again on their
    // normal returns. slots is the Lua stack room for that level: two for an array (table and
    // value), three for an object (table, key and value). The opening bracket is already consumed,
    // so ptr - data is its position counted from one.
    p.depth++;
    if (p.depth <= p.cfg->decodeMaxDepth && lua_checkstack(p.L, slots)) return;
    Raise(p, "Found too many nested data structures (%d) at character %d", p.depth, static_cast<int>(p.ptr - p.data));
}

void PushNull(Parser& p) {
    if (p.cfg->decodeIgnoreNull) {
        lua_pushnil(p.L);
    } else {
        lua_pushlightuserdata(p.L, nullptr);
    }
}

void ParseArray(Parser& p, Token& t) {
    lua_State* L = p.L;
    Descend(p, 2);
    lua_newtable(L);
    if (p.cfg->decodeArrayWithArrayMt) {
        lua_pushlightuserdata(L, LuaJsonArrayMtKey());
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_setmetatable(L, -2);
    }
    NextToken(p, t);
    if (t.type == T_ARR_END) {
        p.depth--;
        return;
    }
    for (int i = 1;; ++i) {
        ParseValue(p, t);
        // The index advances for each element even when the value is nil. With decodeIgnoreNull
        // on, [1,null,3] therefore stores 1 and 3 at indexes 1 and 3 and leaves a hole at 2.
        lua_rawseti(L, -2, i);
        NextToken(p, t);
        if (t.type == T_ARR_END) break;
        if (t.type != T_COMMA) ThrowUnexpected(p, "comma or array end", t);
        // After a comma a value must follow: in "[1,]" the closing bracket reaches ParseValue,
        // which raises "Expected value but found T_ARR_END at character 4".
        NextToken(p, t);
    }
    p.depth--;
}

void ParseObject(Parser& p, Token& t) {
    lua_State* L = p.L;
    Descend(p, 3);
    lua_newtable(L);
    NextToken(p, t);
    if (t.type == T_OBJ_END) {
        p.depth--;
        return;
    }
    for (;;) {
        if (t.type != T_STRING) ThrowUnexpected(p, "object key string", t);
        // The key must be pushed before the next token is read, because its bytes may sit in the
        // scratch buffer, which an escaped string value would overwrite.
        lua_pushlstring(L, t.string, t.stringLength);
        NextToken(p, t);
        if (t.type != T_COLON) ThrowUnexpected(p, "colon", t);
        NextToken(p, t);
        ParseValue(p, t);
        // Consumes key and value. A repeated key overwrites the earlier one, and a nil value under
        // decodeIgnoreNull leaves the key absent.
        lua_rawset(L, -3);
        NextToken(p, t);
        if (t.type == T_OBJ_END) break;
        if (t.type != T_COMMA) ThrowUnexpected(p, "comma or object end", t);
        NextToken(p, t);
    }
    p.depth--;
}

// Pushes the value that begins with token t.
void ParseValue(Parser& p, Token& t) {
    switch (t.type) {
        case T_STRING: lua_pushlstring(p.L, t.string, t.stringLength); return;
        case T_NUMBER: lua_pushnumber(p.L, t.value.number); return;
        case T_BOOLEAN: lua_pushboolean(p.L, t.value.boolean); return;
        case T_OBJ_BEGIN: ParseObject(p, t); return;
        case T_ARR_BEGIN: ParseArray(p, t); return;
        case T_NULL: PushNull(p); return;
        // Closing brackets, commas, colons, the end of the text and error tokens all end up here.
        // Empty input gives "Expected value but found T_END at character 1".
        default: ThrowUnexpected(p, "value", t);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// "decode"

int LuaJsonDecode(lua_State* L) {
    LuaJsonConfig* cfg = LuaJsonGetConfig(L);
    // The checks that raise through Lua directly come before the scratch buffer exists, so there
    // is nothing to free on those paths. Later syntax and depth errors go through Raise, which
    // frees it.
    luaL_argcheck(L, lua_gettop(L) == 1, 1, "expected 1 argument");
    size_t len;
    const char* text = luaL_checklstring(L, 1, &len);

    // Text in a wider encoding has a zero in one of its first two bytes.
    if (len >= 2 && (text[0] == 0 || text[1] == 0)) luaL_error(L, "JSON parser does not support UTF-16 or UTF-32");

    Parser p;
    p.L = L;
    p.cfg = cfg;
    p.data = text;
    p.ptr = text;
    p.depth = 0;
    // An unescaped string is never longer than its text.
    p.scratch.Init(len + 1);

    Token t;
    NextToken(p, t);
    ParseValue(p, t);
    // One value must make up the whole text, so "1 2" fails here with "Expected the end but found
    // T_NUMBER at character 3".
    NextToken(p, t);
    if (t.type != T_END) ThrowUnexpected(p, "the end", t);
    p.scratch.Free();
    return 1;
}
