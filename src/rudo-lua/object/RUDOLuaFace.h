// The script face of a class: one table of rows (name, letters, body), in a
// file of its own beside the class (RUDOThingLua.cpp). See README.md in this
// folder for the writer's guide.
//
//     RUDO_LUA_FACE(RUDOThing) {
//         face.Constants({{"EVENT_DONE", RUDOThing::EVENT_DONE}});
//         face.Methods({
//             {"setLoc", "UNN", [](RUDOThing& self, RUDOLuaCall& call) {
//                  float x = call.Next(0.0f), y = call.Next(0.0f);
//                  self.SetLoc(x, y);
//              }},
//             {"getLoc", "U", [](RUDOThing& self, RUDOLuaCall& call) { call.Return(self.GetLoc()); }},
//         });
//         face.Functions({{"makeDefault", "", [](RUDOLuaCall& call) { call.Return(new RUDOThing); }}});
//     }
//
// Rows:
//   Methods    instance methods (interface table) of a factory class; for a
//              singleton class they go into its class table, with the
//              singleton as self. Letters are checked from argument 1 (the
//              object: "U..." for instances); reads start after it.
//   Functions  class functions (the class table): no self. Calling with a
//              dot or a colon is the same: an argument 1 that is a class
//              table is skipped. Letters are checked from the first real
//              argument. Singleton methods skip it the same way.
//   Constants  numbers or strings in the class table.
//
// What the rows of a method need not do (the face does it once): the type
// letters check (while type checking is on), finding the object (engine
// userdata only, stale ones read as null), the cast to the class (cached per
// row), the result count (Return counts what it pushes). A method whose
// check fails returns nothing.
//
// Inherited rows come from the type records: a class lists only its own
// rows; every base's rows are put in first (bases before derived classes,
// so an override wins). The class declares its face with one of
// RUDO_LUA_FACTORY_CLASS, RUDO_LUA_SINGLETON_CLASS, RUDO_LUA_ENGINE_CLASS
// (RUDOLuaClassTemplates.h) or, for a base with rows of its own that is no
// class of its own, RUDO_LUA_FACE_BASE; a declared face that is not defined
// is a link error, never a silently missing table.
#pragma once

#include <atomic>
#include <exception>
#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/JBRTTI.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaObject.h"

#include "jb-math/JBColorVec.h"

// --- values: how many stack positions a read takes, and pushing with a count --

template <class V>
struct RUDOLuaWidth : std::integral_constant<int, 1> {};
template <>
struct RUDOLuaWidth<JBMetaVec2D<float>> : std::integral_constant<int, 2> {};
template <>
struct RUDOLuaWidth<JBMetaVec3D<float>> : std::integral_constant<int, 3> {};
template <>
struct RUDOLuaWidth<JBQuaternion> : std::integral_constant<int, 4> {};
template <>
struct RUDOLuaWidth<JBMetaRect<float>> : std::integral_constant<int, 4> {};
template <>
struct RUDOLuaWidth<JBBox> : std::integral_constant<int, 6> {};
template <>
struct RUDOLuaWidth<JBMetaAffine2D<float>> : std::integral_constant<int, 6> {};
template <>
struct RUDOLuaWidth<JBMetaAffine3D<float>> : std::integral_constant<int, 12> {};
template <>
struct RUDOLuaWidth<JBMatrix3x3> : std::integral_constant<int, 9> {};
template <>
struct RUDOLuaWidth<JBMatrix4x4> : std::integral_constant<int, 16> {};

// Pushes each value (structured ones as their numbers); returns how many
// stack values that made.
template <class... V>
inline int RUDOLuaPushValues(const RUDOLuaState& state, const V&... values) {
    int count = 0;
    [[maybe_unused]] auto one = [&](const auto& value) {
        if constexpr (std::is_same<decltype(state.Push(value)), int>::value) {
            count += state.Push(value);
        } else {
            state.Push(value);
            ++count;
        }
    };
    (one(values), ...);
    return count;
}

