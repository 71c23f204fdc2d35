// The script face of the data buffer: the class constants, the transforms
// (class functions on strings that act in place when given a buffer),
// "toCppHeader", and the instance methods including the asynchronous load
// and save.
//
// Sections: helpers; transforms; C header text; files and tasks; the face.
#include <string>

#include "jb-geometry/JBToCppHeader.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDODataIOTask.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

// ---------------------------------------------------------------------------
// Helpers

int32_t ArgInt(RUDOLuaState& state, int idx, int32_t def) {
    if (!state.IsType(idx, LUA_TNUMBER)) return def;
    const double v = lua_tonumber(state, idx);
    // No integer holds NaN or a number beyond 64 bits.
    if (!(v > -9.2e18 && v < 9.2e18)) return def;
    return static_cast<int32_t>(static_cast<int64_t>(v));
}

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

// The compression options zlib could take: levels -1 (its default) to 9,
// window bits -15 to 31 (raw, zlib or gzip streams) and, to inflate, up to
// 47 (either header found by itself). Values zlib refuses within them fail
// the transform.
bool NextLevel(RUDOLuaCall& call, int32_t& level) {
    return call.NextInt(level, -1, 9, "level", RUDODataBuffer::DEFAULT_LEVEL);
}
bool NextWindowBits(RUDOLuaCall& call, int32_t& bits, int32_t most) {
    return call.NextInt(bits, -15, most, "window bits", RUDODataBuffer::DEFAULT_WINDOW_BITS);
}

bool Apply(RUDODataBuffer& buffer, Transform t, RUDOLuaCall& call, int firstOption) {
    call.Skip(firstOption - call.Position());
    int32_t level, bits;
    switch (t) {
        case Transform::BASE64_DECODE: return buffer.Base64Decode();
        case Transform::BASE64_ENCODE: return buffer.Base64Encode();
        case Transform::HEX_DECODE: return buffer.HexDecode();
        case Transform::HEX_ENCODE: return buffer.HexEncode();
        case Transform::DEFLATE:
            return NextLevel(call, level) && NextWindowBits(call, bits, 31) && buffer.Deflate(level, bits);
        case Transform::INFLATE: return NextWindowBits(call, bits, 47) && buffer.Inflate(bits);
    }
    return false;
}

// One body for both forms: given a data buffer (the instance method, or the
// class function called with one) the content is transformed in place, a
// string given after it replacing the content first (a separately locked
// step); given a string, the transformed string is returned.
template <Transform t>
void TransformAt(RUDOLuaCall& call, RUDODataBuffer* self, int arg) {
    lua_State* L = call;
    const bool takesString = t != Transform::DEFLATE && t != Transform::INFLATE;
    if (!self && call.IsType(arg, LUA_TUSERDATA)) {
        self = call.GetLuaObject<RUDODataBuffer>(arg, true);
        if (!self) return;
        ++arg;
    }
    if (self) {
        if (takesString && call.IsType(arg, LUA_TSTRING)) {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, arg, &length);
            self->Load(bytes, length);
        }
        Apply(*self, t, call, takesString ? arg + 1 : arg);
        return;
    }
    if (!call.IsType(arg, LUA_TSTRING)) return;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, arg, &length);
    RUDODataBuffer temporary;
    temporary.Load(bytes, length);
    // Data that does not inflate gives no result rather than its own bytes.
    if (!Apply(temporary, t, call, arg + 1)) return;
    PushContent(call, temporary);
    call.Returned(1);
}

template <Transform t>
void TransformMethod(RUDODataBuffer& self, RUDOLuaCall& call) {
    TransformAt<t>(call, &self, call.Position());
}

template <Transform t>
void TransformFunction(RUDOLuaCall& call) {
    TransformAt<t>(call, nullptr, call.Position());
}

// ---------------------------------------------------------------------------
// C header text

void ToCppHeaderAt(RUDOLuaCall& call, RUDODataBuffer* self, int arg) {
    lua_State* L = call;
    const int nameAt = self ? arg : arg + 1;
    const char* name = call.GetValue<const char*>(nameAt, "");
    call.Skip(nameAt + 1 - call.Position());
    uint32_t columns;
    if (!call.NextCount(columns, UINT32_MAX, "columns", 12)) return;
    if (!name || !*name) return;
    JBMemStream out;
    if (!self && call.IsType(arg, LUA_TSTRING)) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, arg, &length);
        JBToCppHeader(out, name, bytes, length, columns);
    } else if (RUDODataBuffer* buffer = self ? self : call.GetLuaObject<RUDODataBuffer>(arg, true)) {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        buffer->Lock(&bytes, &size);
        JBToCppHeader(out, name, bytes, size, columns);
        buffer->Unlock();
    } else {
        return;
    }
    const uint64_t length = out.GetLength();
    if (length == 0) return;
    std::string text(static_cast<size_t>(length), '\0');
    out.SetCursor(0);
    out.ReadBytes(&text[0], length);
    call.Return(text);
}

// ---------------------------------------------------------------------------
// Files and tasks

