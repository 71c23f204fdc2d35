// RUDOLuaState: type names, tests, parameter checks, scalar reads, engine
// userdata tags, stack traces, tables, protected calls.
//
// Sections: type names; tests; checks; scalar reads; element-wise reads and
// pushes; engine userdata; stack traces; tables; calls and errors.
// Structured math values are in RUDOLuaStateMath.cpp, the object and
// reference pushes in RUDOLuaStateObject.cpp, the codecs in
// RUDOLuaStateCodecs.cpp.
#include "rudo-lua/RUDOLuaState.h"

#include <cmath>
#include <cstring>

#include <atomic>
#include <chrono>
#include <random>

#include "rudo-lua/RUDOErrorRepeats.h"
#include "rudo-lua/RUDOLogReport.h"

// --- type names ----------------------------------------------------------------

const char* RUDOLuaState::GetLuaTypeName(int type) {
    // Tells "lightuserdata" from "userdata", which lua_typename does not, and names an absent
    // value "none". Codes that are not Lua types give "unknown".
    switch (type) {
        case LUA_TNONE: return "none";
        case LUA_TNIL: return "nil";
        case LUA_TBOOLEAN: return "boolean";
        case LUA_TLIGHTUSERDATA: return "lightuserdata";
        case LUA_TNUMBER: return "number";
        case LUA_TSTRING: return "string";
        case LUA_TTABLE: return "table";
        case LUA_TFUNCTION: return "function";
        case LUA_TUSERDATA: return "userdata";
        case LUA_TTHREAD: return "thread";
        default: return "unknown";
    }
}

// --- tests -----------------------------------------------------------------------

namespace {

// Whether t[k] can be read without an "attempt to index" error: tables, and
// values whose metatable has "__index" (strings, engine userdata).
bool CanIndex(lua_State* L, int idx) {
    // Pushes nothing on balance. The raw lookup of "__index" keeps the metatable's own metatable
    // out of the answer, and the type test also turns away absent values, whose type code lies
    // below nil's.
    int t = lua_type(L, idx);
    if (t == LUA_TTABLE) return true;
    if (t <= LUA_TNIL) return false;
    if (!lua_getmetatable(L, idx)) return false;
    lua_pushliteral(L, "__index");
    lua_rawget(L, -2);
    bool ok = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return ok;
}

}  // namespace

// lua_getfield follows "__index", so inherited fields count and a handler may run. A field holding
// false is present; only nil is not.
bool RUDOLuaState::HasField(int idx, const char* name) const {
    if (!CanIndex(mState, idx)) return false;
    lua_getfield(mState, idx, name);
    bool has = !lua_isnil(mState, -1);
    lua_pop(mState, 1);
    return has;
}

bool RUDOLuaState::HasKeys(int idx) const {
    if (lua_type(mState, idx) != LUA_TTABLE) return false;
    // Made absolute before the nil is pushed, since that push would shift a relative index.
    idx = AbsIndex(idx);
    lua_pushnil(mState);
    if (lua_next(mState, idx)) {
        // lua_next has pushed a key and a value, and both must go. At the end of a table it pushes
        // nothing and has already taken the nil.
        lua_pop(mState, 2);
        return true;
    }
    return false;
}

// Tests only for a non-nil "rudo" entry in the metatable. A userdata that passes may still have
// lost its object, so callers must check GetUserDataObject for null.
bool RUDOLuaState::IsRudoUserdata(int idx) const {
    if (lua_type(mState, idx) != LUA_TUSERDATA) return false;
    if (!lua_getmetatable(mState, idx)) return false;
    lua_pushliteral(mState, "rudo");
    lua_rawget(mState, -2);
    bool is = !lua_isnil(mState, -1);
    lua_pop(mState, 2);
    return is;
}

// Positions that are absent or not of number type are judged by def, numeric strings included.
// With min 0, max 1 and the values 0.5 and nil, def 0 passes and def -1 fails. A count of 0
// passes.
bool RUDOLuaState::AreAllInRange(int idx, unsigned count, double min, double max, double def) const {
    idx = AbsIndex(idx);
    int top = lua_gettop(mState);
    for (unsigned i = 0; i < count; ++i) {
        int at = idx + (int)i;
        bool present = at > 0 && at <= top;
        double v = present && lua_type(mState, at) == LUA_TNUMBER ? (double)lua_tonumber(mState, at) : def;
        // Written so that a NaN passes both comparisons.
        if (v < min || v > max) return false;
    }
    return true;
}

