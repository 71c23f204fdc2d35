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
#include <functional>

#include "jb-stream/JBFileStream.h"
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

uint32_t RUDOSerializer::RegisterValue(RUDOLuaState& state, int idx, bool includeMetatable) {
    lua_State* L = state;
    int type = lua_type(L, idx);
    RUDOLuaObject* object = nullptr;
    if (type == LUA_TUSERDATA) {
        object = state.GetUserDataObject(idx);
        if (!object) return 0;
    } else if (type != LUA_TTABLE) {
        return 0;
    }
    idx = state.AbsIndex(idx);
    bool isNew = false;
    uint32_t id = AffirmID(lua_topointer(L, idx), &isNew);
    if (!isNew) return id;  // ends cycles and shared references
    if (!lua_checkstack(L, 16)) return id;
    if (object) return RegisterObjectValue(state, idx, id, object);
    return WalkTable(state, idx, id, includeMetatable);
}

uint32_t RUDOSerializer::RegisterObjectValue(RUDOLuaState& state, int idx, uint32_t id, RUDOLuaObject* object) {
    lua_State* L = state;
    int top = lua_gettop(L);

    std::string className = static_cast<const RTTIBase*>(object)->TypeName();
    state.PushField(idx, "getClassName");
    if (lua_type(L, -1) == LUA_TFUNCTION) {
        lua_pushvalue(L, idx);
        if (state.DebugCall(1, 1) == 0 && lua_type(L, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            className.assign(text, length);
        } else {
            className.clear();
        }
    }
    lua_settop(L, top);

    ObjectEntry& entry = mObjects[id];
    entry.userdata.SetRef(state, idx);
    entry.object = object;
    entry.className = className;
    std::array<uint32_t, 3>& tables = mObjectTables[id];
    tables = {0, 0, 0};

    // A script may override "getObjectTables" on the serializer to choose
    // what is saved.
    if (PushLuaUserdata(state)) {
        int self = lua_gettop(L);
        state.PushField(self, "getObjectTables");
        if (lua_type(L, -1) == LUA_TFUNCTION) {
            lua_pushvalue(L, self);
            lua_pushvalue(L, idx);
            lua_pushlstring(L, className.data(), className.size());
            if (state.DebugCall(3, 3) == 0) {
                uint32_t ids[3];
                for (int i = 0; i < 3; ++i) ids[i] = RegisterValue(state, self + 1 + i, false);
                std::array<uint32_t, 3>& stored = mObjectTables[id];
                stored = {ids[0], ids[1], ids[2]};
            }
        }
    }
    lua_settop(L, top);
    return id;
}

// The table walk runs depth first in the order values are met (the table,
// its metatable, then each key and each value), with its frames in a Lua
// table rather than on the C stack or the Lua stack, so that a long chain
// of nested tables is walked like a wide one. Frame k sits at
// work[3k-2] (the table), work[3k-1] (the key the walk continues from) and
// work[3k] (1 while the value of that key is still to be visited).
namespace {

struct TableWalk {
    lua_State* L;
    int work;  // stack index of the frame table
    int depth;
};

}  // namespace

uint32_t RUDOSerializer::WalkTable(RUDOLuaState& state, int idx, uint32_t id, bool includeMetatable) {
    lua_State* L = state;
    int top = lua_gettop(L);
    lua_newtable(L);
    TableWalk walk{L, lua_gettop(L), 0};

    // Enters a table met for the first time: its entry, its frame, and its
    // metatable (which may push a frame of its own above it).
    std::function<void(int, uint32_t, bool)> enter;
    auto visit = [&](int at) {
        int type = lua_type(L, at);
        if (type == LUA_TTABLE) {
            bool isNew = false;
            uint32_t childID = AffirmID(lua_topointer(L, at), &isNew);
            if (isNew) enter(at, childID, true);
        } else if (type == LUA_TUSERDATA) {
            RegisterValue(state, at, true);
        }
    };
    enter = [&](int at, uint32_t tableID, bool withMetatable) {
        at = state.AbsIndex(at);
        mTables[tableID].table.SetRef(state, at);
        int k = ++walk.depth;
        lua_pushvalue(L, at);
        lua_rawseti(L, walk.work, 3 * k - 2);
        lua_pushnumber(L, 0);
        lua_rawseti(L, walk.work, 3 * k);
        if (withMetatable && lua_getmetatable(L, at)) {
            visit(lua_gettop(L));
            lua_pop(L, 1);
        }
    };

    enter(idx, id, includeMetatable);
    while (walk.depth > 0) {
        int k = walk.depth;
        int base = lua_gettop(L);
        lua_rawgeti(L, walk.work, 3 * k - 2);
        int t = base + 1;
        lua_rawgeti(L, walk.work, 3 * k);
        bool valuePending = lua_tonumber(L, -1) != 0;
        lua_pop(L, 1);
        lua_rawgeti(L, walk.work, 3 * k - 1);  // the continuation key
        if (valuePending) {
            lua_pushnumber(L, 0);
            lua_rawseti(L, walk.work, 3 * k);
            lua_rawget(L, t);
            visit(lua_gettop(L));
            lua_settop(L, base);
            continue;
        }
        if (!lua_next(L, t)) {
            for (int slot = 3 * k - 2; slot <= 3 * k; ++slot) {
                lua_pushnil(L);
                lua_rawseti(L, walk.work, slot);
            }
            --walk.depth;
            lua_settop(L, base);
            continue;
        }
        lua_pushvalue(L, t + 1);
        lua_rawseti(L, walk.work, 3 * k - 1);
        int before = walk.depth;
        visit(t + 1);
        if (walk.depth > before) {
            // The key opened a table: its value waits until that is done.
            lua_pushnumber(L, 1);
            lua_rawseti(L, walk.work, 3 * k);
        } else {
            visit(t + 2);
        }
        lua_settop(L, base);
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
                if (valueType == LUA_TTABLE) continue;  // met after registration: nothing to point at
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

void RUDOSerializer::WriteScript(JBStream& stream) {
    Text out(&stream);
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    RUDOScopedLuaState state;
    if (runtime) runtime->GetScopedState(state);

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
    JBFileStream file;
    if (!file.OpenWrite(path)) return false;
    WriteScript(file);
    file.Close();
    return true;
}

std::string RUDOSerializer::WriteToString() {
    JBMemStream mem;
    WriteScript(mem);
    std::string text(static_cast<size_t>(mem.GetLength()), '\0');
    mem.SetCursor(0);
    if (!text.empty()) mem.ReadBytes(&text[0], text.size());
    return text;
}
