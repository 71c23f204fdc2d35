// The "luabins" module: Lua values (nil, booleans, numbers, strings and
// tables of these) to a compact byte string and back, as a counted tuple or
// as a bare value sequence read piecemeal from an offset.
//
// Index:
//   output buffer
//   saving values
//   loading values
//   the script functions and the opener
#include <cmath>
#include <cstdint>
#include <cstring>

#include <lua.hpp>

#include "rudo-luaext/LuaExtModules.h"

namespace {

// The count is stored in one byte, and LoadTuple refuses a count byte of 251 to 255 as a bad size,
// so saving has to stop at the same limit.
constexpr int kMaxTupleItems = 250;
// A bare sequence has no count byte, so this bound applies to the save_values arguments alone and
// is one higher than the tuple limit.
constexpr int kMaxSequenceItems = 251;
// Counts nested tables. The outermost table is level 1, so 250 tables inside each other are saved
// and the 251st gives kTooDeep.
constexpr int kMaxNesting = 250;
// Both size limits are 67108864. The array size is compared unsigned and the hash size signed, as
// LoadTable reads them.
constexpr uint32_t kMaxArraySize = 0x4000000;
constexpr int32_t kMaxHashSize = 67108864;

// Saving and loading share these codes, but SaveMessage and LoadFailed each word only the ones
// their side produces and give the rest a general message.
enum Result { kOk, kUnsupported, kTooDeep, kNoMemory, kFailed, kCorrupt, kBadSize, kExtraData };

// ---------------------------------------------------------------------------
// Output buffer

struct SaveBuffer {
    lua_Alloc alloc;
    void* ud;
    unsigned char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;