// --- checks ------------------------------------------------------------------------

// The object model's answers (object/RUDOLuaFace.cpp): the script name of a
// class (null without a face), and the callee the call stack tells of.
const char* RUDOLuaScriptClassName(const RTTITypeRecord* record);
RUDOLuaState::Callee RUDOLuaFindCallee(lua_State* L);

namespace {

int LetterType(char c) { return RUDOLuaState::GetLetterType(c); }

}  // namespace

int RUDOLuaState::GetLetterType(char c) {
    // '-' demands nil. '@' gives -2, a code no Lua type has, which CheckParams reads as "anything
    // but nil". A letter not listed gives LUA_TNONE and leaves its position unchecked.
    switch (c) {
        case 'B': return LUA_TBOOLEAN;
        case 'C': return LUA_TTHREAD;
        case 'F': return LUA_TFUNCTION;
        case 'L': return LUA_TLIGHTUSERDATA;
        case 'N': return LUA_TNUMBER;
        case 'S': return LUA_TSTRING;
        case 'T': return LUA_TTABLE;
        case 'U': return LUA_TUSERDATA;
        case '-': return LUA_TNIL;
        case '@': return -2;
        default: return LUA_TNONE;
    }
}

// Matches one letter to each position from idx on: "NS@" at 2 wants a number at 2, a string at 3
// and any non-nil value at 4. Types must match exactly, so the string "5" does not satisfy 'N'.
// Arguments beyond the last letter are not looked at, and null letters accept everything.
bool RUDOLuaState::CheckParams(int idx, const char* letters, bool verbose, const Callee* callee) const {
    if (!letters) return true;
    idx = AbsIndex(idx);
    for (int i = 0; letters[i]; ++i) {
        int pos = idx + i;
        int expected = LetterType(letters[i]);
        if (expected == LUA_TNONE) continue;
        // An absent argument counts as nil (so does a position below the
        // bottom, which a negative start too deep would reach).
        int found = pos <= 0 ? LUA_TNIL : lua_type(mState, pos);
        if (found == LUA_TNONE) found = LUA_TNIL;
        if (expected == -2) {
            if (found == LUA_TNIL) return false;
            continue;
        }
        if (found != expected) {
            if (verbose) {
                const std::string about = DescribeArgument(pos, callee, GetLuaTypeName(expected));
                RUDOLogReporter::LogF(this, LOG_ERROR,
                                      "Param type mismatch at position %d: expected a '%s' but got a '%s'%s\n", pos,
                                      GetLuaTypeName(expected), GetLuaTypeName(found), about.c_str());
            }
            return false;
        }
    }
    return true;
}

void RUDOLuaState::ReportBadCast(int idx, const char* typeName, const RTTITypeRecord* wanted,
                                 const Callee* callee) const {
    // DescribeArgument compares this position with the callee's first argument, so it must be
    // absolute.
    idx = AbsIndex(idx);
    const std::string about = DescribeArgument(idx, callee, RUDOLuaScriptClassName(wanted));
    RUDOLogReporter::LogF(this, LOG_ERROR, "Bad cast at position %d: unexpected '%s'%s\n", idx,
                          typeName ? typeName : "", about.c_str());
}

// Builds the tail of a message. For a method bar of owner Foo with first = 2, position 3 and wants
// "number", it gives " (Foo:bar, argument 2, which wants a number)". idx must be absolute.
std::string RUDOLuaState::DescribeArgument(int idx, const Callee* callee, const char* wants) const {
    Callee found = callee ? *callee : RUDOLuaFindCallee(mState);
    // Checks made outside any call (native code testing a stack) name nothing.
    if (!found.name || !*found.name) return std::string();
    std::string out = " (";
    if (found.owner && *found.owner) {
        out += found.owner;
        out += found.method ? ":" : ".";
    }
    out += found.name;
    out += ", ";
    char number[32];
    // The slot just before the first argument holds the object. A wrong value there usually means
    // the method was called with a dot, so the text shows the colon form.
    if (found.method && idx == found.first - 1) {
        out += "the object itself";
        if (wants && *wants) out += std::string(", which wants a ") + wants;
        out += std::string(": call it as object:") + (found.name ? found.name : "method") + "(...)";
    } else {
        std::snprintf(number, sizeof number, "argument %d", idx - found.first + 1);
        out += number;
        if (wants && *wants) out += std::string(", which wants a ") + wants;
    }
    return out + ")";
}