// --- the call: an argument reader that advances by itself, and the results --

class RUDOLuaCall : public RUDOLuaState {
public:
    RUDOLuaCall(lua_State* L, int first) : RUDOLuaState(L), mNext(first) {}

    // The next argument as V, or `def` when it is absent or of another type;
    // structured values take their width (a JBMetaVec2D<float> two numbers).
    template <class V>
    __attribute__((always_inline)) V Next(V def) {
        if constexpr (kReadsNumber<V>) {
            // A position known to hold a number: read by the entry already
            // (see ReadNumbers), or shown to be one by the letters. One test
            // for both, as every read of a number makes it; a call that
            // knows of none (most rows whose numbers are optional) makes
            // only the first comparison.
            unsigned bit = static_cast<unsigned>(mNext) - static_cast<unsigned>(mKnownFrom);
            if (mKnownNumbers != 0 && bit < 32 && (mKnownNumbers >> bit & 1u)) {
                if (bit < mReadCount) {
                    ++mNext;
                    if constexpr (std::is_floating_point<V>::value) return static_cast<V>(mRead[bit]);
                    else return static_cast<V>(WrapToU64(mRead[bit]));
                }
                if constexpr (std::is_floating_point<V>::value) return static_cast<V>(lua_tonumber(mState, mNext++));
            }
        }
        V value = GetValue<V>(mNext, def);
        mNext += RUDOLuaWidth<V>::value;
        return value;
    }
    // Four numbers as a colour, each with its own default.
    JBColorVec NextColor(float r, float g, float b, float a) {
        JBColorVec value = GetValue<JBColorVec>(mNext, r, g, b, a);
        mNext += 4;
        return value;
    }
    // The next argument as an engine object of class O; null (with the
    // bad-cast report when `verbose`) when it is none.
    template <class O>
    O* NextObject(bool verbose = true) {
        return GetLuaObject<O>(mNext++, verbose);
    }
    // --- checked reads: numbers a class can serve only within bounds --------
    // Counts and sizes, 1-based indices, integers of a stated range, and
    // finite values for libraries that cannot take NaN or infinity. A value
    // outside is refused: one report naming the method, the argument (`what`)
    // and the range, and the read answers false, so that the body returns
    // without acting on it. An absent argument (or one of another type) takes
    // the default, which the body chooses within range; `out` is set either
    // way. The check costs a few compares on the call path; the report, with
    // the method's name looked up, only happens when a value is refused.
    //   NextCount   an integer in [0, limit]
    //   NextIndex   an integer in [1, size], handed out 0-based
    //   NextInt     an integer in [min, max]
    //   NextFinite  any finite number
    bool NextCount(uint32_t& out, uint64_t limit, const char* what, uint32_t def = 0) {
        double v;
        if (limit > UINT32_MAX) limit = UINT32_MAX;
        if (!NextRaw(v, def)) return (out = def), true;
        if (v >= 0.0 && v <= static_cast<double>(limit) && v == static_cast<double>(static_cast<uint64_t>(v))) {
            out = static_cast<uint32_t>(v);
            return true;
        }
        out = def;
        return Refuse(mState, what, v, 0.0, static_cast<double>(limit), "an integer");
    }
    bool NextIndex(uint32_t& out, uint64_t size, const char* what) {
        double v;
        if (size > UINT32_MAX) size = UINT32_MAX;
        if (!NextRaw(v, 0.0)) v = 0.0;  // absent: refused below, as 0 would be
        if (v >= 1.0 && v <= static_cast<double>(size) && v == static_cast<double>(static_cast<uint64_t>(v))) {
            out = static_cast<uint32_t>(v) - 1u;
            return true;
        }
        out = 0;
        return Refuse(mState, what, v, 1.0, static_cast<double>(size),
                      size ? "an index" : "an index (nothing is there)");
    }
    bool NextInt(int32_t& out, int64_t min, int64_t max, const char* what, int32_t def = 0) {
        double v;
        if (min < INT32_MIN) min = INT32_MIN;
        if (max > INT32_MAX) max = INT32_MAX;
        if (!NextRaw(v, def)) return (out = def), true;
        if (v >= static_cast<double>(min) && v <= static_cast<double>(max) &&
            v == static_cast<double>(static_cast<int64_t>(v))) {
            out = static_cast<int32_t>(v);
            return true;
        }
        out = def;
        return Refuse(mState, what, v, static_cast<double>(min), static_cast<double>(max), "an integer");
    }
    template <class F, class = std::enable_if_t<std::is_floating_point<F>::value>>
    bool NextFinite(F& out, const char* what, F def = 0) {
        double v;
        if (!NextRaw(v, def)) return (out = def), true;
        // A double beyond the float's range would turn infinite on the way.
        double most = static_cast<double>(std::numeric_limits<F>::max());
        if (v >= -most && v <= most) {
            out = static_cast<F>(v);
            return true;
        }
        out = def;
        return Refuse(mState, what, v, -most, most, "a finite number");
    }
    // The name of the running method or function as the script called it
    // ("?" when Lua cannot tell), for reports.
    const char* CalledName() const { return CalledNameIn(mState); }
    static const char* CalledNameIn(lua_State* L);

