// The "cmsgpack" module: Lua values to MessagePack and back, light userdata
// as extension type 1, appending to "lua_buffer" byte buffers, and walks over
// packed values that skip them or find the next one of a kind.
//
// Index:
//   encode buffer and big-endian writers
//   encoding values
//   decode cursor and decoding values
//   skipping and finding
//   "lua_buffer" appends
//   the script functions and the opener
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <lua.hpp>

#include "jb-core/jb_alloc.h"
#include "rudo-luaext/LuaExtModules.h"

namespace {

// ---------------------------------------------------------------------------
// Encode buffer and big-endian writers

struct PackBuffer {
    lua_State* L;
    lua_Alloc alloc;
    void* ud;
    unsigned char* data = nullptr;
    size_t used = 0;
    size_t free = 0;

    explicit PackBuffer(lua_State* state) : L(state) { alloc = lua_getallocf(L, &ud); }
    ~PackBuffer() { Release(); }
    void Release() {
        if (data) alloc(ud, data, used + free, 0);
        data = nullptr;
        used = free = 0;
    }
    void Reserve(size_t n) {
        if (__builtin_expect(free >= n, 1)) return;
        Grow(n);
    }
    void Grow(size_t n) {
        size_t newSize = (used + n) * 2;
        void* grown = alloc(ud, data, used + free, newSize);
        if (!grown) {
            Release();
            luaL_error(L, "not enough memory");
        }
        data = static_cast<unsigned char*>(grown);
        free = newSize - used;
    }
    void Put(const void* bytes, size_t n) {
        Reserve(n);
        memcpy(data + used, bytes, n);
        used += n;
        free -= n;
    }
    void PutByte(unsigned char b) {
        Reserve(1);
        data[used++] = b;
        free--;
    }
};

// The type byte and v's low `bytes` bytes, most significant first.
inline void PutBig(PackBuffer& b, unsigned char type, uint64_t v, int bytes) {
    b.Reserve(9);
    unsigned char* out = b.data + b.used;
    out[0] = type;
    switch (bytes) {
        case 1: out[1] = static_cast<unsigned char>(v); break;
        case 2: {
            uint16_t be = __builtin_bswap16(static_cast<uint16_t>(v));
            memcpy(out + 1, &be, 2);
            break;
        }
        case 4: {
            uint32_t be = __builtin_bswap32(static_cast<uint32_t>(v));
            memcpy(out + 1, &be, 4);
            break;
        }
        default: {
            uint64_t be = __builtin_bswap64(v);
            memcpy(out + 1, &be, 8);
            break;
        }
    }
    b.used += static_cast<size_t>(bytes) + 1;
    b.free -= static_cast<size_t>(bytes) + 1;
}

// ---------------------------------------------------------------------------
// Encoding values

constexpr int kMaxPackNesting = 16;

void EncodeValue(PackBuffer& b, int index, int level);

void EncodeInteger(PackBuffer& b, int64_t v) {
    if (v >= 0) {
        uint64_t u = static_cast<uint64_t>(v);
        if (u <= 127) {
            b.PutByte(static_cast<unsigned char>(u));
        } else if (u <= 0xff) {
            PutBig(b, 0xcc, u, 1);
        } else if (u <= 0xffff) {
            PutBig(b, 0xcd, u, 2);
        } else if (u <= 0xffffffffu) {
            PutBig(b, 0xce, u, 4);
        } else {
            PutBig(b, 0xcf, u, 8);
        }
    } else if (v >= -32) {
        b.PutByte(static_cast<unsigned char>(v));
    } else if (v >= -128) {
        PutBig(b, 0xd0, static_cast<uint64_t>(v), 1);
    } else if (v >= -32768) {
        PutBig(b, 0xd1, static_cast<uint64_t>(v), 2);
    } else if (v >= -2147483648LL) {
        PutBig(b, 0xd2, static_cast<uint64_t>(v), 4);
    } else {
        PutBig(b, 0xd3, static_cast<uint64_t>(v), 8);
    }
}

void EncodeNumber(PackBuffer& b, double v) {
    // Whole numbers in the signed 64-bit range take the smallest integer form
    // (the range test also keeps out the infinities and NaN).
    if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) {
        int64_t i = static_cast<int64_t>(v);
        if (static_cast<double>(i) == v) return EncodeInteger(b, i);
    }
    float f = static_cast<float>(v);
    if (!std::isnan(v) && static_cast<double>(f) == v) {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        PutBig(b, 0xca, bits, 4);
    } else {
        uint64_t bits;
        memcpy(&bits, &v, 8);
        PutBig(b, 0xcb, bits, 8);
    }
}

