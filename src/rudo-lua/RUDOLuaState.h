// The wrapper of one Lua stack that every native function called from Lua,
// and every engine routine that touches the Lua stack, works through.
//
// Sections of this header:
//   1. Lua type numbers and names
//   2. RUDOLuaState: stack and counting
//   3. tests (never raise, never change the stack)
//   4. parameter checks (type letters) and the two complaints
//   5. typed reads with defaults (GetValue<T>; structured values)
//   6. engine objects in userdata (the tag that tells them apart)
//   7. stack traces
//   8. pushing (scalars, handles, structured values)
//   9. tables: fields, walks, copies, the "arg" table
//  10. protected calls and error logging
//  11. string codecs (base64, hex, deflate)
//  12. RUDOScopedLuaState
//
// A binding reads like this:
//
//     static int _setLoc(lua_State* L) {
//         RUDOLuaState state(L);
//         if (!RUDOLogMgr::CheckParams(state, "UNN")) return 0;   (faces do this: object/README.md)
//         RUDOTransform* self = state.GetLuaObject<RUDOTransform>(1, true);
//         if (!self) return 0;
//         float x = state.GetValue<float>(2, 0.0f);
//         ...
//         return state.Push(self->GetLoc());   // structured pushes return their count
//     }
//
// Reads never raise Lua errors: a value of the wrong type (or an absent one)
// yields the caller's default. Numbers are never taken from strings, strings
// never from numbers, booleans never from anything but booleans.
//
// Engine userdata. An engine object reaches Lua as a full userdata whose block
// is exactly two words: the pointer to the object's RUDOLuaObject part, and a
// TAG, the block's own address mixed with a secret drawn once per process
// (never given to scripts). Such a userdata is made only by PushPtrUserData.
// GetUserDataObject accepts a userdata only when its block has that size and
// its tag matches, so a foreign userdata (an io file, an lpeg pattern, an lfs
// directory, a copy of an engine block's bytes elsewhere) is never read as an
// object; the test costs two C API calls and no table lookup. When an object
// lets go of its userdata it must call ClearPtrUserData on it, so that a stale
// userdata still around in Lua reads as null instead of a freed address.
// IsRudoUserdata is the separate test for the "rudo" field of the metatable
// (the ref table), used where the ref-table layout matters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include <lua.hpp>

#include "jb-core/JBRTTI.h"

#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"

struct JBColorVec;
template <typename T>
struct JBMetaRect;
struct JBBox;
struct JBQuad;
struct JBQuaternion;
template <typename T>
struct JBMetaAffine2D;
template <typename T>
struct JBMetaAffine3D;
struct JBMatrix3x3;
struct JBMatrix4x4;
class RUDOLuaObject;
class RUDOLuaRef;
class RUDOLuaOwnedRef;
class JBStream;
class JBStreamAdapter;
class RUDOShader;
struct JBVfsFile;

class RUDOLuaState {
public:
    // --- 1. Lua type numbers: those of the C API (none -1 .. thread 8) ------
    static const char* GetLuaTypeName(int type);  // "none", "nil", ..., "unknown"

    RUDOLuaState() = default;
    RUDOLuaState(lua_State* L) : mState(L) {}  // implicit on purpose
    virtual ~RUDOLuaState() {}

    lua_State* GetLuaState() const { return mState; }
    operator lua_State*() const { return mState; }
    bool IsValid() const { return mState != nullptr; }

    // --- 2. stack and counting ---------------------------------------------
    int AbsIndex(int idx) const { return idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(mState) + idx + 1 : idx; }
    int GetTop() const { return lua_gettop(mState); }
    void SetTop(int idx) const { lua_settop(mState, idx); }
    void Pop(int n) const { lua_settop(mState, -n - 1); }
    void CopyToTop(int idx) const { lua_pushvalue(mState, idx); }
    int CountFrom(int idx) const { return lua_gettop(mState) - idx + 1; }
    size_t GetLength(int idx) const { return lua_objlen(mState, idx); }
    int GetType(int idx) const { return lua_type(mState, idx); }