// --- scalar reads ------------------------------------------------------------------

// A number truncated toward zero and reduced modulo 2^64, the way a 64-bit
// integer conversion followed by narrowing behaves for in-range values, but
// defined for every input (non-finite values give 0).
uint64_t RUDOLuaState::WrapToU64(double d) {
    if (!std::isfinite(d)) return 0;
    // The upper bound below is strict because 2^63 itself does not fit a signed 64-bit integer,
    // while -2^63 does. By this way -1.5 becomes -1 and then 2^64 - 1.
    double t = std::trunc(d);
    // The common case: exact through a signed 64-bit integer.
    if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) return (uint64_t)(int64_t)t;
    const double two64 = 18446744073709551616.0;
    // fmod keeps the sign of its first operand, so a negative remainder is lifted by 2^64: -2^63 -
    // 2048 becomes 2^63 - 2048.
    double m = std::fmod(t, two64);
    if (m < 0) m += two64;
    // Converting a double of 2^64 or more to uint64_t is undefined, so the cast must not see one.
    if (m >= two64) return 0;
    return (uint64_t)m;
}

// Only values of number type are converted; the string "5" gives def. Out-of-range numbers wrap
// instead of being clamped: 300.7 read as unsigned char is 44, and -1 read as unsigned int is
// 4294967295.
#define RUDO_INTEGER_READ(T)                                    \
    template <>                                                 \
    T RUDOLuaState::GetValue<T>(int idx, T def) const {         \
        if (lua_type(mState, idx) != LUA_TNUMBER) return def;   \
        return (T)WrapToU64((double)lua_tonumber(mState, idx)); \
    }
RUDO_INTEGER_READ(signed char)
RUDO_INTEGER_READ(short)
RUDO_INTEGER_READ(int)
RUDO_INTEGER_READ(unsigned char)
RUDO_INTEGER_READ(unsigned short)
RUDO_INTEGER_READ(unsigned int)
RUDO_INTEGER_READ(unsigned long long)
#undef RUDO_INTEGER_READ

// --- element-wise reads and pushes ---------------------------------------------------

int RUDOLuaState::ReadFloats(int idx, float* values, int count) const {
    // Slots without a number leave their element untouched, so callers fill values with defaults
    // first. Reading 1, nil, 3 over {9, 9, 9} leaves {1, 9, 3} and returns 2, the count of numbers
    // found and not the last position read.
    idx = AbsIndex(idx);
    int numbers = 0;
    int top = lua_gettop(mState);
    for (int i = 0; i < count; ++i) {
        int at = idx + i;
        if (at <= 0 || at > top) continue;
        if (lua_type(mState, at) == LUA_TNUMBER) {
            values[i] = (float)lua_tonumber(mState, idx + i);
            ++numbers;
        }
    }
    return numbers;
}

// Pushes the first element deepest, so ReadFloats at the first pushed slot gets them back in
// order. The returned count can serve as a C function's number of results.
int RUDOLuaState::PushFloats(const float* values, int count) const {
    lua_checkstack(mState, count);
    for (int i = 0; i < count; ++i) lua_pushnumber(mState, (lua_Number)values[i]);
    return count;
}

template <>
JBMetaVec2D<float> RUDOLuaState::GetValue<JBMetaVec2D<float>>(int idx, JBMetaVec2D<float> def) const {
    // A vector takes one stack slot per component, and each component falls back on its own:
    // reading 5, nil with the default (1, 2) gives (5, 2).
    float v[2] = {def.x, def.y};
    ReadFloats(idx, v, 2);
    JBMetaVec2D<float> r;
    r.x = v[0];
    r.y = v[1];
    return r;
}

template <>
JBMetaVec3D<float> RUDOLuaState::GetValue<JBMetaVec3D<float>>(int idx, JBMetaVec3D<float> def) const {
    float v[3] = {def.x, def.y, def.z};
    ReadFloats(idx, v, 3);
    JBMetaVec3D<float> r;
    r.x = v[0];
    r.y = v[1];
    r.z = v[2];
    return r;
}

