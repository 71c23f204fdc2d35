/*
 * Turns save text back into live Lua objects. Loading narrows from a file to a stream to one block
 * of text, whose start is checked before a RUDOSaveReader runs it with this deserializer at hand.
 * Around that stand the stack-level steps of a restore: deciding whether a class name may be
 * created, calling its "new", and filling the object from its tables. The id map is shared state
 * that outlives a single load, so lookups check that an entry's object still lives. A refused load
 * leaves nil on the stack and returns false.
 */
#include "rudo-lua/serial/RUDODeserializer.h"

#include <string>
#include <vector>

#include "jb-stream/JBFileStream.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClass.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/serial/RUDOSaveReader.h"

RUDOLuaObject* RUDODeserializer::GetObjectByID(uint32_t id) const {
    auto found = mObjects.find(id);
    if (found == mObjects.end()) return nullptr;
    // A deserializer used again may hold ids of objects that have died
    // since: an id from a later save must never hand one of those out.
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return found->second.object;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    RUDOLuaWeakRef& alive = const_cast<RUDOLuaWeakRef&>(found->second.alive);
    // The stored pointer is only compared here, never followed, so it may already be stale. The
    // reference has to push a userdata that still resolves to the same object, otherwise the id
    // counts as unknown.
    if (!alive.PushRef(state) || state.GetUserDataObject(-1) != found->second.object) return nullptr;
    return found->second.object;
}

void RUDODeserializer::RegisterObjectID(uint32_t id, RUDOLuaObject* object) {
    if (!object) return;
    // Registering an id again overwrites its entry, so the latest object wins; a null object has
    // already returned and leaves an earlier entry in place.
    ObjectEntry& entry = mObjects[id];
    entry.object = object;
    entry.alive.SetRefToObject(object);
}

// Returns 1 with the new object pushed, or 0 with the stack back at its old height.
int RUDODeserializer::CreateObject(RUDOLuaState& state, int nameIdx) {
    lua_State* L = state;
    // The type is tested first because lua_tostring would turn a number into a string in place.
    if (lua_type(L, nameIdx) != LUA_TSTRING) return 0;
    int top = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, lua_tostring(L, nameIdx));
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    state.PushField(-1, "new");
    if (lua_type(L, -1) != LUA_TFUNCTION || state.DebugCall(0, 1) != 0) {
        lua_settop(L, top);
        return 0;
    }
    // Moves the result down over the class table. From a height of 3, the class sits at 4 and the
    // result at 5; afterwards the object is at 4 and the height is 4.
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
    return 1;
}

bool RUDODeserializer::IsEngineClass(RUDOLuaState& state, int idx) {
    lua_State* L = state;
    // The pushes below would shift a relative index, and MayCreate passes -1.
    idx = state.AbsIndex(idx);
    if (lua_type(L, idx) != LUA_TTABLE) return false;
    int top = lua_gettop(L);
    // The object model gives every factory class table, and every class
    // extended from one, an "extend" closure of its own whose first upvalue
    // is that very table; the closure's function is the one this class's
    // own table carries.
    bool engine = false;
    lua_CFunction extend = nullptr;
    RUDOLuaClass* own = RUDOLuaFactoryClass<RUDODeserializer>::Get();
    if (own && own->PushClassTable(state) && lua_type(L, -1) == LUA_TTABLE) {
        lua_pushliteral(L, "extend");
        lua_rawget(L, -2);
        extend = lua_tocfunction(L, -1);
    }
    lua_settop(L, top);
    lua_pushliteral(L, "extend");
    lua_rawget(L, idx);
    // Raw reads keep an inherited "extend" from counting, and the upvalue test rejects a borrowed
    // one: a plain table t with t.extend = RUDOFoo.extend has the right function, but its upvalue
    // is RUDOFoo and not t. The null test on extend matters because lua_tocfunction gives null for
    // anything but a C function, so two missing entries would otherwise compare equal.
    if (extend && lua_tocfunction(L, -1) == extend && lua_getupvalue(L, -1, 1)) engine = lua_rawequal(L, -1, idx);
    lua_settop(L, top);
    return engine;
}

bool RUDODeserializer::MayCreate(RUDOLuaState& state, int nameIdx, const std::set<std::string>* allowed) {
    lua_State* L = state;
    if (lua_type(L, nameIdx) != LUA_TSTRING) return false;
    size_t length = 0;
    const char* name = lua_tolstring(L, nameIdx, &length);
    // A given set decides alone, and the engine class test below is not consulted. The name is
    // compared at its full length, so one with an embedded zero does not match its shorter prefix.
    if (allowed) return allowed->count(std::string(name, length)) != 0;
    int top = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    bool engine = IsEngineClass(state, -1);
    lua_settop(L, top);
    return engine;
}

