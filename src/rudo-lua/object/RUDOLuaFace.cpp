// Faces: putting a class's rows and those of its bases into its tables.
//
// Every row becomes a C closure over one userdata holding (row, log,
// singleton): the row says which body to run and which letters to check,
// the log is the context's switch for the check, read with no lookup at
// call time. An instance method's closure runs a C function of its own
// row's (one of a fixed set of slots, while they last), which finds the row
// in its slot: the common call reads no upvalue.
#include "rudo-lua/object/RUDOLuaFace.h"

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "rudo-lua/object/RUDOLuaObject.h"

namespace {

// Post-order walk of the direct-base links: a base before everything that
// derives from it, each record once.
void Walk(const RTTITypeRecord* record, std::vector<const RTTITypeRecord*>& seen,
          std::vector<const RUDOLuaFace*>& out) {
    if (!record || std::find(seen.begin(), seen.end(), record) != seen.end()) return;
    seen.push_back(record);
    for (uint32_t i = 0; i < record->linkCount; ++i) Walk(record->links[i]->baseRecord, seen, out);
    if (record->extra) out.push_back(static_cast<const RUDOLuaFace*>(record->extra));
}

// The method slots: rows are made once and never move, so a slot keeps its
// row for the life of the program.
constexpr size_t kFaceRowSlots = 4096;
const RUDOLuaFace::Row* gFaceSlotRows[kFaceRowSlots];
size_t gFaceSlotsUsed = 0;
std::mutex gFaceSlotLock;

template <size_t I>
int FaceSlotEntry(lua_State* L) {
    const RUDOLuaFace::Row* row = gFaceSlotRows[I];
    return row->rowEntry(L, row);
}
template <size_t... I>
constexpr std::array<lua_CFunction, sizeof...(I)> MakeFaceSlotEntries(std::index_sequence<I...>) {
    return {{&FaceSlotEntry<I>...}};
}
constexpr std::array<lua_CFunction, kFaceRowSlots> kFaceSlotEntries =
    MakeFaceSlotEntries(std::make_index_sequence<kFaceRowSlots>());

// The state's table of shared row closures (row address -> closure), kept in
// the registry under this variable's address; pushed, made on first use.
char gSharedEntriesKey;
void PushSharedEntries(lua_State* L) { RUDOLuaState::PushRegistryTable(L, &gSharedEntriesKey); }

}  // namespace

void RUDOLuaFace::AddMethodRow(const char* name, const char* letters, void* body,
                               int (*rowEntry)(lua_State*, const Row*), lua_CFunction bindingEntry,
                               lua_CFunction singletonEntry) {
    AddRow(name, letters, body, bindingEntry, singletonEntry, METHOD);
    Row* row = mRows.back();
    row->rowEntry = rowEntry;
    std::lock_guard<std::mutex> lock(gFaceSlotLock);
    if (gFaceSlotsUsed < kFaceRowSlots) {
        gFaceSlotRows[gFaceSlotsUsed] = row;
        row->entry = kFaceSlotEntries[gFaceSlotsUsed++];
    }
}

void RUDOLuaFace::Functions(std::initializer_list<RUDOLuaFunction> functions) {
    for (const RUDOLuaFunction& f : functions)
        AddRow(f.name, f.letters, reinterpret_cast<void*>(f.body), &rudo_face_detail::FunctionEntry, nullptr, FUNCTION);
}

void RUDOLuaFace::AddRow(const char* name, const char* letters, void* body, lua_CFunction entry,
                         lua_CFunction singletonEntry, Kind kind) {
    Row* row = new Row;
    row->name = name;
    row->owner = mClassName;
    row->letters = letters && *letters ? letters : nullptr;
    row->numberMask = 0;
    for (int i = 0; row->letters && row->letters[i] && i < 32; ++i)
        if (row->letters[i] == 'N') row->numberMask |= 1u << i;
    size_t count = row->letters ? std::strlen(row->letters) : 0;
    if (count > Row::kMaxTypes) {
        row->typeCount = Row::kNoTypes;
    } else {
        row->typeCount = static_cast<uint8_t>(count);
        for (size_t i = 0; i < count; ++i)
            row->types[i] = static_cast<signed char>(RUDOLuaState::GetLetterType(row->letters[i]));
    }
    if (row->letters && row->letters[0] == 'U' && count - 1 <= 32) {
        // Optional arguments ("*", never checked) after the numbers leave
        // the check what the numbers alone make it.
        size_t numbers = std::strspn(row->letters + 1, "N");
        size_t optional = std::strspn(row->letters + 1 + numbers, "*");
        if (numbers + optional == count - 1) row->numbersAfterSelf = static_cast<int8_t>(numbers);
    }
    if (!row->letters) row->readAhead = 0;
    else if (row->numbersAfterSelf >= 0 && row->numbersAfterSelf <= RUDOLuaCall::kReadAhead)
        row->readAhead = row->numbersAfterSelf;
    row->body = body;
    row->entry = entry;
    row->singletonEntry = singletonEntry;
    row->kind = kind;
    mRows.push_back(row);
}

