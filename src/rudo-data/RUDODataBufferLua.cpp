// The script face of the data buffer: the class constants, the transforms
// (class functions on strings that act in place when given a buffer),
// "toCppHeader", and the instance methods including the asynchronous load
// and save.
//
// Sections: helpers; transforms; C header text; content; files and tasks;
// the tables.
#include <string>

#include "jb-geometry/JBToCppHeader.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDODataIOTask.h"
#include "rudo-lua/object/RUDOLuaBinding.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-task/RUDOTaskQueue.h"

RUDOLuaClass* RUDODataBuffer::GetClassObject() { return RUDOLuaFactoryClass<RUDODataBuffer>::Get(); }

namespace {

// ---------------------------------------------------------------------------
// Helpers

int32_t ArgInt(RUDOLuaState& state, int idx, int32_t def) {
    if (!state.IsType(idx, LUA_TNUMBER)) return def;
    return static_cast<int32_t>(static_cast<int64_t>(lua_tonumber(state, idx)));
}

// Class functions may be called with a colon on the class table: the
// arguments then start one position later.
int FirstArg(RUDOLuaState& state) { return state.IsType(1, LUA_TTABLE) ? 2 : 1; }

void PushContent(RUDOLuaState& state, RUDODataBuffer& buffer) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    buffer.Lock(&bytes, &size);
    state.Push(bytes, size);  // pushed while the lock is held
    buffer.Unlock();
}

// ---------------------------------------------------------------------------
// Transforms

enum class Transform { BASE64_DECODE, BASE64_ENCODE, HEX_DECODE, HEX_ENCODE, DEFLATE, INFLATE };

bool Apply(RUDODataBuffer& buffer, Transform t, RUDOLuaState& state, int firstOption) {
    switch (t) {
        case Transform::BASE64_DECODE: return buffer.Base64Decode();
        case Transform::BASE64_ENCODE: return buffer.Base64Encode();
        case Transform::HEX_DECODE: return buffer.HexDecode();
        case Transform::HEX_ENCODE: return buffer.HexEncode();
        case Transform::DEFLATE:
            return buffer.Deflate(ArgInt(state, firstOption, RUDODataBuffer::DEFAULT_LEVEL),
                                  ArgInt(state, firstOption + 1, RUDODataBuffer::DEFAULT_WINDOW_BITS));
        case Transform::INFLATE: return buffer.Inflate(ArgInt(state, firstOption, RUDODataBuffer::DEFAULT_WINDOW_BITS));
    }
    return false;
}

template <Transform t>
int TransformFunc(lua_State* L) {
    RUDOLuaState state(L);
    const bool takesString = t != Transform::DEFLATE && t != Transform::INFLATE;
    if (state.IsType(1, LUA_TUSERDATA)) {
        // The instance method: in place (a string given first replaces the
        // content, in a separately locked step).
        RUDODataBuffer* self = state.GetLuaObject<RUDODataBuffer>(1, true);
        if (!self) return 0;
        if (takesString && state.IsType(2, LUA_TSTRING)) {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, 2, &length);
            self->Load(bytes, length);
        }
        Apply(*self, t, state, 2);
        return 0;
    }
    // The class function on a string.
    const int arg = FirstArg(state);
    if (!state.IsType(arg, LUA_TSTRING)) return 0;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, arg, &length);
    RUDODataBuffer temporary;
    temporary.Load(bytes, length);
    // Data that does not inflate gives no result rather than its own bytes.
    if (!Apply(temporary, t, state, arg + 1)) return 0;
    PushContent(state, temporary);
    return 1;
}

// ---------------------------------------------------------------------------
// C header text

int _toCppHeader(lua_State* L) {
    RUDOLuaState state(L);
    const int arg = state.IsType(1, LUA_TUSERDATA) ? 1 : FirstArg(state);
    const char* name = state.GetValue<const char*>(arg + 1, "");
    const uint64_t columns =
        state.IsType(arg + 2, LUA_TNUMBER) ? static_cast<uint32_t>(static_cast<int64_t>(lua_tonumber(L, arg + 2))) : 12;
    if (!name || !*name) return 0;
    JBMemStream out;
    if (state.IsType(arg, LUA_TSTRING)) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, arg, &length);
        JBToCppHeader(out, name, bytes, length, columns);
    } else if (RUDODataBuffer* buffer = state.GetLuaObject<RUDODataBuffer>(arg, true)) {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        buffer->Lock(&bytes, &size);
        JBToCppHeader(out, name, bytes, size, columns);
        buffer->Unlock();
    } else {
        return 0;
    }
    const uint64_t length = out.GetLength();
    if (length == 0) return 0;
    std::string text(static_cast<size_t>(length), '\0');
    out.SetCursor(0);
    out.ReadBytes(&text[0], length);
    state.Push(text);
    return 1;
}

// ---------------------------------------------------------------------------
// Content

int _clear(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDODataBuffer* self = RUDOLuaSelf<RUDODataBuffer>(state, "U")) self->Clear();
    return 0;
}