    // --- 3. tests ------------------------------------------------------------
    bool IsType(int idx, int type) const { return lua_type(mState, idx) == type; }
    bool IsNil(int idx) const { return lua_type(mState, idx) == LUA_TNIL; }
    bool IsNilOrNone(int idx) const { return lua_type(mState, idx) <= LUA_TNIL; }
    bool IsTableOrUserData(int idx) const {
        int t = lua_type(mState, idx);
        return t == LUA_TTABLE || t == LUA_TUSERDATA;
    }
    // A boolean: its value; nil: false; anything else (absent included): true.
    bool IsTrue(int idx) const {
        int t = lua_type(mState, idx);
        if (t == LUA_TBOOLEAN) return lua_toboolean(mState, idx) != 0;
        return t != LUA_TNIL;
    }
    bool HasField(int idx, const char* name) const;
    bool HasKeys(int idx) const;
    bool IsRudoUserdata(int idx) const;
    bool AreAllInRange(int idx, unsigned count, double min, double max, double def) const;
    bool AreAllEqual(int idx, unsigned count, double value, double def) const {
        return AreAllInRange(idx, count, value, value, def);
    }

    // --- 4. parameter checks ---------------------------------------------------
    // Letters: B boolean, C thread, F function, L light userdata, N number,
    // S string, T table, U full userdata, - nil or absent, @ anything but nil
    // (fails silently); any other character skips its position.
    // The Lua type a letter asks for; LUA_TNONE for letters that skip their
    // position, -2 for "@" (anything but nil).
    static int GetLetterType(char c);
    // Whom a check is for, so that its report names the class and method and
    // counts the arguments as the reference does: argument 1 at stack index
    // `first` (after the object of an instance method, or a class table a
    // class function skips). Without one the report names what the call
    // stack tells.
    struct Callee {
        const char* owner;  // the class's script name
        const char* name;   // the method's
        bool method;        // called as object:name(...)
        int first;
    };
    // The report of a mismatch reads "Param type mismatch at position %d:
    // expected a '%s' but got a '%s'" and then names the callee, the argument
    // and what it wants.
    bool CheckParams(int idx, const char* letters, bool verbose, const Callee* callee = nullptr) const;
    // "Bad cast at position %d: unexpected '%s'" at LOG_ERROR with this state,
    // then the callee (from the call stack), the argument and, given the
    // record of the class wanted, its script name.
    void ReportBadCast(int idx, const char* typeName, const RTTITypeRecord* wanted = nullptr,
                       const Callee* callee = nullptr) const;
    // " (RUDOProp:setLoc, argument 2, which wants a number)": the callee and
    // the argument at stack index idx (and what it wants, when given), for
    // reports about one argument of the running call; empty when no call
    // runs.
    std::string DescribeArgument(int idx, const Callee* callee, const char* wants) const;

    // --- 5. typed reads --------------------------------------------------------
    // Scalars: bool, signed/unsigned char, short, int, unsigned long long,
    // float, double, const char*. Structured values read consecutive stack
    // values in the Lua order (whatever the storage order), each element
    // separately, keeping the default's element where a value is not a
    // number: JBMetaVec2D<float> (x y), JBMetaVec3D<float> (x y z),
    // JBQuaternion (x y z w), JBMetaRect<float> (xMin yMin xMax yMax, see
    // the .cpp for the one- and two-number forms), JBBox (min xyz, max xyz;
    // all six or the whole default), JBMetaAffine2D<float> (two rows of
    // three), JBMetaAffine3D<float> (three rows of four), JBMatrix3x3 and
    // JBMatrix4x4 (row by row).
    template <typename T>
    T GetValue(int idx, T def) const;
    // JBColorVec (r g b a) with four separate defaults.
    template <typename T>
    T GetValue(int idx, float r, float g, float b, float a) const;
    // JBQuad: the x, y of the four corners; 0 for each missing element.
    template <typename T>
    T GetValue(int idx) const;
    JBColorVec GetVec4D(int idx, const JBColorVec& def) const;
    JBBox GetBox(int idx) const;  // 0 for each missing element
    // 6, 9, 12 or 16 values widened into a 4x4; identity for any other count.
    JBMatrix4x4 GetMatrix(int idx, int count) const;

    // The generic element-wise read and push every structured value uses:
    // each of `count` positions from idx that holds a number replaces that
    // element of `values`; others keep theirs. Returns how many were numbers.
    int ReadFloats(int idx, float* values, int count) const;
    int PushFloats(const float* values, int count) const;

    JBMetaVec3D<float> GetVec3D(int idx, float d) const;
    uint32_t GetColor32(int idx, float r, float g, float b, float a) const;

