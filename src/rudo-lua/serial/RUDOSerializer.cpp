// The serializer's engine side.
//
// Sections: the script text buffer; registration (values, tables, objects);
// strings, numbers and names; writing the script.
#include "rudo-lua/serial/RUDOSerializer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jb-stream/JBFileStream.h"
#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-stream/JBMemStream.h"
#include "jb-util/JBString.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"

// ---------------------------------------------------------------------------
// The script text: gathered in memory and handed to the stream in large
// writes, or kept whole for WriteToString.

class RUDOSerializer::Text {
public:
    explicit Text(JBStream* stream) : mStream(stream) {}
    ~Text() { Flush(); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    void Add(const char* text) {
        mText.append(text);
        MaybeFlush();
    }
    void Add(const std::string& text) {
        mText.append(text);
        MaybeFlush();
    }
    void AddF(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char small[256];
        va_list args;
        va_start(args, format);
        int n = vsnprintf(small, sizeof small, format, args);
        va_end(args);
        if (n < 0) return;
        if (static_cast<size_t>(n) < sizeof small) {
            mText.append(small, static_cast<size_t>(n));
        } else {
            size_t start = mText.size();
            mText.resize(start + static_cast<size_t>(n) + 1);
            va_start(args, format);
            vsnprintf(&mText[start], static_cast<size_t>(n) + 1, format, args);
            va_end(args);
            mText.resize(start + static_cast<size_t>(n));
        }
        MaybeFlush();
    }
    void Flush() {
        if (mStream && !mText.empty()) {
            mStream->WriteBytes(mText.data(), mText.size());
            mText.clear();
        }
    }
    std::string& Whole() { return mText; }

private:
    void MaybeFlush() {
        if (mStream && mText.size() >= 64 * 1024) Flush();
    }
    JBStream* mStream;
    std::string mText;
};

// ---------------------------------------------------------------------------
// Registration

RUDOSerializer::~RUDOSerializer() { RUDOSerializer::Clear(); }

void RUDOSerializer::Clear() {
    RUDOSerializerBase::Clear();
    mFailed = false;
    mObjectTables.clear();
}

uint32_t RUDOSerializer::RegisterObject(RUDOLuaObject* object, bool includeMetatable) {
    if (!object) return 0;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return 0;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!object->PushLuaUserdata(state)) return 0;
    return RegisterValue(state, -1, includeMetatable);
}