    // The stack index the next read takes, and moving it by hand.
    int Position() const { return mNext; }
    void Skip(int n = 1) { mNext += n; }
    int NextType() const { return lua_type(mState, mNext); }
    bool HasNext() const { return lua_type(mState, mNext) != LUA_TNONE; }

    // Pushes results, counting them; call it as often as needed.
    template <class... V>
    RUDOLuaCall& Return(const V&... values) {
        mResults += RUDOLuaPushValues(*this, values...);
        return *this;
    }
    RUDOLuaCall& ReturnNil() {
        lua_pushnil(mState);
        ++mResults;
        return *this;
    }
    // For bodies that push through other code: counts `n` values already pushed.
    void Returned(int n) { mResults += n; }
    int Results() const { return mResults; }
    // The calling coroutine yields when the body returns, its results being
    // the values yielded (a C function can only yield as it returns).
    void YieldOnReturn() { mYield = true; }
    // What the entry returns to Lua.
    int Finish() { return mYield ? lua_yield(mState, mResults) : mResults; }

    // Set by the face after a successful letters check from `from`: bit i of
    // `numbers` says position from + i is a number.
    void SetChecked(int from, uint32_t numbers) {
        mKnownFrom = from;
        mKnownNumbers = numbers;
        mReadCount = 0;
    }

    // The most numbers ReadNumbers takes.
    static constexpr int kReadAhead = 8;
    // Whether positions from .. from + count - 1 all hold numbers (count at
    // most kReadAhead); when they do, their values are read here at once
    // (a type test and a read each) and Next of a number type takes them
    // from here: a body reading its numbers then makes no call of its own.
    // Values are read as Next would have read them when the body runs, the
    // body having changed no argument before reading it.
    bool ReadNumbers(int from, int count) {
        for (int i = 0; i < count; ++i) {
            if (lua_type(mState, from + i) != LUA_TNUMBER) return false;
            mRead[i] = lua_tonumber(mState, from + i);
        }
        mKnownFrom = from;
        mKnownNumbers = (1u << count) - 1u;
        mReadCount = static_cast<unsigned>(count);
        return true;
    }

private:
    // The next argument as a number, advancing; false (and `v` the default)
    // when it is absent or not a number.
    bool NextRaw(double& v, double def) {
        int at = mNext++;
        if (lua_type(mState, at) != LUA_TNUMBER) {
            v = def;
            return false;
        }
        v = lua_tonumber(mState, at);
        return true;
    }
    // Reports a refused value; always false. Given the machine, not the
    // call: the call's address then reaches no function out of line, so
    // that its reader can stay in registers (see RunMethodRow).
    static bool Refuse(lua_State* L, const char* what, double value, double lo, double hi, const char* kind);