    // --- 6. engine objects -------------------------------------------------------
    // The object pointer of the tagged engine userdata at idx; null for any
    // other value, a foreign userdata, or a userdata whose object has gone.
    // Inline: it is on the path of every method call.
    RUDOLuaObject* GetUserDataObject(int idx) const {
        void** block = GetUserDataBlock(idx);
        return block ? static_cast<RUDOLuaObject*>(*block) : nullptr;
    }
    // The block of the tagged engine userdata at idx (its first word, the
    // object pointer, may already be null); null for any other value. No
    // type test is needed first: lua_touserdata answers null for anything
    // but a userdata, and a light userdata measures 0, so the tag word is
    // read only from a full userdata of the engine's block size (asking the
    // size of a number would turn the number on the stack into a string).
    void** GetUserDataBlock(int idx) const { return UserDataBlockAt(mState, idx); }
    static void** UserDataBlockAt(lua_State* L, int idx) {
        void** block = static_cast<void**>(lua_touserdata(L, idx));
        if (!block || lua_objlen(L, idx) != kUserDataBlockSize) return nullptr;
        return reinterpret_cast<uintptr_t>(block[1]) == UserDataTag(block) ? block : nullptr;
    }
    // The size of an engine userdata's block, and the tag its second word holds.
    static constexpr size_t kUserDataBlockSize = 2 * sizeof(void*);
    static uintptr_t UserDataTag(const void* block) { return reinterpret_cast<uintptr_t>(block) ^ sUserDataSecret; }

    // A shader argument: a number names a built-in shader (null past the
    // last id), anything else must be a shader userdata (another class is
    // reported as a bad cast). Defined by the graphics area, which owns
    // shaders; only code linked with it may call it.
    RUDOShader* GetShader(int idx) const;

    // The engine object at idx cast to T; null without a report when the value
    // is not an engine userdata; null with the bad-cast report (when verbose)
    // when the object is not a T.
    template <typename T>
    T* GetLuaObject(int idx, bool verbose) const {
        // O is RUDOLuaObject, spelled so that it is looked at only here, where
        // the caller (a binding of a RUDOLuaObject class) has it complete.
        using O = std::conditional_t<sizeof(T) != 0, RUDOLuaObject, void>;
        O* object = static_cast<O*>(static_cast<void*>(GetUserDataObject(idx)));
        if (!object) return nullptr;
        const RTTIBase* base = object;
        T* cast = AsType<T>(base);
        // Reported through a copy of the state, so that a method's call whose
        // argument this is keeps its reader in registers (RunMethodRow).
        if (!cast && verbose) RUDOLuaState(mState).ReportBadCast(idx, base->TypeName(), RTTITypeRecord::Get<T>());
        return cast;
    }

    // Pushes a new tagged engine userdata holding `object`; returns its
    // block. The caller gives it its metatable.
    void** PushPtrUserData(RUDOLuaObject* object) const;
    // Nulls the pointer of the tagged engine userdata at idx (no-op for any
    // other value). Called when an object detaches its userdata.
    void ClearPtrUserData(int idx) const;

    // --- 7. stack traces -------------------------------------------------------
    // The call stack from `level` in the layout of the standard traceback: the
    // first 12 levels, "\n\t..." and the last 10 when deeper; ends with "\n".
    // A null title gives "stack traceback:".
    std::string GetStackTrace(const char* title, int level) const;
    // GetStackTrace(title, startLevel) written as plain text to the log at
    // `level` (to `file`, or the log's default output when null).
    void LogStackTrace(uint32_t level, JBVfsFile* file, const char* title, int startLevel) const;
    // The script line nearest the top of the stack ("main.lua:3"): where the
    // running native call was asked for; empty when no script runs.
    std::string GetScriptLine() const;

    // --- 8. pushing ----------------------------------------------------------------
    void Push(bool value) const { lua_pushboolean(mState, value ? 1 : 0); }
    void Push(int value) const { lua_pushnumber(mState, (lua_Number)value); }
    void Push(unsigned int value) const { lua_pushnumber(mState, (lua_Number)value); }
    void Push(unsigned short value) const { lua_pushnumber(mState, (lua_Number)value); }
    void Push(float value) const { lua_pushnumber(mState, (lua_Number)value); }
    void Push(double value) const { lua_pushnumber(mState, (lua_Number)value); }
    void Push(unsigned long long value) const { lua_pushnumber(mState, (lua_Number)value); }
    void Push(const char* value) const {
        if (value) lua_pushstring(mState, value);
        else lua_pushnil(mState);
    }
    void Push(const std::string& value) const { lua_pushlstring(mState, value.data(), value.size()); }
    void Push(const void* bytes, size_t size) const { lua_pushlstring(mState, (const char*)bytes, size); }
    void Push(lua_CFunction fn) const { lua_pushcfunction(mState, fn); }
    // A light userdata. Note: an engine object pointer whose class is not
    // complete at the call site would land here; include the class's header.
    void Push(void* lightUserData) const { lua_pushlightuserdata(mState, lightUserData); }
    void PushNil() const { lua_pushnil(mState); }
    // nil for null; else the object's userdata, binding it on first use.
    void Push(RUDOLuaObject* object) const;
    void Push(const RUDOLuaRef& ref) const;
    void Push(const RUDOLuaOwnedRef& ref) const;
    // Structured pushes return how many numbers they pushed.
    int Push(const JBMetaVec2D<float>& v) const;
    int Push(const JBMetaVec3D<float>& v) const;
    int Push(const JBColorVec& v) const;             // 4
    int Push(const JBMetaRect<float>& v) const;      // 4: xMin yMin xMax yMax
    int Push(const JBBox& v) const;                  // 6
    int Push(const JBQuad& v) const;                 // 8
    int Push(const JBMetaAffine3D<float>& v) const;  // 12, row by row
    int Push(const JBMatrix4x4& v) const;            // 16, row by row