// The registration walk runs depth first in the order values are met (a
// table, its metatable, then each key and each value; an object, then the
// three tables its "getObjectTables" gives), with its frames in a list of
// its own rather than on the C stack or the Lua stack, so that a long chain
// of nested tables or of objects referring to objects is walked like a wide
// one. The frames' Lua values sit in a work table held by the registry
// (reachable from whichever state a class's SerializeOut registers on):
// frame k at work[4k-3] (the table or userdata), then work[4k-2] (a table's
// continuation key, or an object's first table), work[4k-1] and work[4k]
// (an object's member table and init table).
//
// A value registered while the walk runs (RegisterObject called by a
// class's SerializeOut from inside "getObjectTables") gets its id at once
// and is walked next, before the rest of what the walk was doing.
class RUDOSerializer::Walk {
public:
    Walk(RUDOSerializer& owner, RUDOLuaState& state) : mOwner(owner), mState(state), L(state) {
        lua_newtable(L);
        mWork = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_newtable(L);
        mPending = luaL_ref(L, LUA_REGISTRYINDEX);
        mOwner.mWalk = this;
    }
    ~Walk() {
        mOwner.mWalk = nullptr;
        luaL_unref(L, LUA_REGISTRYINDEX, mWork);
        luaL_unref(L, LUA_REGISTRYINDEX, mPending);
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // The value at idx of `state` (a state of the same machine), with its
    // new id, is walked as soon as the walk's current step is done.
    void Defer(RUDOLuaState& state, int idx, uint32_t id, bool includeMetatable) {
        lua_State* S = state;
        idx = state.AbsIndex(idx);
        lua_rawgeti(S, LUA_REGISTRYINDEX, mPending);
        lua_pushvalue(S, idx);
        lua_rawseti(S, -2, static_cast<int>(mDeferred.size()) + 1);
        lua_pop(S, 1);
        mDeferred.push_back({id, includeMetatable});
    }

    // Registers the value at idx under its new id, and everything it reaches.
    void Run(int idx, uint32_t id, bool includeMetatable) {
        Enter(idx, id, includeMetatable);
        for (;;) {
            if (!mDeferred.empty()) {
                EnterDeferred();
            } else if (!mFrames.empty()) {
                if (mFrames.back().object) StepObject();
                else StepTable();
            } else {
                break;
            }
        }
    }

private:
    struct Frame {
        uint32_t id;
        bool object;
        int step;  // a table: 1 while the value of the last key waits; an object: the next of its steps
    };
    struct Deferred {
        uint32_t id;
        bool includeMetatable;
    };

    int Slot(size_t frame, int offset) const { return static_cast<int>(4 * frame) + offset; }
    void PushWork(int slot) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, mWork);
        lua_rawgeti(L, -1, slot);
        lua_remove(L, -2);
    }
    // Stores the value on top (popped) in a slot of the work table.
    void StoreWork(int slot) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, mWork);
        lua_insert(L, -2);
        lua_rawseti(L, -2, slot);
        lua_pop(L, 1);
    }
    void ClearWork(size_t frame) {
        for (int offset = 1; offset <= 4; ++offset) {
            lua_pushnil(L);
            StoreWork(Slot(frame, offset));
        }
    }

    // Makes the entry of a value met for the first time and opens its frame.
    void Enter(int at, uint32_t id, bool includeMetatable) {
        at = mState.AbsIndex(at);
        if (lua_type(L, at) == LUA_TUSERDATA) {
            EnterObject(at, id);
            return;
        }
        mOwner.mTables[id].table.SetRef(mState, at);
        size_t frame = mFrames.size();
        mFrames.push_back({id, false, 0});
        lua_pushvalue(L, at);
        StoreWork(Slot(frame, 1));
        if (includeMetatable && lua_getmetatable(L, at)) {
            Visit(lua_gettop(L), true);
            lua_pop(L, 1);
        }
    }

    void EnterObject(int at, uint32_t id) {
        RUDOLuaObject* object = mState.GetUserDataObject(at);
        int top = lua_gettop(L);
        std::string className = static_cast<const RTTIBase*>(object)->TypeName();
        mState.PushField(at, "getClassName");
        if (lua_type(L, -1) == LUA_TFUNCTION) {
            lua_pushvalue(L, at);
            if (mState.DebugCall(1, 1) == 0 && lua_type(L, -1) == LUA_TSTRING) {
                size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                className.assign(text, length);
            } else {
                className.clear();
            }
        }
        lua_settop(L, top);

        ObjectEntry& entry = mOwner.mObjects[id];
        entry.userdata.SetRef(mState, at);
        entry.object = object;
        entry.className = className;
        mOwner.mObjectTables[id] = {0, 0, 0};
        size_t frame = mFrames.size();
        mFrames.push_back({id, true, 0});
        lua_pushvalue(L, at);
        StoreWork(Slot(frame, 1));
    }

    // The id of the table or engine object at `at` (0 for any other value),
    // entering it when it is met for the first time.
    uint32_t Visit(int at, bool includeMetatable) {
        int type = lua_type(L, at);
        if (type == LUA_TUSERDATA && !mState.GetUserDataObject(at)) return 0;
        if (type != LUA_TTABLE && type != LUA_TUSERDATA) return 0;
        bool isNew = false;
        uint32_t id = mOwner.AffirmID(lua_topointer(L, at), &isNew);
        if (isNew) Enter(at, id, includeMetatable);
        return id;
    }

    // Values registered from outside the walk's own steps, walked in the
    // order they were met: the first deferred ends on top.
    void EnterDeferred() {
        std::vector<Deferred> deferred;
        deferred.swap(mDeferred);
        int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, mPending);
        int pending = lua_gettop(L);
        lua_newtable(L);
        lua_rawseti(L, LUA_REGISTRYINDEX, mPending);
        for (size_t i = deferred.size(); i-- > 0;) {
            lua_rawgeti(L, pending, static_cast<int>(i) + 1);
            Enter(lua_gettop(L), deferred[i].id, deferred[i].includeMetatable);
            lua_settop(L, pending);
        }
        lua_settop(L, top);
    }

    // One step of the table on top: the value that waits, or the next pair.
    void StepTable() {
        size_t frame = mFrames.size() - 1;
        int base = lua_gettop(L);
        PushWork(Slot(frame, 1));
        int t = base + 1;
        PushWork(Slot(frame, 2));  // the continuation key
        if (mFrames[frame].step == 1) {
            mFrames[frame].step = 0;
            lua_rawget(L, t);
            Visit(lua_gettop(L), true);
            lua_settop(L, base);
            return;
        }
        if (!lua_next(L, t)) {
            ClearWork(frame);
            mFrames.pop_back();
            lua_settop(L, base);
            return;
        }
        lua_pushvalue(L, t + 1);
        StoreWork(Slot(frame, 2));
        size_t before = mFrames.size();
        Visit(t + 1, true);
        // A key that opened a frame of its own is walked first; its value waits.
        if (mFrames.size() > before) mFrames[frame].step = 1;
        else Visit(t + 2, true);
        lua_settop(L, base);
    }

    // One step of the object on top: its "getObjectTables" call, then each
    // of the three tables it gave, registered without their metatables.
    void StepObject() {
        size_t frame = mFrames.size() - 1;
        int base = lua_gettop(L);
        int step = mFrames[frame].step++;
        if (step == 0) {
            // A script may override "getObjectTables" on the serializer to
            // choose what is saved.
            bool called = false;
            if (mOwner.PushLuaUserdata(mState)) {
                int self = lua_gettop(L);
                mState.PushField(self, "getObjectTables");
                if (lua_type(L, -1) == LUA_TFUNCTION) {
                    lua_pushvalue(L, self);
                    PushWork(Slot(frame, 1));
                    const std::string& className = mOwner.mObjects[mFrames[frame].id].className;
                    lua_pushlstring(L, className.data(), className.size());
                    if (mState.DebugCall(3, 3) == 0) {
                        for (int i = 0; i < 3; ++i) {
                            lua_pushvalue(L, self + 1 + i);
                            StoreWork(Slot(frame, 2 + i));
                        }
                        called = true;
                    }
                }
            }
            if (!called) mFrames[frame].step = 4;
        } else if (step <= 3) {
            PushWork(Slot(frame, 1 + step));
            uint32_t id = Visit(lua_gettop(L), false);
            mOwner.mObjectTables[mFrames[frame].id][static_cast<size_t>(step - 1)] = id;
        } else {
            ClearWork(frame);
            mFrames.pop_back();
        }
        lua_settop(L, base);
    }

    RUDOSerializer& mOwner;
    RUDOLuaState& mState;
    lua_State* L;
    int mWork = LUA_NOREF;
    int mPending = LUA_NOREF;
    std::vector<Frame> mFrames;
    std::vector<Deferred> mDeferred;
};