    // Takes the Lua state's own allocator, so the buffer grows and is freed through the same
    // function and user pointer as Lua's objects.
    explicit SaveBuffer(lua_State* L) { alloc = lua_getallocf(L, &ud); }
    ~SaveBuffer() { Release(); }
    // Can be called more than once: with null data it frees nothing, so the destructor does no
    // harm after an explicit call. The allocator has to be told the old block size, which is why
    // capacity must stay exact.
    void Release() {
        if (data) alloc(ud, data, capacity, 0);
        data = nullptr;
        length = capacity = 0;
    }
    // Makes room for k more bytes. Small buffers grow by 256 and larger ones by half: 0, 256, 512,
    // 768, 1152. A big request widens the step until it fits, so 1000 bytes into an empty buffer
    // tries 256, then 640, then takes 1344.
    bool Reserve(size_t k) {
        if (capacity >= length + k) return true;
        size_t step = capacity < 512 ? 256 : capacity / 2;
        size_t newCapacity = capacity + step;
        while (newCapacity < length + k) {
            step += newCapacity / 2;
            newCapacity += step;
        }
        void* grown = alloc(ud, data, capacity, newCapacity);
        // A failed grow leaves the old block allocated, so it is freed here. The buffer is then
        // empty, and offsets taken earlier, such as a table header's, no longer apply; callers
        // must stop at the first false.
        if (!grown) {
            Release();
            return false;
        }
        data = static_cast<unsigned char*>(grown);
        capacity = newCapacity;
        return true;
    }
    bool Put(const void* bytes, size_t n) {
        if (!Reserve(n)) return false;
        memcpy(data + length, bytes, n);
        length += n;
        return true;
    }
    bool PutByte(unsigned char b) { return Put(&b, 1); }
    // Shifts put the low byte first, the order in which TakeU32 reads it back: 258 becomes 2, 1,
    // 0, 0.
    bool PutU32(uint32_t v) {
        unsigned char le[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                               static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        return Put(le, 4);
    }
    // Overwrites four bytes already written. The place is an offset and not a pointer, because
    // Reserve may have moved the block since.
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
};

// ---------------------------------------------------------------------------
// Saving values

Result SaveValue(lua_State* L, SaveBuffer& b, int index, int level);

// Writes 'T', the array size, the hash size and then each key followed by its value. The index
// must be absolute, since keys and values are pushed while it is in use.
Result SaveTable(lua_State* L, SaveBuffer& b, int index, int level) {
    if (level > kMaxNesting) return kTooDeep;
    // Each open table keeps its current key and value on the Lua stack while the tables inside
    // them are written.
    if (!lua_checkstack(L, 2)) return kFailed;
    if (!b.PutByte('T')) return kNoMemory;
    size_t header = b.length;
    // The sizes are known only after the walk, so eight bytes are held here and patched at the
    // end.
    if (!b.PutU32(0) || !b.PutU32(0)) return kNoMemory;
    uint32_t pairs = 0;
    lua_pushnil(L);
    // The key must stay unconverted for lua_next to find the following one. SaveValue calls
    // lua_tolstring only on real strings, so a number key keeps its type.
    while (lua_next(L, index) != 0) {
        int top = lua_gettop(L);
        Result r = SaveValue(L, b, top - 1, level);
        if (r == kOk) r = SaveValue(L, b, top, level);
        if (r != kOk) {
            // Drops the key and value, so each level of a failed save leaves the stack as it found
            // it.
            lua_pop(L, 2);
            return r;
        }
        lua_pop(L, 1);
        pairs++;
    }
    // The two sizes always add up to the pairs written, which is what the loader counts. {10, 20,
    // x = 1} has 3 pairs and length 2, giving 2 and 1. In a table with holes the length can exceed
    // the pairs, and then they all count as array items.
    uint32_t length = static_cast<uint32_t>(lua_objlen(L, index));
    uint32_t arraySize = pairs < length ? pairs : length;
    b.PatchU32(header, arraySize);
    b.PatchU32(header + 4, pairs - arraySize);
    return kOk;
}

// Writes the value at index; tables it holds are written at level + 1.
Result SaveValue(lua_State* L, SaveBuffer& b, int index, int level) {
    switch (lua_type(L, index)) {
        case LUA_TNIL: return b.PutByte('-') ? kOk : kNoMemory;
        case LUA_TBOOLEAN: return b.PutByte(lua_toboolean(L, index) ? '1' : '0') ? kOk : kNoMemory;
        case LUA_TNUMBER: {
            double v = lua_tonumber(L, index);
            unsigned char out[9];
            out[0] = 'N';
            memcpy(out + 1, &v, 8);  // the machine is little-endian, as the format
            return b.Put(out, 9) ? kOk : kNoMemory;
        }
        case LUA_TSTRING: {
            size_t len;
            const char* s = lua_tolstring(L, index, &len);
            // The length goes before the bytes, so strings with embedded zeros come back whole.
            if (!b.PutByte('S') || !b.PutU32(static_cast<uint32_t>(len)) || !b.Put(s, len)) return kNoMemory;
            return kOk;
        }
        case LUA_TTABLE: return SaveTable(L, b, index, level + 1);
        default: return kUnsupported;
    }
}

const char* SaveMessage(Result r) {
    switch (r) {
        case kUnsupported: return "can't save: unsupported type detected";
        case kTooDeep: return "can't save: nesting is too deep";
        case kNoMemory: return "can't save: not enough memory";
        // Reached for kFailed, when the Lua stack can't grow for another table.
        default: return "save failed";
    }
}

// Saves the values at first..last, after the count byte when counted.
int Save(lua_State* L, int first, int last, bool counted) {
    int top = lua_gettop(L);
    // The range may be empty: save() with no arguments asks for 1..0 with top 0, which passes and
    // writes just a zero count byte.
    if (first < 0 || first > top + 1 || last > top) {
        lua_pushnil(L);
        lua_pushliteral(L, "can't save: inexistant indices");
        return 2;
    }
    SaveBuffer b(L);
    Result r = kOk;
    if (counted && !b.PutByte(static_cast<unsigned char>(last >= first ? last - first + 1 : 0))) r = kNoMemory;
    for (int i = first; r == kOk && i <= last; ++i) r = SaveValue(L, b, i, 0);
    if (r != kOk) {
        // Gives the buffer back before the message string is made.
        b.Release();
        lua_pushnil(L);
        lua_pushstring(L, SaveMessage(r));
        return 2;
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(b.data), b.length);
    return 1;
}

// ---------------------------------------------------------------------------
// Loading values

struct Reader {
    // The pointer and the bytes left move together, so the pointer's distance from the start of
    // the string is the offset load_values returns.
    const unsigned char* p;
    size_t left;
    // Input bytes the load may still spend on pre-sizing tables from their
    // size hints, one budget for the whole load. Each table's hints are
    // checked against the bytes left, but nested tables reuse the same
    // bytes, so sizing every table to its hints would let a small string ask
    // for gigabytes. A pre-sized pair spends the 6 bytes that check counts
    // per pair; past the budget tables grow as their pairs arrive.
    size_t presize;