    // The number types Next reads through GetValue's number rules: floating
    // types as they are, integer types wrapped as GetValue wraps them.
    template <class V>
    static constexpr bool kReadsNumber =
        std::is_same<V, double>::value || std::is_same<V, float>::value || std::is_same<V, int>::value ||
        std::is_same<V, unsigned int>::value || std::is_same<V, short>::value ||
        std::is_same<V, unsigned short>::value || std::is_same<V, signed char>::value ||
        std::is_same<V, unsigned char>::value || std::is_same<V, unsigned long long>::value;

    int mNext;
    // Bit i: position mKnownFrom + i holds a number; the first mReadCount
    // of them have been read into mRead. While none is known the mask is
    // empty (and mKnownFrom far below every position).
    int mKnownFrom = std::numeric_limits<int>::min();
    uint32_t mKnownNumbers = 0;
    unsigned mReadCount = 0;
    double mRead[kReadAhead];
    int mResults = 0;
    bool mYield = false;
};

// --- rows --------------------------------------------------------------------

// An instance method row (defined below the entries it picks).
template <class T>
struct RUDOLuaMethod;

struct RUDOLuaFunction {
    const char* name;
    const char* letters;
    void (*body)(RUDOLuaCall& call);
};

struct RUDOLuaConstant {
    template <class N, class = std::enable_if_t<std::is_arithmetic<N>::value || std::is_enum<N>::value>>
    RUDOLuaConstant(const char* n, N v) : name(n), number(static_cast<double>(v)) {}
    RUDOLuaConstant(const char* n, const char* s) : name(n), text(s) {}
    const char* name;
    double number = 0;
    const char* text = nullptr;
};

// --- the face of one class (its own rows) --------------------------------------

class RUDOLuaFace {
public:
    enum Kind : uint8_t { METHOD, FUNCTION };

    struct Row {
        const char* name;
        const char* owner;    // the script name of the class whose face lists the row
        const char* letters;  // null when there is nothing to check
        uint32_t numberMask;  // bit i: letter i is 'N'
        void* body;
        lua_CFunction entry;           // instance method or class function
        lua_CFunction singletonEntry;  // a method in a singleton's class table
        Kind kind;
        mutable std::atomic<uint32_t> castHint{0};
        // The letters as Lua types (GetLetterType), for the check on the
        // call path; kNoTypes when there are too many for the table.
        static constexpr uint8_t kMaxTypes = 16, kNoTypes = 255;
        uint8_t typeCount = 0;
        signed char types[kMaxTypes] = {};
        // Letters "U", then only "N", then only "*" (optional, unchecked):
        // how many "N"; -1 for any other letters.
        int8_t numbersAfterSelf = -1;
        // How many numbers after self the entry reads ahead on its short
        // path (RUDOLuaCall::ReadNumbers): numbersAfterSelf while it is at
        // most RUDOLuaCall::kReadAhead, 0 for rows without letters, else -1
        // (such rows always take the general check).
        int8_t readAhead = -1;
        // An instance method's work, given its row. `entry` reaches it with
        // the row from a slot of its own (no upvalue read on the call path)
        // while such slots last, else through the closure's binding.
        int (*rowEntry)(lua_State* L, const Row* row) = nullptr;
    };

    explicit RUDOLuaFace(const char* className) : mClassName(className) {}
    RUDOLuaFace(const RUDOLuaFace&) = delete;
    RUDOLuaFace& operator=(const RUDOLuaFace&) = delete;