void EncodeString(PackBuffer& b, const char* s, size_t len) {
    if (len < 32) {
        b.PutByte(static_cast<unsigned char>(0xa0 | len));
    } else if (len < 256) {
        PutBig(b, 0xd9, len, 1);
    } else if (len <= 0xffff) {
        PutBig(b, 0xda, len, 2);
    } else {
        PutBig(b, 0xdb, len, 4);
    }
    b.Put(s, len);
}

void EncodeLightUserdata(PackBuffer& b, const void* p) {
    uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    unsigned char out[10];
    int bytes = v < 256 ? 1 : v <= 0xffff ? 2 : v <= 0xffffffffu ? 4 : 8;
    out[0] = bytes == 1 ? 0xd4 : bytes == 2 ? 0xd5 : bytes == 4 ? 0xd6 : 0xd7;
    out[1] = 1;
    for (int i = 0; i < bytes; ++i) out[2 + i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
    b.Put(out, static_cast<size_t>(bytes) + 2);
}

// The array length when every key is 1..n, else -1.
long ArrayLength(lua_State* L, int table) {
    long count = 0;
    double max = 0;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) != LUA_TNUMBER) {
            lua_pop(L, 1);
            return -1;
        }
        double k = lua_tonumber(L, -1);
        if (!(k > 0 && k <= 2147483647.0 && k == static_cast<double>(static_cast<int32_t>(k)))) {
            lua_pop(L, 1);
            return -1;
        }
        count++;
        if (k > max) max = k;
    }
    return max == static_cast<double>(count) ? count : -1;
}

void PutArrayHeader(PackBuffer& b, size_t n) {
    if (n <= 15) {
        b.PutByte(static_cast<unsigned char>(0x90 | n));
    } else if (n <= 0xffff) {
        PutBig(b, 0xdc, n, 2);
    } else {
        PutBig(b, 0xdd, n, 4);
    }
}

void PutMapHeader(PackBuffer& b, size_t n) {
    if (n <= 15) {
        b.PutByte(static_cast<unsigned char>(0x80 | n));
    } else if (n <= 0xffff) {
        PutBig(b, 0xde, n, 2);
    } else {
        PutBig(b, 0xdf, n, 4);
    }
}

// The plain way: one walk to tell an array from a map (and count a map's
// pairs), a second to write the elements.
void EncodeTableInTwoWalks(PackBuffer& b, int table, int level) {
    lua_State* L = b.L;
    long n = ArrayLength(L, table);
    if (n >= 0) {
        PutArrayHeader(b, static_cast<size_t>(n));
        bool raw = !lua_getmetatable(L, table);
        if (!raw) lua_pop(L, 1);
        for (long i = 1; i <= n; ++i) {
            if (raw) {
                lua_rawgeti(L, table, static_cast<int>(i));
            } else {
                lua_pushinteger(L, i);
                lua_gettable(L, table);
            }
            EncodeValue(b, lua_gettop(L), level + 1);
            lua_pop(L, 1);
        }
        return;
    }
    size_t pairs = 0;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        lua_pop(L, 1);
        pairs++;
    }
    PutMapHeader(b, pairs);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        int top = lua_gettop(L);
        EncodeValue(b, top - 1, level + 1);
        EncodeValue(b, top, level + 1);
        lua_pop(L, 1);
    }
}

