// The "immutable" module: record types whose instances are immutable and
// interned, so that equal values give the very same userdata. All state is
// kept in Lua tables: each type table T holds its field names, a weak index
// from value hash to bucket, and a weak map from instance to bucket; a
// bucket maps each of its instances (weak keys) to its data table.
//
// Index:
//   registry keys and the instance record
//   hashing
//   interning
//   instance metamethods (__index, __len, __tostring, __pairs, __ipairs, __hash)
//   type functions (from_table, is_instance, __call, type __tostring)
//   "immutable" and the opener
#include <cstdint>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "rudo-luaext/LuaExtModules.h"

namespace {

// ---------------------------------------------------------------------------
// Registry keys and the instance record

char kBaseTypeKey;
// The addresses of these variables are the registry keys and their contents are unused. An address
// can't clash with a string key, and since each Lua state has its own registry, one set of
// variables serves them all.
char kWeakValuesKey;
char kWeakKeysKey;
char kTypeMetatableKey;
// A Lua table can't hold nil, so without the marker a nil field would look absent. Being a light
// userdata with a fixed address, it also hashes and compares like any other value.
char kNilMarker;  // stored in place of nil values

// The values themselves are in the data table, not here. CheckInstance uses the size of this
// struct as its first test of a foreign userdata.
struct Instance {
    // Kept to 32 bits because it is the integer key of the bucket in "__instances"; negative keys
    // work too.
    int32_t hash;
    int64_t count;  // positional values
};

void PushRegistry(lua_State* L, void* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

bool IsNilMarker(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TLIGHTUSERDATA && lua_touserdata(L, index) == &kNilMarker;
}

// Replaces the nil marker on top of the stack by nil.
void UnmarkTop(lua_State* L) {
    // Needed for every value read from a data table before a script gets it, or the script would
    // see a true light userdata in place of nil.
    if (IsNilMarker(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// A new table with the weak mode stored under key.
void NewWeakTable(lua_State* L, int narr, int nrec, void* modeKey) {
    lua_createtable(L, narr, nrec);
    // The mode table must already be in the registry, which the opener sees to. All tables of one
    // mode share it as their metatable.
    PushRegistry(L, modeKey);
    lua_setmetatable(L, -2);
}

// ---------------------------------------------------------------------------
// Hashing

uint64_t HashString(const unsigned char* s, size_t l) {
    uint64_t h = static_cast<uint64_t>(l) ^ 0xd2e9e9acu;
    size_t step = (l >> 5) + 1;
    for (size_t i = l; i >= step; i -= step) h = h ^ ((h << 5) + (h >> 2) + s[i - 1]);
    return h;
}

uint64_t HashValue(lua_State* L, int index) {
    int type = lua_type(L, index);
    switch (type) {
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? 0x82684f71u : 0x88d66f2au;
        case LUA_TNUMBER: {
            double d = lua_tonumber(L, index);
            uint64_t bits;
            memcpy(&bits, &d, 8);
            // Zero has all bits clear, so it gets a value of its own and doesn't share 0 with the
            // default case.
            return bits == 0 ? 0x2887c992u : bits;
        }
        case LUA_TSTRING: {
            size_t len;
            const char* s = lua_tolstring(L, index, &len);
            return HashString(reinterpret_cast<const unsigned char*>(s), len);
        }
        // These count by identity: two tables with the same contents hash apart and give separate
        // instances, while an interned instance used as a value is found again by its address. The
        // nil marker also comes through here.
        case LUA_TLIGHTUSERDATA:
        case LUA_TTABLE:
        case LUA_TFUNCTION:
        case LUA_TUSERDATA:
        case LUA_TTHREAD: {
            uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(lua_topointer(L, index)));
            int64_t salt = static_cast<int32_t>(type * 1000003);
            return address ^ static_cast<uint64_t>(salt);
        }
        default: return 0;
    }
}

// Multiplying before each step makes the order matter, so (1, 2) and (2, 1) normally differ. Since
// addresses can go in, the same values may hash differently in another run.
int32_t HashValues(lua_State* L, int first, int total) {
    uint64_t h = 0x9a937c4du;
    for (int i = 0; i < total; ++i) h = (h * 1000003u) ^ HashValue(L, first + i);
    return static_cast<int32_t>(static_cast<uint32_t>(h));
}

// ---------------------------------------------------------------------------
// Interning

// Does the data table at data hold the values first..first+total-1?
bool Matches(lua_State* L, int data, int fields, int n, int first, int total) {
    // Named values lie under their field names and the rest under 1, 2 and so on. With fields
    // {"x", "y"} the values 1, 2, 3 are stored as x = 1, y = 2, [1] = 3, so this loop checks the
    // first two and the next loop the third.
    for (int j = 1; j <= n; ++j) {
        lua_rawgeti(L, fields, j);
        lua_rawget(L, data);
        // Raw equality runs no "__eq". NaN equals nothing, itself included, so a value list
        // holding one never matches.
        bool same = lua_rawequal(L, -1, first + j - 1) != 0;
        lua_pop(L, 1);
        if (!same) return false;
    }
    for (int k = 1; k <= total - n; ++k) {
        lua_rawgeti(L, data, k);
        bool same = lua_rawequal(L, -1, first + n + k - 1) != 0;
        lua_pop(L, 1);
        if (!same) return false;
    }
    return true;
}

// Pushes the instance of type T (at type) holding the values at
// first..first+total-1 (nil already replaced by the marker); n of them are
// named, after the field names of the table at fields.
void Intern(lua_State* L, int type, int fields, int n, int first, int total) {
    luaL_checkstack(L, 8, "immutable");
    int64_t count = total - n;
    int32_t hash = HashValues(L, first, total);

    lua_getfield(L, type, "__instances");
    int instances = lua_gettop(L);
    if (!lua_istable(L, instances)) luaL_error(L, "invalid type");
    // The hash only selects a bucket; different values may share it, so each instance inside is
    // compared in full.
    lua_rawgeti(L, instances, hash);
    int bucket = lua_gettop(L);
    if (lua_istable(L, bucket)) {
        lua_pushnil(L);
        while (lua_next(L, bucket) != 0) {
            Instance* inst = static_cast<Instance*>(lua_touserdata(L, -2));
            // The counts have to agree first, because Matches looks only at the positions asked
            // for: an instance with one more positional value would otherwise pass.
            if (inst && inst->count == count && lua_istable(L, -1) &&
                Matches(L, lua_gettop(L), fields, n, first, total)) {
                lua_pop(L, 1);
                // Moves the found instance into the slot of the first table pushed here and drops
                // the rest, so the call adds exactly one value to the stack.
                lua_replace(L, instances);
                lua_settop(L, instances);
                return;
            }
            lua_pop(L, 1);
        }
    } else {
        lua_pop(L, 1);
        // Weak keys let an instance that scripts no longer hold leave the bucket. The new bucket
        // is only weakly held by "__instances", so its stack slot keeps it alive until "__buckets"
        // refers to it.
        NewWeakTable(L, 0, 1, &kWeakKeysKey);
        lua_pushvalue(L, -1);
        lua_rawseti(L, instances, hash);
    }

    Instance* inst = static_cast<Instance*>(lua_newuserdata(L, sizeof(Instance)));
    inst->hash = hash;
    inst->count = count;
    int instance = lua_gettop(L);
    // The type table is itself the metatable, so functions such as "__index" and "__len" stored in
    // the type act on its instances.
    lua_pushvalue(L, type);
    lua_setmetatable(L, instance);

    lua_getfield(L, type, "__buckets");
    if (!lua_istable(L, -1)) luaL_error(L, "invalid type");
    // This entry keeps the bucket, and with it the data table, alive as long as the instance is.
    // Without it the weak "__instances" could lose the bucket while a script still holds the
    // instance.
    lua_pushvalue(L, instance);
    lua_pushvalue(L, bucket);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    // Sized for the positional values in the array part and the named ones in the hash part.
    lua_createtable(L, static_cast<int>(count), n);
    for (int j = 1; j <= n; ++j) {
        lua_rawgeti(L, fields, j);
        lua_pushvalue(L, first + j - 1);
        lua_rawset(L, -3);
    }
    for (int k = 1; k <= count; ++k) {
        lua_pushvalue(L, first + n + k - 1);
        lua_rawseti(L, -2, k);
    }
    // Puts the instance below its data table, as lua_rawset wants the key under the value. From
    // here on later calls can find the instance.
    lua_pushvalue(L, instance);
    lua_insert(L, -2);
    lua_rawset(L, bucket);

    // Only the path that creates an instance runs this collector step. The instance, its bucket
    // and the type are still on the stack, so the step can't collect them.
    lua_gc(L, LUA_GCSTEP, 3);
    lua_replace(L, instances);
    lua_settop(L, instances);
}

// Pushes T.__fields and returns its length.
int PushFields(lua_State* L, int type) {
    lua_getfield(L, type, "__fields");
    if (!lua_istable(L, -1)) luaL_error(L, "invalid type");
    return static_cast<int>(lua_objlen(L, -1));
}

// ---------------------------------------------------------------------------
// Instance metamethods

// Is the table at index a type made by "immutable"? Its "__super" is the
// base type table.
bool IsType(lua_State* L, int index) {
    // The index must be absolute, as this push would shift a relative one. The raw read keeps
    // metamethods of a foreign metatable from running.
    lua_pushliteral(L, "__super");
    lua_rawget(L, index);
    PushRegistry(L, &kBaseTypeKey);
    bool yes = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return yes;
}

// Checks a full userdata at 1, pushes its type table and returns its record.
// Userdata of other kinds (files, engine objects) are refused before their
// memory is read as an instance.
Instance* CheckInstance(lua_State* L, bool argumentCheck) {
    // Chooses only the wording of the error: luaL_checktype names the bad argument, the other
    // branch says "invalid type".
    if (argumentCheck) {
        luaL_checktype(L, 1, LUA_TUSERDATA);
    } else if (lua_type(L, 1) != LUA_TUSERDATA) {
        luaL_error(L, "invalid type");
    }
    if (!lua_getmetatable(L, 1)) luaL_error(L, "invalid type");
    // The size alone proves little, as another userdata may be equally large, so the metatable
    // must also carry the base type. It stays on the stack as the type table that PushData expects
    // on top.
    if (lua_objlen(L, 1) != sizeof(Instance) || !IsType(L, lua_gettop(L))) luaL_error(L, "invalid type");
    return static_cast<Instance*>(lua_touserdata(L, 1));
}

// With T on top: pushes the instance's data table (instance at index inst).
void PushData(lua_State* L, int inst, const char* missing) {
    // The stack grows from T to T, buckets, bucket, data; the last two calls then reduce it to T,
    // data. The instance index must be absolute.
    lua_getfield(L, -1, "__buckets");
    if (!lua_istable(L, -1)) luaL_error(L, "Failed to find hash bucket");
    lua_pushvalue(L, inst);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) luaL_error(L, "Failed to find hash bucket");
    lua_pushvalue(L, inst);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) luaL_error(L, "%s", missing);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

int InstanceIndex(lua_State* L) {
    lua_settop(L, 2);
    CheckInstance(L, true);
    int type = lua_gettop(L);
    PushData(L, 1, "Failed to find instance");
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    // A field holding nil is stored as the marker, so it ends here and gives nil. It doesn't fall
    // through to an entry of the same name in the type table.
    if (!lua_isnil(L, -1)) {
        UnmarkTop(L);
        return 1;
    }
    lua_pop(L, 1);
    // Keys the instance lacks are looked up raw in the type, which is how methods like is_instance
    // and the script's own additions are reached.
    lua_pushvalue(L, 2);
    lua_rawget(L, type);
    return 1;
}

int InstanceLen(lua_State* L) {
    Instance* inst = CheckInstance(L, true);
    // Counts positional values only: with two fields, T(1, 2, 3) has length 1.
    lua_pushnumber(L, static_cast<lua_Number>(inst->count));
    return 1;
}

int InstanceHash(lua_State* L) {
    Instance* inst = CheckInstance(L, true);
    lua_pushinteger(L, inst->hash);
    return 1;
}

int InstanceToString(lua_State* L) {
    lua_settop(L, 1);
    Instance* inst = CheckInstance(L, false);
    int type = lua_gettop(L);
    int n = PushFields(L, type);
    int fields = lua_gettop(L);
    // PushData needs the type on top, but the field table is there now, so a copy is pushed and
    // then overwritten by the data table.
    lua_pushvalue(L, type);
    PushData(L, 1, "Failed to find instance table");
    lua_replace(L, -2);
    int data = lua_gettop(L);
    // Looked up at each call, so a script's replacement of the global tostring is used for the
    // values.
    lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
    int tostring = lua_gettop(L);

    std::string text;
    lua_pushliteral(L, "name");
    lua_rawget(L, type);
    int t = lua_type(L, -1);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
        size_t len;
        const char* s = lua_tolstring(L, -1, &len);
        text.assign(s, len);
    }
    lua_pop(L, 1);
    text += '(';
    // Zero and below stand for the named fields, above zero for the positional values. With 2
    // fields and 1 extra value, i runs -1, 0, 1 and reads fields 1 and 2, then data[1]. A type
    // named P gives P(1, "a", true).
    for (int64_t i = 1 - n; i <= inst->count; ++i) {
        if (i <= 0) {
            lua_rawgeti(L, fields, static_cast<int>(i + n));
            lua_rawget(L, data);
        } else {
            lua_rawgeti(L, data, static_cast<int>(i));
        }
        UnmarkTop(L);
        if (i > 1 - n) text += ", ";
        // Noted before the call, since the result of tostring is normally a string for every type.
        bool quoted = lua_type(L, -1) == LUA_TSTRING;
        lua_pushvalue(L, tostring);
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        size_t len;
        const char* s = lua_tolstring(L, -1, &len);
        if (quoted) text += '"';
        if (s) text.append(s, len);
        if (quoted) text += '"';
        lua_pop(L, 1);
    }
    text += ')';
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Iterator of "__pairs": the data table's entries in table order.
int PairsNext(lua_State* L) {
    lua_settop(L, 2);
    CheckInstance(L, false);
    PushData(L, 1, "Failed to find instance");  // instance, key, T, data
    // The previous key is handed back to lua_next. The stack was cut to two, so the data table is
    // at index 4.
    lua_pushvalue(L, 2);
    if (lua_next(L, 4) == 0) return 0;
    // The key is still returned when the value is nil, so a loop goes on past nil fields.
    UnmarkTop(L);
    return 2;
}

int InstancePairs(lua_State* L) {
    lua_settop(L, 1);
    CheckInstance(L, false);
    // Looks the data up only to raise a missing one when the loop is set up. The table stays below
    // the three results and isn't returned.
    PushData(L, 1, "Failed to find instance");
    lua_pushcfunction(L, PairsNext);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

// Iterator of "__ipairs": the positional values, nil ones included.
int IpairsNext(lua_State* L) {
    lua_settop(L, 2);
    Instance* inst = CheckInstance(L, false);
    PushData(L, 1, "Failed to find instance");
    lua_Integer i = lua_tointeger(L, 2) + 1;
    // The stored count ends the loop, not the first nil, so positional nils in the middle are
    // visited.
    if (i > inst->count) return 0;
    lua_pushinteger(L, i);
    lua_rawgeti(L, -2, static_cast<int>(i));
    UnmarkTop(L);
    return 2;
}

int InstanceIpairs(lua_State* L) {
    lua_settop(L, 1);
    CheckInstance(L, false);
    PushData(L, 1, "Failed to find instance");
    lua_pushcfunction(L, IpairsNext);
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 0);
    return 3;
}

// ---------------------------------------------------------------------------
// Type functions

// T:from_table(tbl)
int TypeFromTable(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    int n = PushFields(L, 1);
    int fields = lua_gettop(L);
    // Only the list part and the declared fields are taken; other keys of the table are ignored.
    // With fields {"x", "y"}, {x = 1, 7} gives 1, the marker and 7, so one positional value.
    int extra = static_cast<int>(lua_objlen(L, 2));
    int total = n + extra;
    luaL_checkstack(L, total + 16, "too many values for an immutable instance");
    int first = lua_gettop(L) + 1;
    for (int j = 1; j <= n; ++j) {
        lua_rawgeti(L, fields, j);
        // Not a raw read, so an "__index" on the given table can supply values.
        lua_gettable(L, 2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushlightuserdata(L, &kNilMarker);
        }
    }
    for (int k = 1; k <= extra; ++k) {
        lua_pushinteger(L, k);
        lua_gettable(L, 2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushlightuserdata(L, &kNilMarker);
        }
    }
    Intern(L, 1, fields, n, first, total);
    return 1;
}

// T:is_instance(v)
int TypeIsInstance(lua_State* L) {
    bool yes = false;
    // lua_getmetatable pushes something only when it succeeds, so the pop belongs inside this
    // branch. A missing argument simply gives false.
    if (lua_type(L, 2) == LUA_TUSERDATA && lua_getmetatable(L, 2)) {
        yes = lua_rawequal(L, -1, 1) != 0;
        lua_pop(L, 1);
    }
    lua_pushboolean(L, yes);
    return 1;
}

// T(...): the values are the arguments, or what T.__new(T, ...) returns.
int TypeCall(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushliteral(L, "__new");
    lua_rawget(L, 1);
    if (!lua_isnil(L, -1)) {
        // Turns T, a1, ..., __new into T, __new, T, a1, ... for the call. The results then lie
        // right after T, just where the arguments were, and the code below treats both cases
        // alike.
        lua_insert(L, 2);
        lua_pushvalue(L, 1);
        lua_insert(L, 3);
        lua_call(L, lua_gettop(L) - 2, LUA_MULTRET);
    } else {
        lua_pop(L, 1);
    }
    int given = lua_gettop(L) - 1;
    int n = PushFields(L, 1);
    int fields = lua_gettop(L);
    // Missing fields are filled with the marker and surplus values become positional. With two
    // fields, T(5) has total 2 and T(1, 2, 3) has total 3.
    int total = given > n ? given : n;
    // The extra room is for the field names and the tables handled around the values.
    luaL_checkstack(L, total + 16, "too many values for an immutable instance");
    int first = lua_gettop(L) + 1;
    for (int i = 1; i <= total; ++i) {
        if (i <= given && !lua_isnil(L, i + 1)) {
            lua_pushvalue(L, i + 1);
        } else {
            lua_pushlightuserdata(L, &kNilMarker);
        }
    }
    Intern(L, 1, fields, n, first, total);
    return 1;
}

int TypeToString(lua_State* L) {
    lua_pushliteral(L, "name");
    lua_rawget(L, 1);
    if (!lua_isnil(L, -1)) return 1;
    // A type without a "name" entry is told apart by its address.
    lua_pushfstring(L, "immutable type: %p", lua_topointer(L, 1));
    return 1;
}

// ---------------------------------------------------------------------------
// "immutable" and the opener

const luaL_Reg kBaseFunctions[] = {
    {"__len", InstanceLen},        {"__index", InstanceIndex},      {"__tostring", InstanceToString},
    {"__ipairs", InstanceIpairs},  {"__pairs", InstancePairs},      {"__hash", InstanceHash},
    {"from_table", TypeFromTable}, {"is_instance", TypeIsInstance}, {nullptr, nullptr},
};

// The table index must be absolute, because each function is pushed before it is stored.
void SetFunctions(lua_State* L, int table, const luaL_Reg* functions) {
    for (const luaL_Reg* f = functions; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, table, f->name);
    }
}

int NewType(lua_State* L) {
    int argc = lua_gettop(L);
    lua_createtable(L, 0, 24);
    int type = lua_gettop(L);
    // The built-in functions go in first, so entries of the optional second argument can replace
    // them, "__tostring" for example. The bookkeeping entries follow later and can't be replaced
    // that way.
    SetFunctions(L, type, kBaseFunctions);
    if (argc > 1 && lua_istable(L, 2)) {
        lua_pushnil(L);
        while (lua_next(L, 2) != 0) {
            // Copies the key under the value, so lua_rawset uses up the copy and the original
            // stays for lua_next.
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, type);
        }
    }
    PushRegistry(L, &kBaseTypeKey);
    lua_setfield(L, type, "__super");
    // Weak values: a bucket disappears once no living instance leads to it through "__buckets".
    NewWeakTable(L, 0, 32, &kWeakValuesKey);
    lua_setfield(L, type, "__instances");
    NewWeakTable(L, 0, 32, &kWeakKeysKey);
    lua_setfield(L, type, "__buckets");
    if (lua_istable(L, 1)) {
        // The caller's table itself is kept, not a copy. Its names and their order must not change
        // afterwards, since interning and printing match values to names by position.
        lua_pushvalue(L, 1);
    } else if (lua_isnoneornil(L, 1)) {
        lua_newtable(L);
    } else {
        return luaL_error(L, "immutable expected the fields to be either table or nil");
    }
    lua_setfield(L, type, "__fields");
    PushRegistry(L, &kTypeMetatableKey);
    lua_setmetatable(L, type);
    return 1;
}

// Takes the value on top of the stack and pops it.
void RegistrySet(lua_State* L, void* key) {
    lua_pushlightuserdata(L, key);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

extern "C" int luaext_open_immutable(lua_State* L) {
    // The base type is an ordinary table of the shared functions; its identity is what IsType
    // looks for in "__super". All four registry entries must exist before NewType can run.
    lua_createtable(L, 0, 8);
    SetFunctions(L, lua_gettop(L), kBaseFunctions);
    RegistrySet(L, &kBaseTypeKey);

    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    RegistrySet(L, &kWeakValuesKey);

    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    RegistrySet(L, &kWeakKeysKey);

    // One metatable serves all types, making them callable and printable. It has no "__index", so
    // a lookup in a type finds only the type's own entries.
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, TypeCall);
    lua_setfield(L, -2, "__call");
    lua_pushcfunction(L, TypeToString);
    lua_setfield(L, -2, "__tostring");
    RegistrySet(L, &kTypeMetatableKey);

    lua_pushcfunction(L, NewType);
    return 1;
}