int _getSize(lua_State* L) {
    RUDOLuaState state(L);
    RUDODataBuffer* self = RUDOLuaSelf<RUDODataBuffer>(state, "U");
    if (!self) return 0;
    size_t size = 0;
    self->Lock(nullptr, &size);
    state.Push(static_cast<double>(size));
    self->Unlock();
    return 1;
}

int _getString(lua_State* L) {
    RUDOLuaState state(L);
    RUDODataBuffer* self = RUDOLuaSelf<RUDODataBuffer>(state, "U");
    if (!self) return 0;
    PushContent(state, *self);
    return 1;
}

int _setString(lua_State* L) {
    RUDOLuaState state(L);
    RUDODataBuffer* self = RUDOLuaSelf<RUDODataBuffer>(state, "US");
    if (!self) return 0;
    size_t length = 0;
    const char* bytes = state.IsType(2, LUA_TSTRING) ? lua_tolstring(L, 2, &length) : nullptr;
    self->Load(bytes, length);
    return 0;
}

// ---------------------------------------------------------------------------
// Files and tasks

int _load(lua_State* L) {
    RUDOLuaState state(L);
    RUDODataBuffer* self = RUDOLuaSelf<RUDODataBuffer>(state, "US");
    if (!self) return 0;
    const char* file = state.GetValue<const char*>(2, "");
    const uint32_t mode = static_cast<uint32_t>(ArgInt(state, 3, RUDODataBuffer::NO_INFLATE));
    state.Push(self->Load(file, mode, ArgInt(state, 4, RUDODataBuffer::DEFAULT_WINDOW_BITS)));
    return 1;
}

int _save(lua_State* L) {
    RUDOLuaState state(L);
    RUDODataBuffer* self = RUDOLuaSelf<RUDODataBuffer>(state, "US");
    if (!self) return 0;
    state.Push(self->Save(state.GetValue<const char*>(2, "")));
    return 1;
}

// Starts a load or save task; the callback (argument 4) later gets (buffer, ok).
void StartTask(RUDOLuaState& state, int32_t action) {
    RUDODataBuffer* self = RUDOLuaSelf<RUDODataBuffer>(state, "USU");
    if (!self) return;
    RUDOTaskQueue* queue = state.GetLuaObject<RUDOTaskQueue>(3, true);
    if (!queue) return;
    RUDOMainThreadTaskSubscriber* subscriber = RUDOMainThreadTaskSubscriber::Affirm();
    if (!subscriber) return;
    const char* file = state.GetValue<const char*>(2, "");
    RUDODataIOTask* task = new RUDODataIOTask;
    task->Init(file, self, action);
    task->SetCallback(state, 4);
    if (action == RUDODataIOTask::ACTION_LOAD) {
        const uint32_t mode = static_cast<uint32_t>(ArgInt(state, 5, RUDODataBuffer::NO_INFLATE));
        if (RUDODataBuffer::ShouldInflate(file, mode))
            task->SetInflateOnLoad(true, state.IsType(6, LUA_TBOOLEAN) && lua_toboolean(state, 6),
                                   ArgInt(state, 7, RUDODataBuffer::DEFAULT_WINDOW_BITS));
    }
    task->Start(queue, subscriber);
}

int _loadAsync(lua_State* L) {
    RUDOLuaState state(L);
    StartTask(state, RUDODataIOTask::ACTION_LOAD);
    return 0;
}

int _saveAsync(lua_State* L) {
    RUDOLuaState state(L);
    StartTask(state, RUDODataIOTask::ACTION_SAVE);
    return 0;
}

// The transforms and the header text are on both tables.
const luaL_Reg kSharedFuncs[] = {
    {"base64Decode", &TransformFunc<Transform::BASE64_DECODE>},
    {"base64Encode", &TransformFunc<Transform::BASE64_ENCODE>},
    {"hexDecode", &TransformFunc<Transform::HEX_DECODE>},
    {"hexEncode", &TransformFunc<Transform::HEX_ENCODE>},
    {"deflate", &TransformFunc<Transform::DEFLATE>},
    {"inflate", &TransformFunc<Transform::INFLATE>},
    {"toCppHeader", &_toCppHeader},
    {nullptr, nullptr},
};

}  // namespace

// ---------------------------------------------------------------------------
// The tables

void RUDODataBuffer::FillClassTable(RUDOLuaState& state) {
    RUDOLuaObject::FillClassTable(state);
    RUDOSetConstant(state, "NO_INFLATE", NO_INFLATE);
    RUDOSetConstant(state, "FORCE_INFLATE", FORCE_INFLATE);
    RUDOSetConstant(state, "INFLATE_ON_EXT", INFLATE_ON_EXT);
    luaL_register(state, nullptr, kSharedFuncs);
}

void RUDODataBuffer::FillInterfaceTable(RUDOLuaState& state) {
    RUDOLuaObject::FillInterfaceTable(state);
    luaL_register(state, nullptr, kSharedFuncs);
    static const luaL_Reg methods[] = {
        {"clear", &_clear},         {"getSize", &_getSize},     {"getString", &_getString},
        {"setString", &_setString}, {"load", &_load},           {"save", &_save},
        {"loadAsync", &_loadAsync}, {"saveAsync", &_saveAsync}, {nullptr, nullptr},
    };
    luaL_register(state, nullptr, methods);
}