// Most tables are written in one walk: the elements are written as they
// come, with room left for the largest header, which is then written in
// place. A table that turns out otherwise (an array whose keys do not come
// in order, a metatable that may change reads) is rewritten the plain way;
// the bytes are the same either way.
void EncodeTable(PackBuffer& b, int table, int level) {
    lua_State* L = b.L;
    if (!lua_checkstack(L, 3)) luaL_error(L, "stack overflow (in function mp_encode_lua_table)");
    if (lua_getmetatable(L, table)) {
        lua_pop(L, 1);
        return EncodeTableInTwoWalks(b, table, level);
    }
    size_t start = b.used;
    b.Reserve(5);
    b.used += 5;
    b.free -= 5;
    bool array = true;    // every key so far is a whole number 1 .. 2^31 - 1
    bool ordered = true;  // and they came as 1, 2, 3, ...
    double max = 0;
    size_t count = 0;
    const int top = lua_gettop(L) + 2;  // key and value during the walk
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (array) {
            bool whole = false;
            if (lua_type(L, top - 1) == LUA_TNUMBER) {
                double k = lua_tonumber(L, top - 1);
                whole = k > 0 && k <= 2147483647.0 && k == static_cast<double>(static_cast<int32_t>(k));
                if (whole) {
                    if (k != static_cast<double>(count + 1)) ordered = false;
                    if (k > max) max = k;
                }
            }
            if (!whole) {
                array = false;
                if (count > 0) {
                    // Elements were written as array elements: start over as a map.
                    lua_pop(L, 2);
                    b.free += b.used - start;
                    b.used = start;
                    return EncodeTableInTwoWalks(b, table, level);
                }
            }
        }
        count++;
        if (array && ordered) {
            EncodeValue(b, top, level + 1);
        } else if (array) {
            // Out of order: an array or a map, known only at the end.
            lua_pop(L, 2);
            b.free += b.used - start;
            b.used = start;
            return EncodeTableInTwoWalks(b, table, level);
        } else {
            EncodeValue(b, top - 1, level + 1);
            EncodeValue(b, top, level + 1);
        }
        lua_pop(L, 1);
    }
    // An empty table is an array; keys 1..n in order always are.
    size_t bodyStart = start + 5;
    size_t body = b.used - bodyStart;
    b.used = start;
    b.free += 5 + body;
    if (array) {
        PutArrayHeader(b, count);
    } else {
        PutMapHeader(b, count);
    }
    size_t headerEnd = b.used;
    memmove(b.data + headerEnd, b.data + bodyStart, body);
    b.used = headerEnd + body;
    b.free -= body;
}

void EncodeValue(PackBuffer& b, int index, int level) {
    lua_State* L = b.L;
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN: b.PutByte(lua_toboolean(L, index) ? 0xc3 : 0xc2); return;
        case LUA_TNUMBER: EncodeNumber(b, lua_tonumber(L, index)); return;
        case LUA_TSTRING: {
            size_t len;
            const char* s = lua_tolstring(L, index, &len);
            EncodeString(b, s, len);
            return;
        }
        case LUA_TLIGHTUSERDATA: EncodeLightUserdata(b, lua_touserdata(L, index)); return;
        case LUA_TTABLE:
            // Deeper tables are cut off, which also ends a table that holds itself.
            if (level >= kMaxPackNesting) {
                b.PutByte(0xc0);
            } else {
                EncodeTable(b, index, level);
            }
            return;
        default: b.PutByte(0xc0); return;
    }
}

// ---------------------------------------------------------------------------
// Decode cursor and decoding values

enum DecodeError { kDecodeOk = 0, kMissingBytes = 1, kBadFormat = 2, kFound = 3, kDecodeTooDeep = 4 };