uint32_t RUDOSerializer::RegisterValue(RUDOLuaState& state, int idx, bool includeMetatable) {
    lua_State* L = state;
    int type = lua_type(L, idx);
    if (type == LUA_TUSERDATA) {
        if (!state.GetUserDataObject(idx)) return 0;
    } else if (type != LUA_TTABLE) {
        return 0;
    }
    idx = state.AbsIndex(idx);
    bool isNew = false;
    uint32_t id = AffirmID(lua_topointer(L, idx), &isNew);
    if (!isNew) return id;  // ends cycles and shared references
    if (mWalk) {
        mWalk->Defer(state, idx, id, includeMetatable);
        return id;
    }
    // The walk's own steps take a few slots at a time, however deep the graph.
    if (!lua_checkstack(L, 24)) {
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "ERROR: RUDOSerializer could not walk a %s: no stack space left\n",
                              lua_typename(L, type));
        mFailed = true;
        return id;
    }
    int top = lua_gettop(L);
    {
        Walk walk(*this, state);
        walk.Run(idx, id, includeMetatable);
    }
    lua_settop(L, top);
    return id;
}

// ---------------------------------------------------------------------------
// Strings, numbers and names

std::string RUDOSerializer::WriteString(const char* bytes, size_t length) const {
    std::string out;
    out.reserve(length + 2);
    out.push_back('\'');
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 32 && c <= 126) {
            if (c == '"' || c == '\'' || c == '\\') out.push_back('\\');
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (mBase64) {
            JBString encoded;
            encoded.Base64Encode(bytes, length);
            return "base64 ( '" + encoded + "' )";
        }
        char escape[8];
        snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(c));
        out.append(escape);
    }
    out.push_back('\'');
    return out;
}

