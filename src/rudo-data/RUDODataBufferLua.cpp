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

/// local buffer = RUDODataBuffer.new()
/// buffer:setString("hello")
/// buffer:deflate()   -- in place; RUDODataBuffer.deflate("hello") answers a string
RUDO_LUA_FACE(RUDODataBuffer) {
    face.Constants({
        /// Load mode: keep the file's bytes as they are (the default).
        {"NO_INFLATE", RUDODataBuffer::NO_INFLATE},
        /// Load mode: inflate the file's bytes after reading them, whatever its name.
        {"FORCE_INFLATE", RUDODataBuffer::FORCE_INFLATE},
        /// Load mode: inflate when the file's name ends in ".zip" or ".gz" (any letter case).
        {"INFLATE_ON_EXT", RUDODataBuffer::INFLATE_ON_EXT},
    });
    // The transforms and the header text, on strings (or on a buffer given first).
    face.Functions({
        /// (data: string or buffer: RUDODataBuffer, text: string = the content) -> decoded: string or nothing
        /// Class function: given a string, answers its base64 decoding (nothing when it is no base64); given a buffer (and a string to load into it first), decodes the buffer's content in place and answers nothing.
        {"base64Decode", "", &TransformFunction<Transform::BASE64_DECODE>},
        /// (data: string or buffer: RUDODataBuffer, text: string = the content) -> encoded: string or nothing
        /// Class function: given a string, answers it as base64 text; given a buffer (and a string to load into it first), encodes the buffer's content in place and answers nothing.
        {"base64Encode", "", &TransformFunction<Transform::BASE64_ENCODE>},
        /// (data: string or buffer: RUDODataBuffer, text: string = the content) -> decoded: string or nothing
        /// Class function: given a string of hexadecimal digits, answers its bytes (nothing when it is no hex text); given a buffer, decodes its content in place.
        {"hexDecode", "", &TransformFunction<Transform::HEX_DECODE>},
        /// (data: string or buffer: RUDODataBuffer, text: string = the content) -> encoded: string or nothing
        /// Class function: given a string, answers it as hexadecimal text (two digits a byte); given a buffer, encodes its content in place.
        {"hexEncode", "", &TransformFunction<Transform::HEX_ENCODE>},
        /// (data: string or buffer: RUDODataBuffer, level: number = 9, windowBits: number = -15) -> compressed: string or nothing
        /// Class function: given a string, answers it compressed (level -1 to 9; windowBits -15..-8 raw, 8..15 zlib header, 24..31 gzip); given a buffer, compresses its content in place. A level or window bits out of range is refused (reported, nothing done).
        {"deflate", "", &TransformFunction<Transform::DEFLATE>},
        /// (data: string or buffer: RUDODataBuffer, windowBits: number = -15) -> plain: string or nothing
        /// Class function: given compressed data as a string, answers it inflated (windowBits as for `deflate`, up to 47 to find either header by itself); nothing when the data does not inflate. Given a buffer, inflates its content in place.
        {"inflate", "", &TransformFunction<Transform::INFLATE>},
        /// (data: string or buffer: RUDODataBuffer, name: string, columns: number = 12) -> text: string or nothing
        /// Class function: C source text declaring the bytes as an array called `name`, `columns` values a line, for baking data into a program; nothing without a name.
        {"toCppHeader", "", [](RUDOLuaCall& call) { ToCppHeaderAt(call, nullptr, call.Position()); }},
    });
    face.Methods({
        /// (text: string = the content) -> nothing
        /// Decodes the buffer's content from base64 in place, after loading `text` into it when given.
        {"base64Decode", "", &TransformMethod<Transform::BASE64_DECODE>},
        /// (text: string = the content) -> nothing
        /// Encodes the buffer's content as base64 text in place, after loading `text` into it when given.
        {"base64Encode", "", &TransformMethod<Transform::BASE64_ENCODE>},
        /// (text: string = the content) -> nothing
        /// Decodes the buffer's content from hexadecimal text in place, after loading `text` into it when given.
        {"hexDecode", "", &TransformMethod<Transform::HEX_DECODE>},
        /// (text: string = the content) -> nothing
        /// Encodes the buffer's content as hexadecimal text in place, after loading `text` into it when given.
        {"hexEncode", "", &TransformMethod<Transform::HEX_ENCODE>},
        /// (level: number = 9, windowBits: number = -15) -> nothing
        /// Compresses the buffer's content in place (level -1 to 9; windowBits -15..-8 raw, 8..15 zlib, 24..31 gzip); a value out of range is refused (reported, the content unchanged).
        {"deflate", "", &TransformMethod<Transform::DEFLATE>},
        /// (windowBits: number = -15) -> nothing
        /// Inflates the buffer's compressed content in place (windowBits as for `deflate`, up to 47 to find a zlib or gzip header by itself).
        {"inflate", "", &TransformMethod<Transform::INFLATE>},
        /// (name: string, columns: number = 12) -> text: string or nothing
        /// C source text declaring the buffer's bytes as an array called `name`, `columns` values a line; nothing without a name.
        {"toCppHeader", "",
         [](RUDODataBuffer& self, RUDOLuaCall& call) { ToCppHeaderAt(call, &self, call.Position()); }},
        /// () -> nothing
        /// Empties the buffer.
        {"clear", "U", [](RUDODataBuffer& self, RUDOLuaCall&) { self.Clear(); }},
        // Size and content are pushed while the lock is held.
        /// () -> size: number [bytes]
        /// The content's size in bytes.
        {"getSize", "U",
         [](RUDODataBuffer& self, RUDOLuaCall& call) {
             size_t size = 0;
             self.Lock(nullptr, &size);
             call.Return(static_cast<double>(size));
             self.Unlock();
         }},
        /// () -> content: string
        /// The content as a Lua string (any bytes; "" when empty).
        {"getString", "U",
         [](RUDODataBuffer& self, RUDOLuaCall& call) {
             PushContent(call, self);
             call.Returned(1);
         }},
        // Checked as "U" only: without a string the content becomes empty,
        // also while type checking is on.
        /// (content: string) -> nothing
        /// Replaces the content with the string's bytes; without a string the content becomes empty.
        {"setString", "U*",
         [](RUDODataBuffer& self, RUDOLuaCall& call) {
             size_t length = 0;
             const char* bytes = call.IsType(2, LUA_TSTRING) ? lua_tolstring(call, 2, &length) : nullptr;
             self.Load(bytes, length);
         }},
        /// (file: string, mode: number = NO_INFLATE, windowBits: number = -15) -> ok: boolean
        /// Reads the whole file into the buffer, inflating it by the mode (NO_INFLATE, FORCE_INFLATE, INFLATE_ON_EXT; a real gzip file named ".gz" is read as gzip); blocks until done. False when the file cannot be read or does not inflate.
        {"load", "US**",
         [](RUDODataBuffer& self, RUDOLuaCall& call) {
             const char* file = call.Next<const char*>("");
             const uint32_t mode = static_cast<uint32_t>(ArgInt(call, 3, RUDODataBuffer::NO_INFLATE));
             call.Return(self.Load(file, mode, ArgInt(call, 4, RUDODataBuffer::DEFAULT_WINDOW_BITS)));
         }},
        /// (file: string) -> ok: boolean
        /// Writes the content as the file's whole content, beside it first and then in place of the old file; blocks until done. True only when all of it is on the disk; false (the old file kept as it was, one line logged with the path and the reason) when it cannot be written.
        {"save", "US",
         [](RUDODataBuffer& self, RUDOLuaCall& call) { call.Return(self.Save(call.Next<const char*>(""))); }},
        // The callback (argument 4) later gets (buffer, ok).
        /// (file: string, queue: RUDOTaskQueue, callback: function(buffer, ok) = none, mode: number = NO_INFLATE, inflateOnWorker: boolean = false, windowBits: number = -15) -> nothing
        /// Reads the file into the buffer on the queue's worker thread without blocking; once done, on the main thread at a later step, calls callback(buffer, ok). The buffer is held until then; do not read it before the callback. Inflating happens on the worker with inflateOnWorker, else on the main thread before the callback.
        {"loadAsync", "USU",
         [](RUDODataBuffer& self, RUDOLuaCall& call) { StartTask(&self, call, RUDODataIOTask::ACTION_LOAD); }},
        /// (file: string, queue: RUDOTaskQueue, callback: function(buffer, ok) = none) -> nothing
        /// Writes the content to the file on the queue's worker thread without blocking, as `save` does, then calls callback(buffer, ok) on the main thread; ok is true only when all of it is on the disk. Leave the buffer unchanged until then.
        {"saveAsync", "USU",
         [](RUDODataBuffer& self, RUDOLuaCall& call) { StartTask(&self, call, RUDODataIOTask::ACTION_SAVE); }},
    });
}