    // Returns how many slots may be created in advance and charges them to the budget. With 60
    // bytes, a wish for 4 gets 4 and leaves 36; a following wish for 100 gets 6 and leaves none.
    int Presize(uint64_t wanted) {
        uint64_t granted = wanted < presize / 6 ? wanted : presize / 6;
        presize -= static_cast<size_t>(granted * 6);
        return static_cast<int>(granted);
    }
    // Moves nothing when too few bytes are left, so truncated input ends in an error and not in a
    // read past the string.
    bool Take(void* out, size_t n) {
        if (left < n) return false;
        memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    bool TakeU32(uint32_t* v) {
        unsigned char le[4];
        if (!Take(le, 4)) return false;
        *v = static_cast<uint32_t>(le[0]) | (static_cast<uint32_t>(le[1]) << 8) | (static_cast<uint32_t>(le[2]) << 16) |
             (static_cast<uint32_t>(le[3]) << 24);
        return true;
    }
};

Result LoadValue(lua_State* L, Reader& r);

// Leaves one table on the stack when it succeeds. After a failure the unfinished table and perhaps
// a key remain, and LoadFailed clears them away.
Result LoadTable(lua_State* L, Reader& r) {
    uint32_t arraySize, hashBits;
    if (!r.TakeU32(&arraySize) || !r.TakeU32(&hashBits)) return kCorrupt;
    // Read as signed, so a hash size with the top bit set turns negative and is refused below.
    int32_t hashSize = static_cast<int32_t>(hashBits);
    if (arraySize > kMaxArraySize || hashSize < 0 || hashSize > kMaxHashSize) return kBadSize;
    uint64_t total = static_cast<uint64_t>(arraySize) + static_cast<uint64_t>(hashSize);
    // The fewest bytes that many distinct keys can take. Only the two booleans are one-byte keys,
    // so the first two pairs may be 2 bytes each; any other key needs at least the 5 bytes of an
    // empty string, plus 1 for its value. Three pairs need 6 * 3 - 8 = 10.
    uint64_t least = total <= 2 ? 2 * total : 6 * total - 8;
    if (r.left < least) return kBadSize;
    // The array part draws on the budget first and the hash part gets what remains. Both are only
    // hints; the loop below adds every pair whatever was granted.
    int arraySlots = r.Presize(arraySize);
    lua_createtable(L, arraySlots, r.Presize(static_cast<uint64_t>(hashSize)));
    for (uint64_t i = 0; i < total; ++i) {
        Result res = LoadValue(L, r);
        if (res != kOk) return res;
        int keyType = lua_type(L, -1);
        // lua_rawset raises an error for a nil or NaN key, so such keys are turned into an
        // ordinary load failure first.
        if (keyType == LUA_TNIL || (keyType == LUA_TNUMBER && std::isnan(lua_tonumber(L, -1)))) return kCorrupt;
        res = LoadValue(L, r);
        if (res != kOk) return res;
        // A repeated key keeps the last value, and a nil value leaves the key absent.
        lua_rawset(L, -3);
    }
    return kOk;
}

Result LoadValue(lua_State* L, Reader& r) {
    // Every open table holds stack slots during the recursion, so room is asked for at each value.
    // If the stack can't grow this raises a Lua error instead of returning a Result.
    luaL_checkstack(L, 1, "load_value");
    unsigned char type;
    if (!r.Take(&type, 1)) return kCorrupt;
    switch (type) {
        case '-': lua_pushnil(L); return kOk;
        case '0': lua_pushboolean(L, 0); return kOk;
        case '1': lua_pushboolean(L, 1); return kOk;
        case 'N': {
            double v;
            if (!r.Take(&v, 8)) return kCorrupt;
            lua_pushnumber(L, v);
            return kOk;
        }
        case 'S': {
            uint32_t len;
            if (!r.TakeU32(&len)) return kCorrupt;
            // The length comes from the input, so it is compared with the bytes left before the
            // pointer is used.
            if (r.left < len) return kBadSize;
            lua_pushlstring(L, reinterpret_cast<const char*>(r.p), len);
            r.p += len;
            r.left -= len;
            return kOk;
        }
        case 'T': return LoadTable(L, r);
        default: return kCorrupt;
    }
}

// Cuts the stack back to the arguments, which removes the leading true and any values loaded so
// far. The script gets exactly nil and a message, never a partial result.
int LoadFailed(lua_State* L, int base, Result r) {
    lua_settop(L, base);
    lua_pushnil(L);
    switch (r) {
        case kCorrupt: lua_pushliteral(L, "can't load: corrupt data"); break;
        case kBadSize: lua_pushliteral(L, "can't load: corrupt data, bad size"); break;
        case kExtraData: lua_pushliteral(L, "can't load: extra data at end"); break;
        default: lua_pushliteral(L, "load failed"); break;
    }
    return 2;
}

// ---------------------------------------------------------------------------
// The script functions and the opener

int SaveTuple(lua_State* L) {
    int n = lua_gettop(L);
    if (n > kMaxTupleItems) {
        lua_pushnil(L);
        lua_pushliteral(L, "can't save that many items");
        return 2;
    }
    return Save(L, 1, n, true);
}

int SaveValues(lua_State* L) {
    int n = lua_gettop(L);
    if (n > kMaxSequenceItems) {
        lua_pushnil(L);
        lua_pushliteral(L, "can't save that many items");
        return 2;
    }
    return Save(L, 1, n, false);
}

int LoadTuple(lua_State* L) {
    size_t len;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(luaL_checklstring(L, 1, &len));
    int base = lua_gettop(L);
    // Even a tuple of no values has its count byte, so an empty string can't be one.
    if (len == 0) return LoadFailed(L, base, kCorrupt);
    int count = s[0];
    if (count > kMaxTupleItems) return LoadFailed(L, base, kBadSize);
    lua_pushboolean(L, 1);
    // Reading starts after the count byte, and the pre-sizing budget equals the bytes that remain.
    Reader r{s + 1, len - 1, len - 1};
    for (int i = 0; i < count; ++i) {
        Result res = LoadValue(L, r);
        if (res != kOk) return LoadFailed(L, base, res);
    }
    // A tuple must fill the string exactly; load_values is the way to read on from an offset.
    if (r.left != 0) return LoadFailed(L, base, kExtraData);
    return count + 1;
}

int LoadValues(lua_State* L) {
    size_t len;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(luaL_checklstring(L, 1, &len));
    int32_t offset = static_cast<int32_t>(luaL_optinteger(L, 2, 0));
    // Only the low 8 bits count: 257 reads one value, and 256 becomes 0 and takes the branch
    // below.
    int count = static_cast<int>(static_cast<uint32_t>(luaL_optinteger(L, 3, 1)) & 0xff);
    int base = lua_gettop(L);
    // Zero values can be read anywhere up to the end, the empty string
    // included, so that what save_values gives for no values reads back.
    if (count == 0) {
        if (offset < 0 || static_cast<size_t>(offset) > len) return LoadFailed(L, base, kCorrupt);
        lua_pushboolean(L, 1);
        lua_pushinteger(L, offset);
        return 2;
    }
    // The unsigned cast lets one test cover both ends: -1 becomes 4294967295, past the end of any
    // shorter string.
    if (static_cast<uint32_t>(offset) >= len) return LoadFailed(L, base, kCorrupt);
    lua_pushboolean(L, 1);
    lua_pushnil(L);  // the next offset, once known
    Reader r{s + offset, len - static_cast<size_t>(offset), len - static_cast<size_t>(offset)};
    for (int i = 0; i < count; ++i) {
        Result res = LoadValue(L, r);
        if (res != kOk) return LoadFailed(L, base, res);
    }
    // The next offset is counted from the start of the string, not from the given offset. For
    // save_values(1, "ab") the first load returns true, 9, 1, and a load from 9 returns true, 16,
    // "ab".
    lua_pushinteger(L, static_cast<lua_Integer>(r.p - s));
    lua_replace(L, base + 2);
    return count + 2;
}

}  // namespace

extern "C" int luaext_open_luabins(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"save", SaveTuple},         {"load", LoadTuple}, {"save_values", SaveValues},
        {"load_values", LoadValues}, {nullptr, nullptr},
    };
    lua_newtable(L);
    for (const luaL_Reg* f = kFunctions; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
    lua_pushliteral(L, "Luabins 0.3");
    lua_setfield(L, -2, "_VERSION");
    lua_pushliteral(L, "Trivial Lua Binary Serialization Library");
    lua_setfield(L, -2, "_DESCRIPTION");
    return 1;
}