// Starts a load or save task; the callback (argument 4) later gets (buffer, ok).
void StartTask(RUDODataBuffer* self, RUDOLuaState& state, int32_t action) {
    RUDOTaskQueue* queue = state.GetLuaObject<RUDOTaskQueue>(3, true);
    if (!queue) return;
    RUDOMainThreadTaskSubscriber* subscriber = RUDOMainThreadTaskSubscriber::Affirm();
    if (!subscriber) return;
    const char* file = state.GetValue<const char*>(2, "");
    RUDODataIOTask* task = new RUDODataIOTask;
    task->Init(file, self, action);
    task->SetCallback(state, 4);
    task->HoldUserdata(state, 1);
    if (action == RUDODataIOTask::ACTION_LOAD) {
        const uint32_t mode = static_cast<uint32_t>(ArgInt(state, 5, RUDODataBuffer::NO_INFLATE));
        if (RUDODataBuffer::ShouldInflate(file, mode))
            task->SetInflateOnLoad(true, state.IsType(6, LUA_TBOOLEAN) && lua_toboolean(state, 6),
                                   ArgInt(state, 7, RUDODataBuffer::DEFAULT_WINDOW_BITS));
    }
    task->Start(queue, subscriber);
}

}  // namespace

RUDO_LUA_FACE(RUDODataBuffer) {
    face.Constants({
        {"NO_INFLATE", RUDODataBuffer::NO_INFLATE},
        {"FORCE_INFLATE", RUDODataBuffer::FORCE_INFLATE},
        {"INFLATE_ON_EXT", RUDODataBuffer::INFLATE_ON_EXT},
    });
    // The transforms and the header text, on strings (or on a buffer given first).
    face.Functions({
        {"base64Decode", "", &TransformFunction<Transform::BASE64_DECODE>},
        {"base64Encode", "", &TransformFunction<Transform::BASE64_ENCODE>},
        {"hexDecode", "", &TransformFunction<Transform::HEX_DECODE>},
        {"hexEncode", "", &TransformFunction<Transform::HEX_ENCODE>},
        {"deflate", "", &TransformFunction<Transform::DEFLATE>},
        {"inflate", "", &TransformFunction<Transform::INFLATE>},
        {"toCppHeader", "", [](RUDOLuaCall& call) { ToCppHeaderAt(call, nullptr, call.Position()); }},
    });
    face.Methods({
        {"base64Decode", "", &TransformMethod<Transform::BASE64_DECODE>},
        {"base64Encode", "", &TransformMethod<Transform::BASE64_ENCODE>},
        {"hexDecode", "", &TransformMethod<Transform::HEX_DECODE>},
        {"hexEncode", "", &TransformMethod<Transform::HEX_ENCODE>},
        {"deflate", "", &TransformMethod<Transform::DEFLATE>},
        {"inflate", "", &TransformMethod<Transform::INFLATE>},
        {"toCppHeader", "",
         [](RUDODataBuffer& self, RUDOLuaCall& call) { ToCppHeaderAt(call, &self, call.Position()); }},
        {"clear", "U", [](RUDODataBuffer& self, RUDOLuaCall&) { self.Clear(); }},
        // Size and content are pushed while the lock is held.
        {"getSize", "U",
         [](RUDODataBuffer& self, RUDOLuaCall& call) {
             size_t size = 0;
             self.Lock(nullptr, &size);
             call.Return(static_cast<double>(size));
             self.Unlock();
         }},
        {"getString", "U",
         [](RUDODataBuffer& self, RUDOLuaCall& call) {
             PushContent(call, self);
             call.Returned(1);
         }},
        // Checked as "U" only: without a string the content becomes empty,
        // also while type checking is on.
        {"setString", "U*",
         [](RUDODataBuffer& self, RUDOLuaCall& call) {
             size_t length = 0;
             const char* bytes = call.IsType(2, LUA_TSTRING) ? lua_tolstring(call, 2, &length) : nullptr;
             self.Load(bytes, length);
         }},
        {"load", "US**",
         [](RUDODataBuffer& self, RUDOLuaCall& call) {
             const char* file = call.Next<const char*>("");
             const uint32_t mode = static_cast<uint32_t>(ArgInt(call, 3, RUDODataBuffer::NO_INFLATE));
             call.Return(self.Load(file, mode, ArgInt(call, 4, RUDODataBuffer::DEFAULT_WINDOW_BITS)));
         }},
        {"save", "US",
         [](RUDODataBuffer& self, RUDOLuaCall& call) { call.Return(self.Save(call.Next<const char*>(""))); }},
        // The callback (argument 4) later gets (buffer, ok).
        {"loadAsync", "USU",
         [](RUDODataBuffer& self, RUDOLuaCall& call) { StartTask(&self, call, RUDODataIOTask::ACTION_LOAD); }},
        {"saveAsync", "USU",
         [](RUDODataBuffer& self, RUDOLuaCall& call) { StartTask(&self, call, RUDODataIOTask::ACTION_SAVE); }},
    });
}