JBMetaVec3D<float> RUDOLuaState::GetVec3D(int idx, float d) const {
    JBMetaVec3D<float> def;
    def.x = def.y = def.z = d;
    return GetValue<JBMetaVec3D<float>>(idx, def);
}

int RUDOLuaState::Push(const JBMetaVec2D<float>& v) const {
    float f[2] = {v.x, v.y};
    return PushFloats(f, 2);
}

int RUDOLuaState::Push(const JBMetaVec3D<float>& v) const {
    float f[3] = {v.x, v.y, v.z};
    return PushFloats(f, 3);
}

// --- engine userdata -------------------------------------------------------------------

namespace {

// Random bits from the system, with the clock and an address mixed in so
// that even a failing random device leaves no fixed value; never 0.
uintptr_t DrawUserDataSecret() {
    uint64_t bits = 0;
    // std::random_device may throw when no source is available; bits then stays 0 and the values
    // mixed in below still fill it.
    try {
        std::random_device device;
        bits = (uint64_t(device()) << 32) ^ device();
    } catch (...) {}
    bits ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull;
    static const int anchor = 0;
    bits ^= uint64_t(reinterpret_cast<uintptr_t>(&anchor)) << 17;
    // The low bit is set before the cast, so the result stays nonzero even where uintptr_t has
    // only 32 bits.
    return static_cast<uintptr_t>(bits | 1u);
}

}  // namespace

// Drawn once, when the program's statics are initialised, and constant from then on.
const uintptr_t RUDOLuaState::sUserDataSecret = DrawUserDataSecret();

// The block holds the object pointer and then a tag derived from the block, so kUserDataBlockSize
// must cover two pointers. The new userdata has no metatable yet, and IsRudoUserdata denies it
// until one with a "rudo" entry is set. Lua owns the block, so the returned pointer is good only
// while the userdata lives.
void** RUDOLuaState::PushPtrUserData(RUDOLuaObject* object) const {
    void** block = static_cast<void**>(lua_newuserdata(mState, kUserDataBlockSize));
    block[0] = object;
    block[1] = reinterpret_cast<void*>(UserDataTag(block));
    return block;
}

// Detaches the object but leaves the tag in the second slot. Does nothing when idx gives no block.
void RUDOLuaState::ClearPtrUserData(int idx) const {
    if (void** block = GetUserDataBlock(idx)) *block = nullptr;
}

// --- stack traces ----------------------------------------------------------------------

std::string RUDOLuaState::GetStackTrace(const char* title, int level) const {
    enum { kFirstLevels = 12, kLastLevels = 10 };
    std::string out = title ? title : "stack traceback:";
    if (!mState) return out + "\n";
    lua_Debug ar;
    bool firstPart = true;
    char buffer[64];
    while (lua_getstack(mState, level++, &ar)) {
        // level has already moved past the entry just fetched, so from a start at 0 this first
        // holds at entry 12, after twelve lines.
        if (level > kFirstLevels && firstPart) {
            firstPart = false;
            // Probes whether enough entries remain to be worth cutting. From level 0, a stack of
            // 23 prints in full, while one of 30 prints 0 to 11, then "...", then 20 to 29.
            if (!lua_getstack(mState, level + kLastLevels, &ar)) {
                --level;  // few enough left: print this one normally
            } else {
                out += "\n\t...";
                while (lua_getstack(mState, level + kLastLevels, &ar)) ++level;
            }
            continue;
        }
        lua_getinfo(mState, "Snl", &ar);
        out += "\n\t";
        out += ar.short_src;
        // C functions have no current line and report -1, so no number follows their source.
        if (ar.currentline > 0) {
            snprintf(buffer, sizeof buffer, ":%d", ar.currentline);
            out += buffer;
        }
        // Prefers the name the call was made by. Without one, the main chunk is named as such, C
        // functions and tail calls show "?", and other functions show where they were defined.
        if (ar.namewhat && *ar.namewhat) {
            out += " in function '";
            out += ar.name ? ar.name : "?";
            out += "'";
        } else if (ar.what && *ar.what == 'm') {
            out += " in main chunk";
        } else if (ar.what && (*ar.what == 'C' || *ar.what == 't')) {
            out += " ?";
        } else {
            out += " in function <";
            out += ar.short_src;
            snprintf(buffer, sizeof buffer, ":%d>", ar.linedefined);
            out += buffer;
        }
    }
    out += "\n";
    return out;
}