    // --- 9. tables -------------------------------------------------------------------
    // t[name] (metamethods apply); nil for a value that cannot be indexed.
    void PushField(int idx, const char* name) const;
    void PushIndexedField(int idx, int key) const;
    bool PushFieldIfType(int idx, const char* name, int type) const;
    bool PushIndexedFieldIfType(int idx, int key, int type) const;
    // t[name] = value when the value at idx is a table or full userdata.
    template <typename V>
    void SetField(int idx, const char* name, V value) const {
        if (!IsTableOrUserData(idx)) return;
        idx = AbsIndex(idx);
        Push(value);
        lua_setfield(mState, idx, name);
    }
    template <typename V>
    void SetField(int idx, int key, V value) const {
        if (!IsTableOrUserData(idx)) return;
        idx = AbsIndex(idx);
        lua_pushnumber(mState, key);
        Push(value);
        lua_settable(mState, idx);
    }
    // Walk: for (int t = s.PushTableIterator(i); s.TableIteratorNext(t);) { key at -2, value at -1 }
    int PushTableIterator(int idx) const;
    bool TableIteratorNext(int tableIdx) const;
    void PushTableCopy(int idx) const;
    // Every entry of the table at `from` set raw into the table at `to`.
    void CopyTableEntries(int from, int to) const;
    // The table under the address `key` (a light userdata key) in the table
    // at `table` (an absolute or pseudo index), pushed. When it is absent:
    // made there with `make`; otherwise nothing is pushed and the answer is
    // false.
    static bool PushKeyedTable(lua_State* L, int table, const void* key, bool make);
    // The registry's table under the address `key`, pushed; made on first
    // use. For the engine's own per-state tables.
    static void PushRegistryTable(lua_State* L, const void* key) { PushKeyedTable(L, LUA_REGISTRYINDEX, key, true); }
    void PushArgTable(const char* programName, const char* scriptName, bool noPush) const;

    // --- 10. calls and errors ---------------------------------------------------------
    // Protected call of the function below its nArgs arguments, with the
    // installed error handler; returns the Lua status (0 success). On
    // failure one value (the handler) is left where the function was.
    int DebugCall(int nArgs, int nResults) const;
    // The handler of every DebugCall: the runtime installs its traceback
    // (which can defer to a script function); until then, and under it as
    // the fallback, the default prints the message and the stack trace.
    static void SetErrorHandler(lua_CFunction handler);
    static lua_CFunction GetErrorHandler();
    static int DefaultErrorHandler(lua_State* L);
    // When status is not 0: "-- %s\n" with the text at the top (if it has one),
    // then pop one value. True when status was not 0.
    bool LogErrors(uint32_t level, JBVfsFile* file, int status) const;

    // --- 11. string codecs ------------------------------------------------------------
    // Each reads the string at idx and pushes the converted bytes; false (and
    // nothing pushed) for a value that is not a string.
    bool Base64Decode(int idx) const;
    bool Base64Encode(int idx) const;
    bool HexDecode(int idx) const;
    bool HexEncode(int idx) const;
    bool Inflate(int idx, int windowBits) const;
    bool Deflate(int idx, int level, int windowBits) const;
    // The generic forms: the string at idx read through a reader adapter,
    // or written through a writer adapter (closed, so it flushes), and the
    // bytes that come out pushed as one string.
    bool ReadThrough(int idx, JBStreamAdapter& reader) const;
    bool WriteThrough(int idx, JBStreamAdapter& writer) const;

protected:
    lua_State* mState = nullptr;

    // A number truncated toward zero and reduced modulo 2^64, as the integer
    // reads take it (non-finite values give 0).
    static uint64_t WrapToU64(double d);

private:
    // Drawn once per process before main runs (RUDOLuaState.cpp).
    static const uintptr_t sUserDataSecret;
};