// What the walks look for.
enum Kind { kKindNone, kKindNil, kKindBoolean, kKindLightUserdata, kKindNumber, kKindString, kKindTable };

struct Cursor {
    const unsigned char* p;
    size_t left;
    int err = kDecodeOk;
    int depth = 0;  // tables entered by a walk
    // Table slots a decode may still pre-size, one per input byte for the
    // whole decode. Each level's count is checked against the bytes left,
    // but nested levels reuse the same bytes: sizing every table to its
    // count would let a small message ask for gigabytes. Past the budget
    // tables grow as their elements arrive, which the input bounds.
    size_t presize = 0;

    int Presize(size_t wanted) {
        size_t granted = wanted < presize ? wanted : presize;
        if (granted > 0x7fffffff) granted = 0x7fffffff;
        presize -= granted;
        return static_cast<int>(granted);
    }

    bool Need(size_t n) {
        if (left < n) {
            err = kMissingBytes;
            return false;
        }
        return true;
    }
    uint64_t Big(size_t n) {  // after Need(n)
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
        p += n;
        left -= n;
        return v;
    }
};

void DecodeValue(lua_State* L, Cursor& c);

void DecodeArray(lua_State* L, Cursor& c, size_t n) {
    // Each element takes at least one byte: a count beyond the input cannot be met.
    if (n > c.left) {
        c.err = kMissingBytes;
        return;
    }
    lua_createtable(L, c.Presize(n), 0);
    for (size_t i = 1; i <= n; ++i) {
        luaL_checkstack(L, 1, "in function mp_decode_to_lua_array");
        DecodeValue(L, c);
        if (c.err) return;
        lua_rawseti(L, -2, static_cast<int>(i));
    }
}

void DecodeMap(lua_State* L, Cursor& c, size_t n) {
    if (n > c.left / 2) {
        c.err = kMissingBytes;
        return;
    }
    // A pair takes at least two bytes: it spends two of the budget.
    lua_createtable(L, 0, c.Presize(2 * n) / 2);
    for (size_t i = 0; i < n; ++i) {
        luaL_checkstack(L, 2, "in function mp_decode_to_lua_hash");
        DecodeValue(L, c);
        if (c.err) return;
        DecodeValue(L, c);
        if (c.err) return;
        lua_rawset(L, -3);
    }
}

void DecodeString(lua_State* L, Cursor& c, size_t n) {
    if (!c.Need(n)) return;
    lua_pushlstring(L, reinterpret_cast<const char*>(c.p), n);
    c.p += n;
    c.left -= n;
}

void DecodeFixExt(lua_State* L, Cursor& c, size_t n) {
    if (!c.Need(n + 1)) return;
    unsigned char type = c.p[0];
    c.p++;
    c.left--;
    uint64_t v = c.Big(n);
    if (type == 1) {
        lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(v)));
    } else {
        // An extension this module does not know is one value all the same,
        // so that the values around it keep their places.
        lua_pushnil(L);
    }
}

double AsFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

double AsDouble(uint64_t bits) {
    double d;
    memcpy(&d, &bits, 8);
    return d;
}