std::string RUDOLuaState::GetScriptLine() const {
    lua_Debug ar;
    // Climbs from the innermost call past C functions, which have no current line, to the first
    // one running script code. The result is empty when there is none.
    for (int level = 0; mState && lua_getstack(mState, level, &ar); ++level) {
        if (lua_getinfo(mState, "Sl", &ar) && ar.currentline > 0)
            return std::string(ar.short_src) + ":" + std::to_string(ar.currentline);
    }
    return std::string();
}

void RUDOLuaState::LogStackTrace(uint32_t level, JBVfsFile* file, const char* title, int startLevel) const {
    JBLog* log = JBLog::Current();
    // Building the trace walks the whole stack, so a disabled level returns before paying for it.
    if (!log->IsEnabled(level)) return;
    std::string trace = GetStackTrace(title, startLevel);
    log->LogText(level, file, trace.c_str());
}

// --- tables ------------------------------------------------------------------------------

void RUDOLuaState::PushField(int idx, const char* name) const {
    if (!CanIndex(mState, idx)) {
        lua_pushnil(mState);
        return;
    }
    lua_getfield(mState, idx, name);
}

void RUDOLuaState::PushIndexedField(int idx, int key) const {
    // The key is pushed before the table is read, which would shift a relative index.
    idx = AbsIndex(idx);
    if (!CanIndex(mState, idx)) {
        lua_pushnil(mState);
        return;
    }
    lua_pushinteger(mState, key);
    lua_gettable(mState, idx);
}

// Pushes the field only when it returns true; on false the stack is as it was, so callers pop only
// after success.
bool RUDOLuaState::PushFieldIfType(int idx, const char* name, int type) const {
    if (!CanIndex(mState, idx)) return false;
    lua_getfield(mState, idx, name);
    if (lua_type(mState, -1) == type) return true;
    lua_pop(mState, 1);
    return false;
}

bool RUDOLuaState::PushIndexedFieldIfType(int idx, int key, int type) const {
    // PushIndexedField pushes one value in every case, which is why a mismatch can pop one without
    // further tests.
    PushIndexedField(idx, key);
    if (lua_type(mState, -1) == type) return true;
    lua_pop(mState, 1);
    return false;
}

// The lowest nil is the key that starts lua_next; the two above it stand in for the key copy and
// value that TableIteratorNext drops first. Pass the returned index on to it, since a relative one
// would no longer fit.
int RUDOLuaState::PushTableIterator(int idx) const {
    idx = AbsIndex(idx);
    lua_pushnil(mState);
    lua_pushnil(mState);
    lua_pushnil(mState);
    return idx;
}

// At each call the stack must end with the continuation key, the key copy and the value, so a loop
// body has to pop whatever it pushes. It may change the copy, as the next step uses the key
// beneath. When this returns false, the iterator's slots are gone.
bool RUDOLuaState::TableIteratorNext(int tableIdx) const {
    lua_settop(mState, -3);  // keep only the continuation key
    if (lua_type(mState, tableIdx) != LUA_TTABLE) {
        lua_pop(mState, 1);
        return false;
    }
    if (!lua_next(mState, tableIdx)) return false;
    lua_pushvalue(mState, -2);  // key, value, key copy
    lua_insert(mState, -2);     // key, key copy, value
    return true;
}

// A shallow copy: nested tables are shared with the source, and so is the metatable, which is set
// rather than copied. Pushes nil for anything that is not a table.
void RUDOLuaState::PushTableCopy(int idx) const {
    if (lua_type(mState, idx) != LUA_TTABLE) {
        lua_pushnil(mState);
        return;
    }
    idx = AbsIndex(idx);
    lua_newtable(mState);
    int copy = lua_gettop(mState);
    CopyTableEntries(idx, copy);
    if (lua_getmetatable(mState, idx)) lua_setmetatable(mState, copy);
}