std::string RUDOSerializer::NumberText(double value) {
    if (std::isnan(value)) return "0/0";
    if (std::isinf(value)) return value > 0 ? "1/0" : "-1/0";
    // The script language's own form when it is exact, else all the digits.
    char text[40];
    snprintf(text, sizeof text, "%.14g", value);
    if (std::strtod(text, nullptr) != value) snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string RUDOSerializer::FloatToHex(double value) {
    char text[64];
    snprintf(text, sizeof text, "%la", value);
    return text;
}

bool RUDOSerializer::HexToFloat(const char* text, double* out) {
    if (!text) return false;
    double value = 0;
    if (sscanf(text, "%la", &value) != 1) return false;
    *out = value;
    return true;
}

namespace {

const char* const kReservedWords[] = {"and",      "break",  "do",   "else", "elseif", "end",  "false", "for",
                                      "function", "goto",   "if",   "in",   "local",  "nil",  "not",   "or",
                                      "repeat",   "return", "then", "true", "until",  "while"};

bool IsReserved(const char* text, size_t length) {
    for (const char* word : kReservedWords) {
        if (std::strlen(word) == length && std::memcmp(word, text, length) == 0) return true;
    }
    return false;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A key written in the dotted form: letters and digits, a letter first,
// and no reserved word (which would not load).
bool IsDottedKey(const char* text, size_t length) {
    if (length == 0 || !IsAsciiLetter(text[0])) return false;
    for (size_t i = 1; i < length; ++i) {
        if (!IsAsciiLetter(text[i]) && !IsAsciiDigit(text[i])) return false;
    }
    return !IsReserved(text, length);
}

// A class name in a comment: printable bytes only, so it cannot end the line.
std::string CommentText(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126) c = '?';
    }
    return out;
}

}  // namespace

bool RUDOSerializer::IsPlainName(const char* text, size_t length) {
    if (length == 0 || IsAsciiDigit(text[0])) return false;
    for (size_t i = 0; i < length; ++i) {
        if (!IsAsciiLetter(text[i]) && !IsAsciiDigit(text[i]) && text[i] != '_') return false;
    }
    return !IsReserved(text, length);
}

// ---------------------------------------------------------------------------
// Writing the script

void RUDOSerializer::WriteIDRef(Text& out, uint32_t id) const {
    if (id == 0) out.Add("nil");
    else out.AddF("objects [ 0x%02X ]", id);
}

uint32_t RUDOSerializer::WriteTableInit(JBStream& stream, RUDOLuaState& state, int idx, const char* name) {
    Text out(&stream);
    return WriteTableInit(out, state, idx, name);
}