void DecodeValue(lua_State* L, Cursor& c) {
    if (!c.Need(1)) return;
    unsigned char t = *c.p++;
    c.left--;
    if (t <= 0x7f) return lua_pushnumber(L, t);
    if (t >= 0xe0) return lua_pushnumber(L, static_cast<int8_t>(t));
    if ((t & 0xe0) == 0xa0) return DecodeString(L, c, t & 0x1f);
    if ((t & 0xf0) == 0x90) return DecodeArray(L, c, t & 0x0f);
    if ((t & 0xf0) == 0x80) return DecodeMap(L, c, t & 0x0f);
    switch (t) {
        case 0xc0: lua_pushnil(L); return;
        case 0xc2: lua_pushboolean(L, 0); return;
        case 0xc3: lua_pushboolean(L, 1); return;
        case 0xcc:
            if (c.Need(1)) lua_pushnumber(L, static_cast<double>(c.Big(1)));
            return;
        case 0xcd:
            if (c.Need(2)) lua_pushnumber(L, static_cast<double>(c.Big(2)));
            return;
        case 0xce:
            if (c.Need(4)) lua_pushnumber(L, static_cast<double>(c.Big(4)));
            return;
        case 0xcf:
            if (c.Need(8)) lua_pushnumber(L, static_cast<double>(c.Big(8)));
            return;
        case 0xd0:
            if (c.Need(1)) lua_pushnumber(L, static_cast<int8_t>(c.Big(1)));
            return;
        case 0xd1:
            if (c.Need(2)) lua_pushnumber(L, static_cast<int16_t>(c.Big(2)));
            return;
        case 0xd2:
            if (c.Need(4)) lua_pushnumber(L, static_cast<int32_t>(c.Big(4)));
            return;
        case 0xd3:
            if (c.Need(8)) lua_pushnumber(L, static_cast<double>(static_cast<int64_t>(c.Big(8))));
            return;
        case 0xca:
            if (c.Need(4)) lua_pushnumber(L, AsFloat(static_cast<uint32_t>(c.Big(4))));
            return;
        case 0xcb:
            if (c.Need(8)) lua_pushnumber(L, AsDouble(c.Big(8)));
            return;
        case 0xd9:
            if (c.Need(1)) DecodeString(L, c, c.Big(1));
            return;
        case 0xda:
            if (c.Need(2)) DecodeString(L, c, c.Big(2));
            return;
        case 0xdb:
            if (c.Need(4)) DecodeString(L, c, c.Big(4));
            return;
        case 0xdc:
            if (c.Need(2)) DecodeArray(L, c, c.Big(2));
            return;
        case 0xdd:
            if (c.Need(4)) DecodeArray(L, c, c.Big(4));
            return;
        case 0xde:
            if (c.Need(2)) DecodeMap(L, c, c.Big(2));
            return;
        case 0xdf:
            if (c.Need(4)) DecodeMap(L, c, c.Big(4));
            return;
        case 0xd4: DecodeFixExt(L, c, 1); return;
        case 0xd5: DecodeFixExt(L, c, 2); return;
        case 0xd6: DecodeFixExt(L, c, 4); return;
        case 0xd7: DecodeFixExt(L, c, 8); return;
        default: c.err = kBadFormat; return;  // 0xc1, bin, ext 8/16/32, fixext 16
    }
}

// ---------------------------------------------------------------------------
// Skipping and finding

void Advance(Cursor& c, size_t n) {
    if (!c.Need(n)) return;
    c.p += n;
    c.left -= n;
}

void SkipValue(Cursor& c);

// Walks keep no Lua values, so they bound their own nesting: as deep as a
// decode could go, and no deeper than the C stack allows.
constexpr int kMaxWalkDepth = LUAI_MAXCSTACK;

void SkipMany(Cursor& c, uint64_t n) {
    if (++c.depth > kMaxWalkDepth) {
        c.err = kDecodeTooDeep;
        return;
    }
    for (uint64_t i = 0; i < n && !c.err; ++i) {
        if (c.left == 0) {
            c.err = kMissingBytes;
            return;
        }
        SkipValue(c);
    }
    c.depth--;
}

// The kind of the value at the cursor; kKindNone for a byte no value starts with.
Kind KindOf(unsigned char t) {
    if (t <= 0x7f || t >= 0xe0) return kKindNumber;
    if ((t & 0xe0) == 0xa0) return kKindString;
    if ((t & 0xf0) == 0x90 || (t & 0xf0) == 0x80) return kKindTable;
    switch (t) {
        case 0xc0: return kKindNil;
        case 0xc2:
        case 0xc3: return kKindBoolean;
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7: return kKindLightUserdata;
        case 0xca:
        case 0xcb:
        case 0xcc:
        case 0xcd:
        case 0xce:
        case 0xcf:
        case 0xd0:
        case 0xd1:
        case 0xd2:
        case 0xd3: return kKindNumber;
        case 0xd9:
        case 0xda:
        case 0xdb: return kKindString;
        case 0xdc:
        case 0xdd:
        case 0xde:
        case 0xdf: return kKindTable;
        default: return kKindNone;
    }
}