    // Builder calls (from a RUDO_LUA_FACE body).
    void Constants(std::initializer_list<RUDOLuaConstant> constants) {
        mConstants.insert(mConstants.end(), constants.begin(), constants.end());
    }
    void Functions(std::initializer_list<RUDOLuaFunction> functions);
    void AddRow(const char* name, const char* letters, void* body, lua_CFunction entry, lua_CFunction singletonEntry,
                Kind kind);
    // An instance method row: `rowEntry` does the work; `bindingEntry` finds
    // the row through the closure's binding, for when the slots are used up.
    void AddMethodRow(const char* name, const char* letters, void* body, int (*rowEntry)(lua_State*, const Row*),
                      lua_CFunction bindingEntry, lua_CFunction singletonEntry);
    // The rows are instance methods only, never a singleton's (the object
    // base's own methods).
    void InstanceOnly() { mInstanceOnly = true; }
    // Plain functions (a null-ended list, no upvalues, no checks of their
    // own) that join the instance methods: like the rows, they are put into
    // the interface table only when it is first needed.
    void PlainMethods(const luaL_Reg* functions) { mPlainMethods = functions; }

    // Puts this face's rows into the table on top of the stack.
    //   interface: its instance methods and constants;  class table: functions
    //   and constants, and for a singleton (not null) its methods with the
    //   singleton as self.
    void FillInterface(RUDOLuaState& state) const;
    void FillClass(RUDOLuaState& state, RUDOLuaObject* singleton) const;

    // What every closure of a row carries (its one upvalue, a userdata
    // owned by the closure): the row, the context's log with its check
    // switch, and for a singleton's method the singleton.
    struct Binding {
        const Row* row;
        const JBLog* log;
        RUDOLuaObject* singleton;
    };

    const char* GetClassName() const { return mClassName; }
    size_t CountRows() const { return mRows.size(); }
    // What the face lists, for tools that describe it (the API reference).
    const std::vector<Row*>& GetRows() const { return mRows; }
    const std::vector<RUDOLuaConstant>& GetConstants() const { return mConstants; }
    bool IsInstanceOnly() const { return mInstanceOnly; }

    // The faces along an object's type records, bases before derived classes
    // (a post-order walk of the direct-base links; each record once).
    static void CollectFaces(const RTTITypeRecord* record, std::vector<const RUDOLuaFace*>& out);

    // The interface table of a factory class and the class-table rows of
    // any class, for the object whose records are walked.
    static void FillInterfaceFor(RUDOLuaObject* prototype, RUDOLuaState& state);
    static void FillClassFor(RUDOLuaObject* prototype, RUDOLuaState& state, bool singleton);

    // The first argument index of a class-level call: 2 when argument 1 is a
    // class table (called with a colon), else 1.
    static int FirstArgument(lua_State* L);

private:
    void PushEntry(RUDOLuaState& state, const Row& row, lua_CFunction entry, RUDOLuaObject* singleton) const;

    const char* mClassName;
    bool mInstanceOnly = false;
    std::vector<Row*> mRows;  // rows never move: closures point at them
    std::vector<RUDOLuaConstant> mConstants;
    const luaL_Reg* mPlainMethods = nullptr;
};

// Face of class T under construction: adds the typed method rows.
template <class T>
class RUDOLuaFaceOf : public RUDOLuaFace {
public:
    using RUDOLuaFace::RUDOLuaFace;
    void Methods(std::initializer_list<RUDOLuaMethod<T>> methods);
};

// --- the entries (one lua_CFunction per row kind and class) ----------------------