uint32_t RUDOSerializer::WriteTableInit(Text& out, RUDOLuaState& state, int idx, const char* name) {
    lua_State* L = state;
    idx = state.AbsIndex(idx);
    uint32_t written = 0;
    // The id of the table or engine userdata at `at`; 0 when it has none.
    auto idOf = [&](int at) -> uint32_t {
        int type = lua_type(L, at);
        if (type == LUA_TUSERDATA && !state.GetUserDataObject(at)) return 0;
        auto found = mIDs.find(lua_topointer(L, at));
        return found == mIDs.end() ? 0 : found->second;
    };
    std::string value;
    for (int t = state.PushTableIterator(idx); state.TableIteratorNext(t);) {
        int valueType = lua_type(L, -1);
        switch (valueType) {
            case LUA_TBOOLEAN: value = lua_toboolean(L, -1) ? "true" : "false"; break;
            case LUA_TNUMBER: value = NumberText(lua_tonumber(L, -1)); break;
            case LUA_TSTRING: {
                size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                value = WriteString(text, length);
                break;
            }
            case LUA_TTABLE:
            case LUA_TUSERDATA: {
                uint32_t id = idOf(-1);
                if (id != 0) {
                    char ref[32];
                    snprintf(ref, sizeof ref, "objects [ 0x%02X ]", id);
                    value = ref;
                    break;
                }
                if (valueType == LUA_TTABLE) continue;  // refused before writing (CanWrite)
                [[fallthrough]];                        // a userdata without an engine object
            }
            default:
                RUDOLogReporter::LogF(nullptr, LOG_ERROR,
                                      "ERROR: RUDOSerializer encountered an unsupported value type ( %s)\n",
                                      lua_typename(L, valueType));
                continue;
        }

        int keyType = lua_type(L, -2);
        switch (keyType) {
            case LUA_TBOOLEAN: out.AddF("\t%s [ %s ]\t= ", name, lua_toboolean(L, -2) ? "true" : "false"); break;
            case LUA_TNUMBER: out.AddF("\t%s [ %s ]\t= ", name, NumberText(lua_tonumber(L, -2)).c_str()); break;
            case LUA_TSTRING: {
                size_t length = 0;
                const char* key = lua_tolstring(L, -2, &length);
                if (IsDottedKey(key, length)) {
                    out.AddF("\t%s.%s = ", name, key);
                } else {
                    out.AddF("\t%s [ ", name);
                    out.Add(WriteString(key, length));
                    out.Add(" ] = ");
                }
                break;
            }
            case LUA_TTABLE:
            case LUA_TUSERDATA: {
                uint32_t id = idOf(-2);
                if (id != 0) {
                    out.AddF("\t%s [ objects [ 0x%02X ]]\t= ", name, id);
                    break;
                }
                [[fallthrough]];
            }
            default:
                RUDOLogReporter::LogF(nullptr, LOG_ERROR,
                                      "ERROR: RUDOSerializer encountered an unsupported key type (%s)\n",
                                      lua_typename(L, keyType));
                continue;
        }
        out.Add(value);
        out.Add("\n");
        ++written;
    }

    int top = lua_gettop(L);
    if (lua_getmetatable(L, idx) && lua_type(L, -1) == LUA_TTABLE) {
        auto found = mIDs.find(lua_topointer(L, -1));
        if (found != mIDs.end() && mTables.count(found->second)) {
            out.AddF("\tsetmetatable ( %s, objects [ 0x%02X ])\n", name, found->second);
        }
    }
    lua_settop(L, top);
    return written;
}

bool RUDOSerializer::CanWrite(RUDOLuaState& state) {
    if (mFailed) return false;
    if (!state.IsValid()) return true;
    lua_State* L = state;
    // The id of every table and engine object a registered table holds;
    // false for one that has none (the table changed after it was walked).
    auto known = [&](int at) {
        int type = lua_type(L, at);
        if (type == LUA_TUSERDATA && !state.GetUserDataObject(at)) return true;  // reported as unsupported
        if (type != LUA_TTABLE && type != LUA_TUSERDATA) return true;
        return mIDs.count(lua_topointer(L, at)) != 0;
    };
    for (auto& [id, entry] : mTables) {
        int top = state.GetTop();
        if (entry.table.PushRef(state)) {
            for (int t = state.PushTableIterator(-1); state.TableIteratorNext(t);) {
                for (int at : {-2, -1}) {
                    if (known(at)) continue;
                    RUDOLogReporter::LogF(nullptr, LOG_ERROR,
                                          "ERROR: RUDOSerializer met a %s that was never registered (table 0x%02X "
                                          "changed after it was walked): nothing is written\n",
                                          lua_typename(L, lua_type(L, at)), id);
                    state.SetTop(top);
                    return false;
                }
            }
        }
        state.SetTop(top);
    }
    return true;
}

bool RUDOSerializer::WriteScript(JBStream& stream) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    RUDOScopedLuaState state;
    if (runtime) runtime->GetScopedState(state);
    if (!CanWrite(state)) return false;
    WriteChecked(stream, state);
    return true;
}