void SkipValue(Cursor& c) {
    if (!c.Need(1)) return;
    unsigned char t = *c.p++;
    c.left--;
    if (t <= 0x7f || t >= 0xe0) return;
    if ((t & 0xe0) == 0xa0) return Advance(c, t & 0x1f);
    if ((t & 0xf0) == 0x90) return SkipMany(c, t & 0x0f);
    if ((t & 0xf0) == 0x80) return SkipMany(c, static_cast<uint64_t>(t & 0x0f) * 2);
    switch (t) {
        case 0xc0:
        case 0xc2:
        case 0xc3: return;
        case 0xcc:
        case 0xd0: return Advance(c, 1);
        case 0xcd:
        case 0xd1: return Advance(c, 2);
        case 0xce:
        case 0xd2:
        case 0xca: return Advance(c, 4);
        case 0xcf:
        case 0xd3:
        case 0xcb: return Advance(c, 8);
        case 0xd9:
            if (c.Need(1)) Advance(c, c.Big(1));
            return;
        case 0xda:
            if (c.Need(2)) Advance(c, c.Big(2));
            return;
        case 0xdb:
            if (c.Need(4)) Advance(c, c.Big(4));
            return;
        case 0xdc:
            if (c.Need(2)) SkipMany(c, c.Big(2));
            return;
        case 0xdd:
            if (c.Need(4)) SkipMany(c, c.Big(4));
            return;
        case 0xde:
            if (c.Need(2)) SkipMany(c, c.Big(2) * 2);
            return;
        case 0xdf:
            if (c.Need(4)) SkipMany(c, c.Big(4) * 2);
            return;
        case 0xd4: return Advance(c, 2);
        case 0xd5: return Advance(c, 3);
        case 0xd6: return Advance(c, 5);
        case 0xd7: return Advance(c, 9);
        default: c.err = kBadFormat; return;
    }
}

// ---------------------------------------------------------------------------
// "lua_buffer" appends

// The byte buffer record of "lua_buffer" userdata, as laid out by its owner.
struct LuaByteBuffer {
    int64_t reserved[2];
    int64_t blockSize;
    int64_t blockLimit;
    int64_t blocks;
    int64_t length;
    int64_t capacity;
    unsigned char* data;
};

bool BufferWrite(LuaByteBuffer* buf, int64_t pos, const unsigned char* bytes, int64_t len) {
    if (pos > buf->length || pos < 0 || len < 0) {
        errno = EINVAL;
        return false;
    }
    if (buf->capacity - pos < len + 1) {
        if (buf->blockSize <= 0) {
            errno = EINVAL;
            return false;
        }
        int64_t extra = pos + len + 1 - buf->capacity;
        int64_t blocks =
            extra < buf->blockSize ? buf->blocks + 1 : buf->blocks + (extra + buf->blockSize - 1) / buf->blockSize;
        if (blocks > buf->blockLimit) {
            errno = ENOMEM;
            return false;
        }
        void* grown = jb_realloc(buf->data, static_cast<size_t>(blocks * buf->blockSize));
        if (!grown) {
            errno = ENOMEM;
            return false;
        }
        buf->data = static_cast<unsigned char*>(grown);
        buf->blocks = blocks;
        buf->capacity = blocks * buf->blockSize;
    }
    if (len > 0) memcpy(buf->data + pos, bytes, static_cast<size_t>(len));
    buf->length = pos + len;
    buf->data[buf->length] = 0;
    return true;
}