namespace rudo_face_detail {

inline const RUDOLuaFace::Binding* BindingOf(lua_State* L) {
    return static_cast<const RUDOLuaFace::Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Whether the arguments have the row's types, letter i at position first + i,
// from letter `skip` on; false also when the row has too many letters for
// its table, so that the caller looks again with CheckParams (which also
// writes the report).
inline bool MatchTypes(lua_State* L, const RUDOLuaFace::Row* row, int first, int skip) {
    if (row->typeCount == RUDOLuaFace::Row::kNoTypes) return false;
    for (int i = skip; i < row->typeCount; ++i) {
        int want = row->types[i];
        if (want == LUA_TNONE) continue;
        int found = lua_type(L, first + i);
        if (found == want || (found == LUA_TNONE && want == LUA_TNIL)) continue;
        if (want == -2 && found != LUA_TNIL && found != LUA_TNONE) continue;  // "@": anything but nil
        return false;
    }
    return true;
}

// The full letters check of a class function or a singleton's method whose
// arguments start at `from` (out of line: it runs only on a mismatch, and
// writes the report).
bool ReportMismatch(lua_State* L, const RUDOLuaFace::Row* row, int from);

// The letters check from `from` (while the context's switch is on); on
// success the call learns which positions are numbers.
inline bool Check(const RUDOLuaFace::Binding* b, RUDOLuaCall& call, int from) {
    const RUDOLuaFace::Row* row = b->row;
    if (!row->letters || !b->log->GetTypeCheckLuaParams()) return true;
    if (!MatchTypes(call, row, from, 0) && !ReportMismatch(call, row, from)) return false;
    call.SetChecked(from, row->numberMask);
    return true;
}

template <class T>
__attribute__((always_inline)) inline T* CastSelf(RUDOLuaObject* object, const RUDOLuaFace::Row* row) {
    const RTTIBase* base = object;
    uint32_t hint = row->castHint.load(std::memory_order_relaxed);
    uint32_t before = hint;
    void* cast = base->typeRecord->AsTypeHinted(RTTITypeRecord::Get<T>(), base->self, hint);
    if (hint != before) row->castHint.store(hint, std::memory_order_relaxed);
    return static_cast<T*>(cast);
}

// A library's exception out of a body (std::bad_alloc, a geometry
// library's own) as a script error that names the row: raised only once
// the handler is left, so that the error's unwinding never meets a live
// exception object. Lua's own errors are not std::exceptions and pass on.
struct BodyFailure {
    char what[200];
    bool failed = false;
    void Keep(const std::exception& e) noexcept;
};
[[noreturn]] void RaiseBodyFailure(lua_State* L, const char* row, const BodyFailure& failure);

// The reads check, for tests and tools: while a watch is set, every row
// with letters reports after its body how far the body's reads went
// against where its letters end (stack positions, one past the last), so
// that letters which undercount what a body reads show. Off, it costs the
// entries one relaxed load each.
using ReadWatch = void (*)(const RUDOLuaFace::Row* row, int lettersEnd, int reached);
extern std::atomic<ReadWatch> gReadWatch;
void ReportReads(const RUDOLuaFace::Row* row, int from, int reached);
__attribute__((always_inline)) inline void WatchReads(const RUDOLuaFace::Row* row, int from, const RUDOLuaCall& call) {
    if (__builtin_expect(gReadWatch.load(std::memory_order_relaxed) != nullptr, 0))
        ReportReads(row, from, call.Position());
}

// The letters check of an instance method when the short path of the
// entry has not taken the call (MethodRowEntry). The tag test has run
// first: a tagged argument 1 is certainly a full userdata, so a leading
// "U" needs no second look (each C API call counts in a method's cost).
// Rows whose letters after the "U" are all "N" (most setters) test the
// number types directly: a call that passes is taken whether checking is
// on or off (checking only ever refuses calls, and the reads give the same
// numbers), so the switch, and the closure's binding that leads to it, are
// read only when the test fails. Anything else, and any mismatch, takes
// the general match and then the full check, which writes the report.
// The answer: the call refused (CHECK_REFUSED), taken as it is
// (CHECK_TAKEN), or taken with the row's numbers shown to be numbers
// (CHECK_NUMBERS: the entry then tells its call so). The call itself is
// not handed over: see RunMethodRow.
enum CheckAnswer : int { CHECK_REFUSED = 0, CHECK_TAKEN = 1, CHECK_NUMBERS = 2 };
CheckAnswer CheckMethod(lua_State* L, const RUDOLuaFace::Row* row, bool selfTagged);
// The bad-cast report of an instance method's object that is no `wanted`.
void ReportSelfBadCast(lua_State* L, const RUDOLuaFace::Row* row, const char* typeName, const RTTITypeRecord* wanted);

// The copies must stay apart: identical-code folding would merge them back
// into one (see RUDOLuaFaceOf::Methods).
#if defined(__GNUC__) && !defined(__clang__)
#define RUDO_FACE_KEEP_COPY __attribute__((no_icf))
#else
#define RUDO_FACE_KEEP_COPY
#endif

// The work of an instance method's entry, `invoke(self, call)` running its
// body: inlined into each entry, so that each has its own branches.
// The call's address reaches no function out of line here (the check, the
// bad-cast report and the reads watch take plain values), so that where a
// body does the same (its reports given the machine or a copy), the
// compiler keeps the call's reader in registers: each read's position is
// then a constant and no field goes through memory around each C API call
// (about a sixth of the entry's own instructions).
template <class T, class Invoke>
__attribute__((always_inline)) inline int RunMethodRow(lua_State* L, const RUDOLuaFace::Row* row, Invoke invoke) {
    // The tag test reads and changes nothing, so it may come before the
    // letters check without changing what is reported.
    void** block = RUDOLuaState::UserDataBlockAt(L, 1);
    RUDOLuaObject* object = block ? static_cast<RUDOLuaObject*>(*block) : nullptr;
    RUDOLuaCall call(L, 2);
    // The short path: a live engine object and the numbers its row wants
    // (the numbers read at once) pass the check, on or off, as they would
    // in CheckMethod; everything else goes there.
    // A row with nothing to read ahead ("U", "U***", no letters) makes no
    // call for it: the reads then find none read ahead, as after reading none.
    int8_t ahead = row->readAhead;
    bool taken = object && (ahead == 0 || (ahead > 0 && call.ReadNumbers(2, ahead)));
    if (__builtin_expect(!taken, 0)) {
        CheckAnswer answer = CheckMethod(L, row, object != nullptr);
        if (answer == CHECK_REFUSED) return 0;
        if (answer == CHECK_NUMBERS) call.SetChecked(1, row->numberMask);
    }
    if (!object) return 0;
    T* self = CastSelf<T>(object, row);
    if (!self) {
        ReportSelfBadCast(L, row, static_cast<const RTTIBase*>(object)->TypeName(), RTTITypeRecord::Get<T>());
        return 0;
    }
    // Table-driven unwinding: the try costs nothing while nothing throws.
    BodyFailure failure;
    try {
        invoke(*self, call);
    } catch (const std::exception& e) {
        failure.Keep(e);
    }
    if (__builtin_expect(failure.failed, 0)) RaiseBodyFailure(L, row->name, failure);
    WatchReads(row, 1, call);
    return call.Finish();
}

// The entry of a row whose body is a function pointer: the body is called
// through the row.
template <class T, int Copy = 0>
RUDO_FACE_KEEP_COPY int MethodRowEntry(lua_State* L, const RUDOLuaFace::Row* row) {
    return RunMethodRow<T>(L, row, [row](T& self, RUDOLuaCall& call) {
        reinterpret_cast<void (*)(T&, RUDOLuaCall&)>(row->body)(self, call);
    });
}

// A row's body given as a lambda without captures (every row of a face
// table): an empty object of its own type, kept here so that the row's
// entry can call it by its type, and the compiler put the body into the
// entry (no call through a pointer, the call's reader in registers).
template <class F>
struct KeptBody {
    alignas(F) static inline unsigned char storage[sizeof(F)];
    static void Keep(const F& body) { new (storage) F(body); }
    static const F& Get() { return *std::launder(reinterpret_cast<const F*>(storage)); }
};

// The entry of such a row: one per row, with its body inside.
template <class T, class F>
int InlineBodyEntry(lua_State* L, const RUDOLuaFace::Row* row) {
    return RunMethodRow<T>(L, row, [](T& self, RUDOLuaCall& call) { KeptBody<F>::Get()(self, call); });
}

// The same reached through the closure's binding.
template <class T>
int MethodEntry(lua_State* L) {
    const RUDOLuaFace::Row* row = BindingOf(L)->row;
    return row->rowEntry(L, row);
}

// The singleton comes with the closure: class tables are per context, like
// the singleton itself.
template <class T>
int SingletonMethodEntry(lua_State* L) {
    const RUDOLuaFace::Binding* b = BindingOf(L);
    const RUDOLuaFace::Row* row = b->row;
    int first = RUDOLuaFace::FirstArgument(L);
    RUDOLuaCall call(L, first);
    if (!Check(b, call, first)) return 0;
    RUDOLuaObject* object = b->singleton;
    T* self = object ? CastSelf<T>(object, row) : nullptr;
    if (!self) return 0;
    BodyFailure failure;
    try {
        reinterpret_cast<void (*)(T&, RUDOLuaCall&)>(row->body)(*self, call);
    } catch (const std::exception& e) {
        failure.Keep(e);
    }
    if (failure.failed) RaiseBodyFailure(L, row->name, failure);
    WatchReads(row, first, call);
    return call.Finish();
}

int FunctionEntry(lua_State* L);

}  // namespace rudo_face_detail

template <class T>
struct RUDOLuaMethod {
    using Body = void (*)(T& self, RUDOLuaCall& call);
    // A row from a lambda without captures: its entry has the body inside.
    template <class F,
              std::enable_if_t<
                  std::is_class<F>::value && std::is_empty<F>::value && std::is_convertible<F, Body>::value, int> = 0>
    RUDOLuaMethod(const char* n, const char* l, F f)
        : name(n), letters(l), body(f), rowEntry(&rudo_face_detail::InlineBodyEntry<T, F>) {
        rudo_face_detail::KeptBody<F>::Keep(f);
    }
    // A row from a function pointer: its entry calls the body through it.
    RUDOLuaMethod(const char* n, const char* l, Body b) : name(n), letters(l), body(b) {}