// Accepts either the singleton's userdata or its class table, and returns null for everything else
// with the stack unchanged.
RUDOLuaObject* RUDODeserializer::FindSingletonGlobal(RUDOLuaState& state, int idx) {
    lua_State* L = state;
    idx = state.AbsIndex(idx);
    int type = lua_type(L, idx);
    if (type == LUA_TUSERDATA) {
        RUDOLuaObject* object = state.GetUserDataObject(idx);
        return object && object->IsSingleton() ? object : nullptr;
    }
    if (type != LUA_TTABLE) return nullptr;
    // A singleton's class table carries its "extend", whose first upvalue
    // is the singleton's userdata; the table must be that singleton's own.
    int top = lua_gettop(L);
    RUDOLuaObject* found = nullptr;
    lua_pushliteral(L, "extend");
    lua_rawget(L, idx);
    if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1)) {
        RUDOLuaObject* object = state.GetUserDataObject(-1);
        RUDOLuaClass* classObject = object ? object->GetClassObject() : nullptr;
        // Comparing with the class's own table turns away another table that merely carries a copy
        // of the singleton's "extend".
        if (classObject && classObject->IsSingleton() && classObject->PushClassTable(state) && lua_rawequal(L, -1, idx))
            found = object;
    }
    lua_settop(L, top);
    return found;
}

void RUDODeserializer::InitObject(RUDOLuaState& state, int objectIdx) {
    lua_State* L = state;
    int o = state.AbsIndex(objectIdx);
    RUDOLuaObject* object = state.GetUserDataObject(o);
    if (!object) object = FindSingletonGlobal(state, o);
    if (!object) return;
    // (object, class name, first, member table, init table), or the short
    // form (object, member table, init table).
    int member = 0, init = 0;
    // With the object at 1, the long form has the name at 2, the member table at 4 and the init
    // table at 5. The short form has them at 2 and 3, and index 4 must be absent or nil, which is
    // what a type of at most LUA_TNIL means. Any other layout leaves the object untouched.
    if (lua_type(L, o + 1) == LUA_TSTRING && lua_type(L, o + 4) == LUA_TTABLE) {
        member = o + 3;
        init = o + 4;
    } else if (lua_type(L, o + 2) == LUA_TTABLE && lua_type(L, o + 3) <= LUA_TNIL) {
        member = o + 1;
        init = o + 2;
    } else {
        return;
    }
    int top = lua_gettop(L);
    // Script fields go in before SerializeIn, so they are already in place while the state is
    // read. A member value that is not a table leaves the current fields alone.
    if (lua_type(L, member) == LUA_TTABLE) object->SetMemberTable(state, member);
    // SerializeIn gets the init table on top of the stack; its result is discarded by the settop
    // that follows.
    lua_pushvalue(L, init);
    object->SerializeIn(state, *this);
    lua_settop(L, top);
}

bool RUDODeserializer::LoadScript(RUDOLuaState& state, const char* text, size_t length, const char* chunkName,
                                  const std::set<std::string>* classes) {
    const char* name = chunkName ? chunkName : "save";
    const char* header = GetFileHeader();
    size_t headerLength = std::char_traits<char>::length(header);
    // Lua marks precompiled chunks with this first byte. The length test comes first because empty
    // input has no byte to look at.
    if (length > 0 && text[0] == '\x1b') {
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "ERROR: RUDODeserializer refused %s: a precompiled chunk\n", name);
        state.PushNil();
        return false;
    }
    // The header must fill its whole line: after it comes a line break or the end of the text, so
    // a longer word that merely starts with the header is refused. Testing the length first keeps
    // both reads inside the text.
    if (length < headerLength || std::char_traits<char>::compare(text, header, headerLength) != 0 ||
        (length > headerLength && text[headerLength] != '\n' && text[headerLength] != '\r')) {
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "ERROR: RUDODeserializer refused %s: no \"%s\" header\n", name,
                              header);
        state.PushNil();
        return false;
    }
    RUDOSaveReader reader(state, *this, classes);
    if (!reader.Run(text, length)) {
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "ERROR: RUDODeserializer refused %s: %s\n", name,
                              reader.Error().c_str());
        state.PushNil();
        return false;
    }
    return true;
}

bool RUDODeserializer::LoadFile(RUDOLuaState& state, const char* path, const std::set<std::string>* classes) {
    JBFileStream file;
    if (!path || !file.OpenRead(path)) {
        // A null path fails without a report, as there is no name to check.
        if (path) RUDOLogReporter::CheckFileExists(path, &state);
        state.PushNil();
        return false;
    }
    bool loaded = LoadStream(state, file, path, classes);
    file.Close();
    return loaded;
}

bool RUDODeserializer::LoadStream(RUDOLuaState& state, JBStream& stream, const char* chunkName,
                                  const std::set<std::string>* classes) {
    std::vector<char> bytes;
    char chunk[64 * 1024];
    for (;;) {
        JBStreamResult r = stream.ReadBytes(chunk, sizeof chunk);
        // Bytes are kept before the result code is examined, so data delivered along with the
        // final code is not lost.
        bytes.insert(bytes.end(), chunk, chunk + r.size);
        // A short read ends the loop. 150000 bytes arrive as 65536, 65536 and 18928, while exactly
        // 131072 bytes need a third read that brings none.
        if (r.code != 0 || r.size < sizeof chunk) break;
    }
    return LoadScript(state, bytes.data(), bytes.size(), chunkName, classes);
}