// ---------------------------------------------------------------------------
// The script functions and the opener

int Pack(lua_State* L) {
    int n = lua_gettop(L);
    if (n == 0) return luaL_argerror(L, 0, "MessagePack pack needs input.");
    if (!lua_checkstack(L, n)) return luaL_argerror(L, 0, "Too many arguments for MessagePack pack.");
    PackBuffer b(L);
    for (int i = 1; i <= n; ++i) EncodeValue(b, i, 0);
    lua_pushlstring(L, reinterpret_cast<const char*>(b.data), b.used);
    return 1;
}

int PackToBuf(lua_State* L) {
    LuaByteBuffer* buf = static_cast<LuaByteBuffer*>(luaL_checkudata(L, 1, "lua_buffer"));
    if (!buf->data) return luaL_error(L, "attempted to access already freed memory");
    int n = lua_gettop(L);
    if (!lua_checkstack(L, n)) return luaL_argerror(L, 0, "Too many arguments for MessagePack pack.");
    int64_t written = 0;
    PackBuffer b(L);
    for (int i = 2; i <= n; ++i) {
        b.free += b.used;  // reuse the same block for each value
        b.used = 0;
        EncodeValue(b, i, 0);
        if (!BufferWrite(buf, buf->length, b.data, static_cast<int64_t>(b.used))) {
            int e = errno;
            b.Release();
            return luaL_error(L, "%s", strerror(e));
        }
        written += static_cast<int64_t>(b.used);
    }
    lua_pushinteger(L, static_cast<lua_Integer>(written));
    return 1;
}

struct Request {
    size_t len;
    const char* s;
    int offset;
    int limit;
};

void CheckRequest(lua_State* L, Request& r) {
    if (r.offset < 0 || r.limit < 0) {
        luaL_error(L, "Invalid request to unpack with offset of %d and limit of %d.", r.offset, r.limit);
    }
    if (static_cast<size_t>(r.offset) > r.len) {
        luaL_error(L, "Start offset %d greater than input length %d.", r.offset, static_cast<int>(r.len));
    }
}

void RaiseDecodeError(lua_State* L, int err) {
    if (err == kMissingBytes) luaL_error(L, "Missing bytes in input.");
    if (err == kDecodeTooDeep) luaL_error(L, "stack overflow (tables nested too deep to walk)");
    luaL_error(L, "Bad data format in input.");
}

int Unpack(lua_State* L, Request r) {
    CheckRequest(L, r);
    lua_settop(L, 1);
    Cursor c{reinterpret_cast<const unsigned char*>(r.s) + r.offset, r.len - static_cast<size_t>(r.offset)};
    c.presize = c.left;
    bool whole = r.offset == 0 && r.limit == 0;
    int count = 0;
    while (c.left > 0 && (whole || count < r.limit)) {
        luaL_checkstack(L, 1, "too many return values at once; use unpack_one or unpack_limit instead.");
        DecodeValue(L, c);
        if (c.err) RaiseDecodeError(L, c.err);
        count++;
    }
    if (whole) return count;
    lua_Integer next = c.left > 0 ? static_cast<lua_Integer>(c.p - reinterpret_cast<const unsigned char*>(r.s)) : -1;
    lua_pushinteger(L, next);
    lua_insert(L, 2);
    return count + 1;
}

int UnpackAll(lua_State* L) {
    Request r;
    r.s = luaL_checklstring(L, 1, &r.len);
    r.offset = 0;
    r.limit = 0;
    return Unpack(L, r);
}

int UnpackOne(lua_State* L) {
    Request r;
    r.s = luaL_checklstring(L, 1, &r.len);
    r.offset = static_cast<int>(luaL_optinteger(L, 2, 0));
    r.limit = 1;
    return Unpack(L, r);
}