    const char* name;
    const char* letters;
    Body body;
    // The entry made for this row's body; null: one of the shared copies.
    int (*rowEntry)(lua_State*, const RUDOLuaFace::Row*) = nullptr;
};

// Each row gets a code path of its own: a row from a lambda its own entry
// (InlineBodyEntry), rows from function pointers one of four copies in turn,
// so that neighbouring rows get different ones. A script that calls a setter
// and a getter in turn then runs two code paths, each with branches of its
// own, rather than one path whose every prediction flips from call to call.
template <class T>
void RUDOLuaFaceOf<T>::Methods(std::initializer_list<RUDOLuaMethod<T>> methods) {
    static constexpr int (*kEntries[])(lua_State*, const Row*) = {
        &rudo_face_detail::MethodRowEntry<T, 0>, &rudo_face_detail::MethodRowEntry<T, 1>,
        &rudo_face_detail::MethodRowEntry<T, 2>, &rudo_face_detail::MethodRowEntry<T, 3>};
    size_t index = 0;
    for (const RUDOLuaMethod<T>& m : methods) {
        int (*rowEntry)(lua_State*, const Row*) = m.rowEntry ? m.rowEntry : kEntries[index % 4];
        ++index;
        AddMethodRow(m.name, m.letters, reinterpret_cast<void*>(m.body), rowEntry, &rudo_face_detail::MethodEntry<T>,
                     &rudo_face_detail::SingletonMethodEntry<T>);
    }
}

// Defines the face of class T: the body that follows lists its rows on `face`.
#define RUDO_LUA_FACE(T)                                     \
    static void RUDOLuaFaceBody_##T(RUDOLuaFaceOf<T>& face); \
    const void* T::RTTIExtra() {                             \
        static RUDOLuaFaceOf<T>* face = [] {                 \
            auto* made = new RUDOLuaFaceOf<T>(#T);           \
            RUDOLuaFaceBody_##T(*made);                      \
            return made;                                     \
        }();                                                 \
        return static_cast<const RUDOLuaFace*>(face);        \
    }                                                        \
    static void RUDOLuaFaceBody_##T(RUDOLuaFaceOf<T>& face)