// Reads and writes raw, so no metamethod runs. Keys already in the target are overwritten and its
// other keys stay.
void RUDOLuaState::CopyTableEntries(int from, int to) const {
    from = AbsIndex(from);
    to = AbsIndex(to);
    lua_pushnil(mState);
    while (lua_next(mState, from)) {
        // lua_rawset uses up a key and the value, so it gets the copy and the original key remains
        // for lua_next.
        lua_pushvalue(mState, -2);  // key, value, key copy
        lua_insert(mState, -2);     // key, key copy, value
        lua_rawset(mState, to);
    }
}

// table must be an absolute or pseudo index, because it is used after the key has been pushed.
// True leaves the table on top; false pushes nothing. A value under the key that is not a table
// counts as missing and is replaced when make is set.
bool RUDOLuaState::PushKeyedTable(lua_State* L, int table, const void* key, bool make) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, table);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    if (!make) return false;
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    // The store takes this second reference, so the new table is still on top for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, table);
    return true;
}

// Sets the global "arg" with the program at -1 and the script at 0, replacing any earlier one. It
// stays on the stack only when noPush is false.
void RUDOLuaState::PushArgTable(const char* programName, const char* scriptName, bool noPush) const {
    lua_newtable(mState);
    lua_pushnumber(mState, -1);
    Push(programName);
    lua_rawset(mState, -3);
    lua_pushnumber(mState, 0);
    Push(scriptName);
    lua_rawset(mState, -3);
    lua_setglobal(mState, "arg");
    if (!noPush) lua_getglobal(mState, "arg");
}

// --- calls and errors ------------------------------------------------------------------

namespace {
std::atomic<lua_CFunction> gErrorHandler{nullptr};
}  // namespace

// One handler serves all states; null brings back DefaultErrorHandler.
void RUDOLuaState::SetErrorHandler(lua_CFunction handler) { gErrorHandler.store(handler); }

lua_CFunction RUDOLuaState::GetErrorHandler() {
    // Loaded once, so that the test and the returned value agree even if another thread changes
    // the handler in between.
    lua_CFunction handler = gErrorHandler.load();
    return handler ? handler : &DefaultErrorHandler;
}

// Runs as the message handler of lua_pcall, with the error value at index 1. It prints here and
// returns nothing, so lua_pcall hands back nil and LogErrors does not print the message a second
// time. An error value that is neither string nor number gives only the trace.
int RUDOLuaState::DefaultErrorHandler(lua_State* L) {
    RUDOLuaState state(L);
    int t = lua_type(L, 1);
    const bool text = t == LUA_TSTRING || t == LUA_TNUMBER;
    const std::string message = text ? std::string(lua_tostring(L, 1)) + "\n" : std::string();
    // Level 0 is this handler itself, so the trace starts one level up.
    const std::string trace = state.GetStackTrace(nullptr, 1);
    // An error that recurs at every step from the same place is printed
    // once, then counted.
    RUDOErrorRepeats* repeats = RUDOErrorRepeats::Affirm();
    // The message and trace together tell one error from another, so the same message from a
    // different place is still printed.
    if (repeats && !repeats->Admit(message + trace)) return 0;
    JBLog* log = JBLog::Current();
    if (text) log->LogF(LOG_REPORT, nullptr, "%s", message.c_str());
    if (log->IsEnabled(LOG_ERROR)) log->LogText(LOG_ERROR, nullptr, trace.c_str());
    return 0;
}

int RUDOLuaState::DebugCall(int nArgs, int nResults) const {
    // Finds the function below its arguments: with five values and nArgs 2 it is at 3. The handler
    // is slipped in there, under the function, where lua_pcall can refer to it by a fixed index.
    int base = AbsIndex(-(nArgs + 1));
    lua_pushcfunction(mState, GetErrorHandler());
    lua_insert(mState, base);
    int status = lua_pcall(mState, nArgs, nResults, base);
    if (status == 0) {
        // After success the results lie above the handler, so removing it moves them down to start
        // at base.
        lua_remove(mState, base);
    } else {
        LogErrors(LOG_ERROR, nullptr, status);
    }
    return status;
}

// A status of 0 returns false and leaves the stack alone. Otherwise the error value is popped
// whether or not it was printed, and only strings and numbers are.
bool RUDOLuaState::LogErrors(uint32_t level, JBVfsFile* file, int status) const {
    if (status == 0) return false;
    int t = lua_type(mState, -1);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
        JBLog::Current()->LogF(level, file, "-- %s\n", lua_tostring(mState, -1));
    }
    lua_pop(mState, 1);
    return true;
}