// The scalar reads: the integer ones are defined in RUDOLuaState.cpp; the
// ones every binding uses for its arguments are inline here.
template <>
inline bool RUDOLuaState::GetValue<bool>(int idx, bool def) const {
    return lua_type(mState, idx) == LUA_TBOOLEAN ? lua_toboolean(mState, idx) != 0 : def;
}
template <>
inline float RUDOLuaState::GetValue<float>(int idx, float def) const {
    return lua_type(mState, idx) == LUA_TNUMBER ? (float)lua_tonumber(mState, idx) : def;
}
template <>
inline double RUDOLuaState::GetValue<double>(int idx, double def) const {
    return lua_type(mState, idx) == LUA_TNUMBER ? (double)lua_tonumber(mState, idx) : def;
}
template <>
inline const char* RUDOLuaState::GetValue<const char*>(int idx, const char* def) const {
    return lua_type(mState, idx) == LUA_TSTRING ? lua_tostring(mState, idx) : def;
}
template <>
signed char RUDOLuaState::GetValue<signed char>(int idx, signed char def) const;
template <>
short RUDOLuaState::GetValue<short>(int idx, short def) const;
template <>
int RUDOLuaState::GetValue<int>(int idx, int def) const;
template <>
unsigned char RUDOLuaState::GetValue<unsigned char>(int idx, unsigned char def) const;
template <>
unsigned short RUDOLuaState::GetValue<unsigned short>(int idx, unsigned short def) const;
template <>
unsigned int RUDOLuaState::GetValue<unsigned int>(int idx, unsigned int def) const;
template <>
unsigned long long RUDOLuaState::GetValue<unsigned long long>(int idx, unsigned long long def) const;
template <>
JBMetaVec2D<float> RUDOLuaState::GetValue<JBMetaVec2D<float>>(int idx, JBMetaVec2D<float> def) const;
template <>
JBMetaVec3D<float> RUDOLuaState::GetValue<JBMetaVec3D<float>>(int idx, JBMetaVec3D<float> def) const;
template <>
JBQuaternion RUDOLuaState::GetValue<JBQuaternion>(int idx, JBQuaternion def) const;
template <>
JBMetaRect<float> RUDOLuaState::GetValue<JBMetaRect<float>>(int idx, JBMetaRect<float> def) const;
template <>
JBBox RUDOLuaState::GetValue<JBBox>(int idx, JBBox def) const;
template <>
JBMetaAffine2D<float> RUDOLuaState::GetValue<JBMetaAffine2D<float>>(int idx, JBMetaAffine2D<float> def) const;
template <>
JBMetaAffine3D<float> RUDOLuaState::GetValue<JBMetaAffine3D<float>>(int idx, JBMetaAffine3D<float> def) const;
template <>
JBMatrix3x3 RUDOLuaState::GetValue<JBMatrix3x3>(int idx, JBMatrix3x3 def) const;
template <>
JBMatrix4x4 RUDOLuaState::GetValue<JBMatrix4x4>(int idx, JBMatrix4x4 def) const;
template <>
JBColorVec RUDOLuaState::GetValue<JBColorVec>(int idx, float r, float g, float b, float a) const;
template <>
JBQuad RUDOLuaState::GetValue<JBQuad>(int idx) const;

// --- 12. A state that puts the stack top back where it found it. -------------
class RUDOScopedLuaState : public RUDOLuaState {
public:
    RUDOScopedLuaState() = default;
    RUDOScopedLuaState(const RUDOLuaState& state) : RUDOLuaState(state.GetLuaState()) { Remember(); }
    RUDOScopedLuaState(lua_State* L) : RUDOLuaState(L) { Remember(); }
    RUDOScopedLuaState(const RUDOScopedLuaState&) = delete;
    RUDOScopedLuaState& operator=(const RUDOScopedLuaState&) = delete;
    ~RUDOScopedLuaState() override { Restore(); }

    // Re-aims an (empty or used) scoped state at L: restores the old stack
    // first, then remembers L's current top. Used by the Get*Scoped calls.
    void Reset(lua_State* L) {
        Restore();
        mState = L;
        Remember();
    }
    int CountPushed() const { return mState ? lua_gettop(mState) - mRestoreTop : 0; }
    int GetRestoreTop() const { return mRestoreTop; }

private:
    void Remember() { mRestoreTop = mState ? lua_gettop(mState) : 0; }
    void Restore() {
        if (mState && lua_gettop(mState) != mRestoreTop) lua_settop(mState, mRestoreTop);
    }
    int mRestoreTop = 0;
};