void RUDOSerializer::WriteChecked(JBStream& stream, RUDOLuaState& state) {
    Text out(&stream);
    out.AddF("%s\n", GetFileHeader());
    out.AddF("local deserializer = ... or %s.new ()\n", GetDeserializerClassName());
    out.Add("local base64 = RUDODeserializer.base64Decode\n");
    out.Add("\n");
    out.Add("local function init ( objects )\n\n");

    if (!mTables.empty() && state.IsValid()) {
        out.Add("\t--Initializing Tables\n");
        out.Add("\tlocal table\n\n");
        for (auto& [id, entry] : mTables) {
            out.AddF("\ttable = objects [ 0x%02X ]\n", id);
            int top = state.GetTop();
            if (entry.table.PushRef(state)) WriteTableInit(out, state, -1, "table");
            state.SetTop(top);
            out.Add("\n");
        }
    }

    for (auto& [id, entry] : mObjects) {
        std::string quoted = WriteString(entry.className.data(), entry.className.size());
        if (entry.object && entry.object->IsSingleton()) {
            // The singleton is reached through its global, when its name can stand as one.
            bool plain = IsPlainName(entry.className.data(), entry.className.size());
            out.AddF("\tdeserializer:initObject ( %s, ", plain ? entry.className.c_str() : "nil");
        } else {
            out.AddF("\tdeserializer:initObject ( objects [ 0x%02X ], ", id);
        }
        out.Add(quoted);
        out.Add(", ");
        const std::array<uint32_t, 3>& tables = mObjectTables[id];
        WriteIDRef(out, tables[0]);
        out.Add(", ");
        WriteIDRef(out, tables[1]);
        out.Add(", ");
        WriteIDRef(out, tables[2]);
        out.Add(tables[0] != 0 ? " )" : ")");
        out.Add(" --");
        out.Add(CommentText(entry.className));
        out.Add("\n");
    }

    out.Add("end\n\n");
    out.Add("--Declaring Objects\n");
    out.Add("local objects = {\n\n");
    if (!mTables.empty()) {
        out.Add("\t--Declaring Tables\n");
        for (auto& entry : mTables) out.AddF("\t[ 0x%02X ] = {},\n", entry.first);
        out.Add("\n");
    }
    if (!mObjects.empty()) {
        out.Add("\t--Declaring Instances\n");
        for (auto& [id, entry] : mObjects) {
            if (entry.object && entry.object->IsSingleton()) continue;
            out.AddF("\t[ 0x%02X ] = deserializer:registerObjectID ( deserializer:createObject ( ", id);
            out.Add(WriteString(entry.className.data(), entry.className.size()));
            out.AddF(" ), 0x%02X ),\n", id);
        }
        out.Add("\n");
    }
    out.Add("}\n\n");
    out.Add("init ( objects )\n");
    out.Add("\n");
    out.Add("--Returning Root\n");
    if (mRootID != 0) out.AddF("return objects [ 0x%02X ]\n", mRootID);
    else out.Add("return nil\n");
}

bool RUDOSerializer::WriteToFile(const char* path) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    RUDOScopedLuaState state;
    if (runtime) runtime->GetScopedState(state);
    if (!CanWrite(state)) return false;
    // The stream writes beside the file and puts the script in its place only
    // once all of it is on the disk.
    JBFileStream file;
    if (file.OpenWrite(path)) {
        WriteChecked(file, state);
        if (file.Close()) return true;
    }
    jb_report_save_failure("RUDOSerializer.serializeToFile", file.GetPath().empty() && path ? path : file.GetPath(),
                           file.GetFailure());
    return false;
}

std::string RUDOSerializer::WriteToString() {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    RUDOScopedLuaState state;
    if (runtime) runtime->GetScopedState(state);
    if (!CanWrite(state)) return std::string();
    JBMemStream mem;
    WriteChecked(mem, state);
    std::string text(static_cast<size_t>(mem.GetLength()), '\0');
    mem.SetCursor(0);
    if (!text.empty()) mem.ReadBytes(&text[0], text.size());
    return text;
}