int UnpackLimit(lua_State* L) {
    Request r;
    r.s = luaL_checklstring(L, 1, &r.len);
    r.limit = static_cast<int>(luaL_checkinteger(L, 2));
    r.offset = static_cast<int>(luaL_optinteger(L, 3, 0));
    return Unpack(L, r);
}

// Walks top-level values from the offset: stops before one of the wanted
// kind, or steps over at most limit values (all when offset and limit are 0).
int Walk(lua_State* L, Kind wanted) {
    Request r;
    r.s = luaL_checklstring(L, 1, &r.len);
    r.offset = static_cast<int>(luaL_optinteger(L, 2, 0));
    r.limit = static_cast<int>(luaL_optinteger(L, 3, 0));
    CheckRequest(L, r);
    const unsigned char* base = reinterpret_cast<const unsigned char*>(r.s);
    Cursor c{base + r.offset, r.len - static_cast<size_t>(r.offset)};
    bool whole = r.offset == 0 && r.limit == 0;
    int count = 0;
    while (c.left > 0 && (whole || count < r.limit)) {
        if (wanted != kKindNone && KindOf(*c.p) == wanted) {
            lua_pushinteger(L, static_cast<lua_Integer>(c.p - base));
            lua_pushinteger(L, count);
            return 2;
        }
        SkipValue(c);
        if (c.err) RaiseDecodeError(L, c.err);
        count++;
    }
    if (wanted != kKindNone) {
        lua_pushinteger(L, 0);
        lua_pushinteger(L, 0);
        return 2;
    }
    lua_pushinteger(L, c.left > 0 ? static_cast<lua_Integer>(c.p - base) : -1);
    lua_pushinteger(L, count);
    return 2;
}

int Skip(lua_State* L) { return Walk(L, kKindNone); }
int FindNil(lua_State* L) { return Walk(L, kKindNil); }
int FindBoolean(lua_State* L) { return Walk(L, kKindBoolean); }
int FindLightUserdata(lua_State* L) { return Walk(L, kKindLightUserdata); }
int FindNumber(lua_State* L) { return Walk(L, kKindNumber); }
int FindString(lua_State* L) { return Walk(L, kKindString); }
int FindTable(lua_State* L) { return Walk(L, kKindTable); }

int MakeLightUserdata(lua_State* L) {
    uintptr_t address = 0;
    if (lua_type(L, -1) == LUA_TNUMBER) {
        double d = lua_tonumber(L, -1);
        if (d >= 9223372036854775808.0 && d < 18446744073709551616.0) {
            address = static_cast<uintptr_t>(static_cast<uint64_t>(d));
        } else if (d > -9223372036854775808.0 && d < 9223372036854775808.0) {
            address = static_cast<uintptr_t>(static_cast<int64_t>(d));
        }
    }
    lua_pushlightuserdata(L, reinterpret_cast<void*>(address));
    return 1;
}

}  // namespace

extern "C" int luaext_open_cmsgpack(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"makelightuserdata", MakeLightUserdata},
        {"pack", Pack},
        {"pack_to_buf", PackToBuf},
        {"unpack", UnpackAll},
        {"unpack_one", UnpackOne},
        {"unpack_limit", UnpackLimit},
        {"skip", Skip},
        {"find_lightuserdata", FindLightUserdata},
        {"find_number", FindNumber},
        {"find_string", FindString},
        {"find_table", FindTable},
        {"find_boolean", FindBoolean},
        {"find_nil", FindNil},
        {nullptr, nullptr},
    };
    lua_newtable(L);
    for (const luaL_Reg* f = kFunctions; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
    lua_pushliteral(L, "cmsgpack");
    lua_setfield(L, -2, "_NAME");
    lua_pushliteral(L, "lua-cmsgpack 0.4.0");
    lua_setfield(L, -2, "_VERSION");
    lua_pushliteral(L, "MessagePack encoding and decoding of Lua values, with light userdata as an extension type");
    lua_setfield(L, -2, "_DESCRIPTION");
    return 1;
}