void RUDOLuaFace::PushEntry(RUDOLuaState& state, const Row& row, lua_CFunction entry, RUDOLuaObject* singleton) const {
    lua_State* L = state;
    const JBLog* log = JBLog::Current();
    // A method's or class function's closure says nothing of the class it
    // sits in (its row and the context's log), so every class that inherits
    // the row shares one: a class deep in the tree would otherwise make its
    // own copy of each of its bases' rows at start, thousands of closures
    // that most games never call. A singleton's rows are bound to it: its own.
    const bool shared = singleton == nullptr;
    if (shared) {
        PushSharedEntries(L);
        lua_pushlightuserdata(L, const_cast<Row*>(&row));
        lua_rawget(L, -2);
        if (lua_tocfunction(L, -1) == entry && lua_getupvalue(L, -1, 1)) {
            const auto* known = static_cast<const Binding*>(lua_touserdata(L, -1));
            lua_pop(L, 1);
            if (known && known->log == log) {
                lua_remove(L, -2);
                return;
            }
        }
        lua_pop(L, 1);
    }
    auto* binding = static_cast<Binding*>(lua_newuserdata(L, sizeof(Binding)));
    binding->row = &row;
    binding->log = log;
    binding->singleton = singleton;
    lua_pushcclosure(L, entry, 1);
    if (shared) {
        lua_pushlightuserdata(L, const_cast<Row*>(&row));
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
        lua_remove(L, -2);
    }
}

void RUDOLuaFace::FillInterface(RUDOLuaState& state) const {
    // Constants are class fields, and objects read them too (`shape.FILL_SOLID`
    // as `RUDOVectorTesselator.FILL_SOLID`): a game maker writes either. A
    // method of the same name from a base keeps its place.
    for (const RUDOLuaConstant& c : mConstants) {
        lua_pushstring(state, c.name);
        lua_rawget(state, -2);
        bool method = lua_isfunction(state, -1);
        lua_pop(state, 1);
        if (method) continue;
        if (c.text) lua_pushstring(state, c.text);
        else lua_pushnumber(state, c.number);
        lua_setfield(state, -2, c.name);
    }
    for (const Row* row : mRows) {
        if (row->kind != METHOD) continue;
        PushEntry(state, *row, row->entry, nullptr);
        lua_setfield(state, -2, row->name);
    }
    if (mPlainMethods) luaL_register(state, nullptr, mPlainMethods);
}

void RUDOLuaFace::FillClass(RUDOLuaState& state, RUDOLuaObject* singleton) const {
    for (const RUDOLuaConstant& c : mConstants) {
        if (c.text) lua_pushstring(state, c.text);
        else lua_pushnumber(state, c.number);
        lua_setfield(state, -2, c.name);
    }
    for (const Row* row : mRows) {
        if (row->kind == FUNCTION) {
            PushEntry(state, *row, row->entry, nullptr);
        } else if (singleton && !mInstanceOnly) {
            PushEntry(state, *row, row->singletonEntry, singleton);
        } else {
            continue;
        }
        lua_setfield(state, -2, row->name);
    }
}

void RUDOLuaFace::CollectFaces(const RTTITypeRecord* record, std::vector<const RUDOLuaFace*>& out) {
    std::vector<const RTTITypeRecord*> seen;
    Walk(record, seen, out);
}

void RUDOLuaFace::FillInterfaceFor(RUDOLuaObject* prototype, RUDOLuaState& state) {
    std::vector<const RUDOLuaFace*> faces;
    CollectFaces(static_cast<RTTIBase*>(prototype)->typeRecord, faces);
    for (const RUDOLuaFace* face : faces) face->FillInterface(state);
}

void RUDOLuaFace::FillClassFor(RUDOLuaObject* prototype, RUDOLuaState& state, bool singleton) {
    std::vector<const RUDOLuaFace*> faces;
    CollectFaces(static_cast<RTTIBase*>(prototype)->typeRecord, faces);
    for (const RUDOLuaFace* face : faces) face->FillClass(state, singleton ? prototype : nullptr);
}

const char* RUDOLuaCall::CalledNameIn(lua_State* L) {
    lua_Debug ar;
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name) return ar.name;
    return "?";
}

bool RUDOLuaCall::Refuse(lua_State* L, const char* what, double value, double lo, double hi, const char* kind) {
    RUDOLuaState state(L);
    RUDOLogReporter::LogF(&state, LOG_ERROR, "%s: %s %.17g refused: %s from %.17g to %.17g expected\n", CalledNameIn(L),
                          what, value, kind, lo, hi);
    return false;
}

int RUDOLuaFace::FirstArgument(lua_State* L) {
    // Class tables (factory, singleton and extended ones) all carry "extend";
    // an extended singleton's global is a bare userdata whose metatable is
    // its class table.
    int type = lua_type(L, 1);
    int top = lua_gettop(L);
    bool isClass = false;
    if (type == LUA_TTABLE) {
        lua_pushvalue(L, 1);
    } else if (type != LUA_TUSERDATA || !lua_getmetatable(L, 1)) {
        return 1;
    }
    lua_pushliteral(L, "extend");
    lua_rawget(L, -2);
    isClass = lua_type(L, -1) == LUA_TFUNCTION;
    lua_settop(L, top);
    return isClass ? 2 : 1;
}

const char* RUDOLuaScriptClassName(const RTTITypeRecord* record) {
    if (!record) return nullptr;
    std::vector<const RUDOLuaFace*> faces;
    RUDOLuaFace::CollectFaces(record, faces);
    // The class's own face, else the nearest base's (a class that declares
    // none presents itself as its base).
    return faces.empty() ? nullptr : faces.back()->GetClassName();
}

RUDOLuaState::Callee RUDOLuaFindCallee(lua_State* L) {
    RUDOLuaState::Callee callee{nullptr, nullptr, false, 1};
    lua_Debug ar;
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar)) callee.name = ar.name;
    // An engine object first is the object of an instance method; a class
    // table first is skipped by a class function.
    RUDOLuaState state(L);
    if (RUDOLuaObject* object = state.GetUserDataObject(1)) {
        const RTTIBase* base = object;
        callee.owner = RUDOLuaScriptClassName(base->typeRecord);
        callee.method = true;
        callee.first = 2;
    } else {
        callee.first = RUDOLuaFace::FirstArgument(L);
    }
    return callee;
}

namespace rudo_face_detail {

CheckAnswer CheckMethod(lua_State* L, const RUDOLuaFace::Row* row, bool selfTagged) {
    if (!row->letters) return CHECK_TAKEN;
    // Numbers past the read-ahead are tested here; fewer were tested (and
    // refused) by the entry already.
    if (selfTagged && row->numbersAfterSelf > RUDOLuaCall::kReadAhead) {
        bool numbers = true;
        for (int i = 0; i < row->numbersAfterSelf && numbers; ++i) numbers = lua_type(L, 2 + i) == LUA_TNUMBER;
        if (numbers) return CHECK_NUMBERS;
    }
    if (!BindingOf(L)->log->GetTypeCheckLuaParams()) return CHECK_TAKEN;
    int skip = selfTagged && row->letters[0] == 'U' ? 1 : 0;
    if (MatchTypes(L, row, 1, skip)) return CHECK_NUMBERS;
    const RUDOLuaState::Callee callee{row->owner, row->name, true, 2};
    if (!RUDOLuaState(L).CheckParams(1 + skip, row->letters + skip, true, &callee)) return CHECK_REFUSED;
    return CHECK_NUMBERS;
}

bool ReportMismatch(lua_State* L, const RUDOLuaFace::Row* row, int from) {
    const RUDOLuaState::Callee callee{row->owner, row->name, false, from};
    return RUDOLuaState(L).CheckParams(from, row->letters, true, &callee);
}

void ReportSelfBadCast(lua_State* L, const RUDOLuaFace::Row* row, const char* typeName, const RTTITypeRecord* wanted) {
    const RUDOLuaState::Callee callee{row->owner, row->name, true, 2};
    RUDOLuaState(L).ReportBadCast(1, typeName, wanted, &callee);
}

void BodyFailure::Keep(const std::exception& e) noexcept {
    const char* text = e.what();
    std::snprintf(what, sizeof what, "%s", text && *text ? text : "an exception without a message");
    failed = true;
}

void RaiseBodyFailure(lua_State* L, const char* row, const BodyFailure& failure) {
    luaL_error(L, "%s: the engine could not complete the call (%s)", row, failure.what);
    __builtin_unreachable();
}

int FunctionEntry(lua_State* L) {
    const RUDOLuaFace::Binding* b = BindingOf(L);
    const RUDOLuaFace::Row* row = b->row;
    int first = RUDOLuaFace::FirstArgument(L);
    RUDOLuaCall call(L, first);
    if (!Check(b, call, first)) return 0;
    BodyFailure failure;
    try {
        reinterpret_cast<void (*)(RUDOLuaCall&)>(row->body)(call);
    } catch (const std::exception& e) {
        failure.Keep(e);
    }
    if (failure.failed) RaiseBodyFailure(L, row->name, failure);
    WatchReads(row, first, call);
    return call.Finish();
}

std::atomic<ReadWatch> gReadWatch{nullptr};

void ReportReads(const RUDOLuaFace::Row* row, int from, int reached) {
    ReadWatch watch = gReadWatch.load(std::memory_order_relaxed);
    // Rows without letters read as their arguments come: nothing to hold
    // their reads against.
    if (!watch || !row->letters) return;
    watch(row, from + static_cast<int>(std::strlen(row->letters)), reached);
}

}  // namespace rudo_face_detail
