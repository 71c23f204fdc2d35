// The script face every stream shares: the constants and the read, write,
// format, seek, copy and collapse methods.
//
// Sections: argument helpers; multi-value readers and writers; strings and
// raw bytes; formats; samples, colours, seeking and copying; the face.
//
// Argument 1 is always the stream (a bad cast is reported and the method
// returns nothing). Numbers are taken only from Lua numbers, truncated
// toward zero and cut to their field's width; booleans only from booleans.
// Counts and positions go back as unsigned 32-bit numbers.
#include <cmath>
#include <cstring>
#include <string>

#include "jb-stream/JBSample.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// ---------------------------------------------------------------------------
// Argument helpers

// The number at idx as the low 64 bits of its truncated value; def otherwise.
uint64_t ArgBits(RUDOLuaState& state, int idx, uint64_t def) {
    if (!state.IsType(idx, LUA_TNUMBER)) return def;
    double v = std::trunc(lua_tonumber(state, idx));
    if (!std::isfinite(v)) return 0;
    // Negative values keep their two's-complement low bits.
    if (v >= -9.2e18 && v <= 9.2e18) return static_cast<uint64_t>(static_cast<int64_t>(v));
    v = std::fmod(v, 18446744073709551616.0);
    if (v < 0) v += 18446744073709551616.0;
    if (v >= 18446744073709551616.0) return 0;
    return static_cast<uint64_t>(v);
}

double ArgDouble(RUDOLuaState& state, int idx, double def) {
    return state.IsType(idx, LUA_TNUMBER) ? lua_tonumber(state, idx) : def;
}

void PushU32(RUDOLuaState& state, uint64_t v) { state.Push(static_cast<double>(static_cast<uint32_t>(v))); }

// The stream is a JBStream through its virtual base.
JBStream& AsStream(RUDOStream* s) { return *s; }

// ---------------------------------------------------------------------------
// Multi-value readers and writers

enum class Value { S8, U8, S16, U16, S32, U32, FLOAT, DOUBLE, BOOLEAN };

uint32_t Width(Value v) {
    switch (v) {
        case Value::S8:
        case Value::U8:
        case Value::BOOLEAN: return 1;
        case Value::S16:
        case Value::U16: return 2;
        case Value::S32:
        case Value::U32:
        case Value::FLOAT: return 4;
        case Value::DOUBLE: return 8;
    }
    return 0;
}

// Reads one value and pushes it; false (nothing pushed) when it cannot be read whole.
bool ReadValue(RUDOLuaState& state, JBStream& stream, Value kind) {
    unsigned char b[8] = {};
    const uint32_t width = Width(kind);
    JBStreamResult r = stream.ReadBytes(b, width);
    if (r.code != JB_STREAM_OK || r.size != width) return false;
    switch (kind) {
        case Value::S8: state.Push(static_cast<double>(static_cast<int8_t>(b[0]))); break;
        case Value::U8: state.Push(static_cast<double>(b[0])); break;
        case Value::S16: state.Push(static_cast<double>(static_cast<int16_t>(b[0] | (b[1] << 8)))); break;
        case Value::U16: state.Push(static_cast<double>(static_cast<uint16_t>(b[0] | (b[1] << 8)))); break;
        case Value::S32:
        case Value::U32: {
            uint32_t u = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
            state.Push(kind == Value::S32 ? static_cast<double>(static_cast<int32_t>(u)) : static_cast<double>(u));
            break;
        }
        case Value::FLOAT: {
            float f;
            std::memcpy(&f, b, 4);
            state.Push(static_cast<double>(f));
            break;
        }
        case Value::DOUBLE: {
            double d;
            std::memcpy(&d, b, 8);
            state.Push(d);
            break;
        }
        case Value::BOOLEAN: state.Push(b[0] != 0); break;
    }
    return true;
}

// Writes the value at idx; the stream's result.
JBStreamResult WriteValue(RUDOLuaState& state, JBStream& stream, Value kind, int idx) {
    unsigned char b[8] = {};
    const uint32_t width = Width(kind);
    switch (kind) {
        case Value::FLOAT: {
            float f = static_cast<float>(ArgDouble(state, idx, 0.0));
            std::memcpy(b, &f, 4);
            break;
        }
        case Value::DOUBLE: {
            double d = ArgDouble(state, idx, 0.0);
            std::memcpy(b, &d, 8);
            break;
        }
        case Value::BOOLEAN: b[0] = state.IsType(idx, LUA_TBOOLEAN) && lua_toboolean(state, idx) ? 1 : 0; break;
        default: {
            const uint64_t bits = ArgBits(state, idx, 0);
            for (uint32_t i = 0; i < width; ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
        }
    }
    return stream.WriteBytes(b, width);
}

// Whether `values` values and the byte count after them can be answered:
// a C function's results all sit on its Lua stack, which holds at most
// LUAI_MAXCSTACK slots, the arguments included. A larger request is
// refused with one report before anything is read.
bool RoomForValues(RUDOLuaState& state, uint64_t values) {
    lua_State* L = state;
    const int most = LUAI_MAXCSTACK - lua_gettop(L) - 1;
    if (values <= uint64_t(most) && lua_checkstack(L, int(values) + 1)) return true;
    RUDOLogReporter::LogF(&state, LOG_ERROR,
                          "RUDOStream.%s: %llu values asked for, but one call answers at most %d: refused, nothing "
                          "read (read them in several calls of at most %d)\n",
                          RUDOLuaCall::CalledNameIn(L), static_cast<unsigned long long>(values), most, most);
    return false;
}

template <Value kind>
int ReadMany(RUDOLuaState& state, RUDOStream* self) {
    JBStream& stream = AsStream(self);
    const uint64_t count = ArgBits(state, 2, 1) & 0xFFFFFFFFu;
    if (!RoomForValues(state, count)) return 0;
    const uint64_t start = stream.GetCursor();
    int pushed = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (!ReadValue(state, stream, kind)) break;
        ++pushed;
    }
    PushU32(state, stream.GetCursor() - start);
    return pushed + 1;
}

template <Value kind>
int WriteMany(RUDOLuaState& state, RUDOStream* self) {
    JBStream& stream = AsStream(self);
    const uint64_t start = stream.GetCursor();
    const int top = state.GetTop();
    for (int idx = 2; idx <= top; ++idx)
        if (WriteValue(state, stream, kind, idx).code != JB_STREAM_OK) break;
    PushU32(state, stream.GetCursor() - start);
    return 1;
}

// ---------------------------------------------------------------------------
// Strings and raw bytes

// "read": up to `size` bytes from the cursor. Without a size the stream's
// length is asked for; a stream of unknown length is read in pieces to its
// end instead of allocating for 4 GiB at once.
int _read(RUDOLuaState& state, RUDOStream* self) {
    lua_State* L = state;
    JBStream& stream = AsStream(self);
    const uint64_t length = stream.GetLength();
    uint64_t size;
    if (state.IsType(2, LUA_TNUMBER)) size = ArgBits(state, 2, 0) & 0xFFFFFFFFu;
    else if (length == JB_STREAM_UNKNOWN_LENGTH) size = JB_STREAM_UNKNOWN_LENGTH;
    else size = length & 0xFFFFFFFFu;
    if (size == 0) {
        lua_pushliteral(L, "");
        PushU32(state, 0);
        return 2;
    }
    std::string out;
    char piece[1024];
    for (;;) {
        const uint64_t want = size - out.size() < sizeof piece ? size - out.size() : sizeof piece;
        if (want == 0) break;
        JBStreamResult r = stream.ReadBytes(piece, want);
        if (r.size) out.append(piece, static_cast<size_t>(r.size));
        if (r.code != JB_STREAM_OK || r.size < want) break;
    }
    if (out.empty()) {
        state.PushNil();
        PushU32(state, 0);
        return 2;
    }
    state.Push(out);
    PushU32(state, out.size());
    return 2;
}

int _write(RUDOLuaState& state, RUDOStream* self) {
    lua_State* L = state;
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    uint64_t size = state.IsType(3, LUA_TNUMBER) ? (ArgBits(state, 3, 0) & 0xFFFFFFFFu) : length;
    if (size > length) size = length;
    JBStreamResult r = size ? AsStream(self).WriteBytes(text, size) : JBStreamResult{0, 0};
    PushU32(state, r.size);
    return 1;
}

// Length-prefixed strings: a u32 byte count, then the bytes.
int _readString(RUDOLuaState& state, RUDOStream* self) {
    JBStream& stream = AsStream(self);
    unsigned char b[4];
    JBStreamResult r = stream.ReadBytes(b, 4);
    if (r.code != JB_STREAM_OK || r.size != 4) return 0;
    const uint32_t n = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    if (n == 0) return 0;
    std::string text;
    char piece[1024];
    while (text.size() < n) {
        const uint64_t want = n - text.size() < sizeof piece ? n - text.size() : sizeof piece;
        r = stream.ReadBytes(piece, want);
        if (r.size) text.append(piece, static_cast<size_t>(r.size));
        if (r.code != JB_STREAM_OK || r.size < want) break;
    }
    // A string cut short by the end of the stream gives no result.
    if (text.size() != n) return 0;
    state.Push(text);
    return 1;
}

int _writeString(RUDOLuaState& state, RUDOStream* self) {
    lua_State* L = state;
    size_t length = 0;
    const char* text = state.IsType(2, LUA_TSTRING) ? lua_tolstring(L, 2, &length) : "";
    const uint32_t n = static_cast<uint32_t>(length);
    const unsigned char b[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    JBStream& stream = AsStream(self);
    uint64_t written = 0;
    if (stream.WriteBytes(b, 4).code == JB_STREAM_OK && n) written = stream.WriteBytes(text, n).size;
    PushU32(state, written);
    return 1;
}

// ---------------------------------------------------------------------------
// Formats

Value FromFormat(RUDOStreamFormat::Kind k) {
    switch (k) {
        case RUDOStreamFormat::S8: return Value::S8;
        case RUDOStreamFormat::U8: return Value::U8;
        case RUDOStreamFormat::S16: return Value::S16;
        case RUDOStreamFormat::U16: return Value::U16;
        case RUDOStreamFormat::S32: return Value::S32;
        case RUDOStreamFormat::U32: return Value::U32;
        case RUDOStreamFormat::FLOAT: return Value::FLOAT;
        case RUDOStreamFormat::DOUBLE: return Value::DOUBLE;
    }
    return Value::U8;
}

int _readFormat(RUDOLuaState& state, RUDOStream* self) {
    lua_State* L = state;
    JBStream& stream = AsStream(self);
    const char* cursor = lua_tostring(L, 2);
    RUDOStreamFormat::Kind kind;
    uint64_t tokens = 0;
    for (const char* scan = cursor; RUDOStreamFormat::Next(scan, kind);) ++tokens;
    if (!RoomForValues(state, tokens)) return 0;
    uint64_t total = 0;
    int pushed = 0;
    while (RUDOStreamFormat::Next(cursor, kind)) {
        const uint64_t before = stream.GetCursor();
        if (!ReadValue(state, stream, FromFormat(kind))) state.PushNil();
        total += stream.GetCursor() - before;
        ++pushed;
    }
    state.Push(static_cast<double>(total));
    return pushed + 1;
}

int _writeFormat(RUDOLuaState& state, RUDOStream* self) {
    lua_State* L = state;
    JBStream& stream = AsStream(self);
    const char* cursor = lua_tostring(L, 2);
    RUDOStreamFormat::Kind kind;
    uint64_t total = 0;
    int idx = 3;
    while (RUDOStreamFormat::Next(cursor, kind)) {
        const uint64_t before = stream.GetCursor();
        WriteValue(state, stream, FromFormat(kind), idx++);
        const uint64_t advance = stream.GetCursor() - before;
        total += advance;
        if (advance != RUDOStreamFormat::Width(kind)) break;
    }
    PushU32(state, total);
    return 1;
}

// ---------------------------------------------------------------------------
// Samples, colours, seeking and copying

int _sample(RUDOLuaState& state, RUDOStream* self) {
    const uint64_t count = ArgBits(state, 2, 1) & 0xFFFFFFFFu;
    const uint32_t kind = static_cast<uint32_t>(ArgBits(state, 3, JB_SAMPLE_FLOAT));
    state.Push(static_cast<double>(count ? AsStream(self).SampleAverage(kind, count) : 0.0f));
    return 1;
}

int _writeColor32(RUDOLuaState& state, RUDOStream* self) {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) {
        const double component = ArgDouble(state, 2 + i, 1.0) * 255.0;
        // Truncated toward zero, low 8 bits kept: no clamping.
        const double t = std::trunc(component);
        const int64_t v = std::isfinite(t) && std::fabs(t) < 9.2e18 ? static_cast<int64_t>(t) : 0;
        b[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) & 0xFF);
    }
    AsStream(self).WriteBytes(b, 4);
    return 0;
}

int _seek(RUDOLuaState& state, RUDOStream* self) {
    const int32_t offset = static_cast<int32_t>(static_cast<uint32_t>(ArgBits(state, 2, 0)));
    const int whence = static_cast<int>(static_cast<int32_t>(ArgBits(state, 3, JB_SEEK_SET)));
    AsStream(self).Seek(offset, whence);
    return 0;
}

int _getCursor(RUDOLuaState& state, RUDOStream* self) {
    PushU32(state, AsStream(self).GetCursor());
    return 1;
}

int _getLength(RUDOLuaState& state, RUDOStream* self) {
    PushU32(state, AsStream(self).GetLength());
    return 1;
}

int _compact(RUDOLuaState&, RUDOStream* self) {
    AsStream(self).Compact();
    return 0;
}

int _flush(RUDOLuaState&, RUDOStream* self) {
    AsStream(self).Flush();
    return 0;
}

int _writeStream(RUDOLuaState& state, RUDOStream* self) {
    RUDOStream* source = state.GetLuaObject<RUDOStream>(2, true);
    if (!source) {
        PushU32(state, 0);
        return 1;
    }
    JBStreamResult r = state.IsType(3, LUA_TNUMBER) ? AsStream(self).WriteStream(*source, ArgBits(state, 3, 0))
                                                    : AsStream(self).WriteStream(*source);
    PushU32(state, r.size);
    return 1;
}

int _collapse(RUDOLuaState& state, RUDOStream* self) {
    lua_State* L = state;
    RUDOStream* source = state.IsType(2, LUA_TUSERDATA) ? state.GetLuaObject<RUDOStream>(2, true) : nullptr;
    const int base = state.IsType(2, LUA_TUSERDATA) ? 3 : 2;
    JBStream& from = source ? AsStream(source) : AsStream(self);
    const uint64_t clipBase = ArgBits(state, base, 0) & 0xFFFFFFFFu;
    const uint64_t clipSize = ArgBits(state, base + 1, 0) & 0xFFFFFFFFu;
    const uint64_t chunkSize = ArgBits(state, base + 2, 0) & 0xFFFFFFFFu;
    const uint64_t length = from.GetLength(), cursor = from.GetCursor();
    const uint64_t rest = length == JB_STREAM_UNKNOWN_LENGTH || cursor > length ? 0 : length - cursor;
    const uint64_t size = state.IsType(base + 3, LUA_TNUMBER) ? (ArgBits(state, base + 3, 0) & 0xFFFFFFFFu) : rest;
    const bool invert = state.IsType(base + 4, LUA_TBOOLEAN) && lua_toboolean(L, base + 4);
    JBStreamResult r = AsStream(self).Collapse(from, clipBase, clipSize, chunkSize, size, invert);
    PushU32(state, r.size);
    return 1;
}

// A row whose body pushes its own results and answers their count.
template <int (*Body)(RUDOLuaState&, RUDOStream*)>
void Row(RUDOStream& self, RUDOLuaCall& call) {
    call.Returned(Body(call, &self));
}

}  // namespace

// ---------------------------------------------------------------------------
// The face

RUDO_LUA_FACE(RUDOStream) {
    face.Constants({
        /// Seek origin: the offset counts from the stream's start.
        {"SEEK_SET", JB_SEEK_SET},
        /// Seek origin: the offset counts from the cursor.
        {"SEEK_CUR", JB_SEEK_CUR},
        /// Seek origin: the offset counts from the stream's end (use a negative offset to go back into it).
        {"SEEK_END", JB_SEEK_END},
        /// Sample kind for `sample`: signed 8-bit.
        {"SAMPLE_S8", JB_SAMPLE_S8},
        /// Sample kind: unsigned 8-bit.
        {"SAMPLE_U8", JB_SAMPLE_U8},
        /// Sample kind: signed 16-bit, little-endian.
        {"SAMPLE_S16", JB_SAMPLE_S16},
        /// Sample kind: unsigned 16-bit, little-endian.
        {"SAMPLE_U16", JB_SAMPLE_U16},
        /// Sample kind: signed 32-bit, little-endian.
        {"SAMPLE_S32", JB_SAMPLE_S32},
        /// Sample kind: unsigned 32-bit, little-endian.
        {"SAMPLE_U32", JB_SAMPLE_U32},
        /// Sample kind: 32-bit float (the default).
        {"SAMPLE_FLOAT", JB_SAMPLE_FLOAT},
    });
    face.Methods({
        // --- copying and housekeeping ---
        /// (source: RUDOStream = self, clipBase: number = 0, clipSize: number = 0, chunkSize: number = 0, size: number = rest of the source, invert: boolean = false) -> written: number
        /// Copies `size` bytes of the source (from its cursor) to this stream chunk by chunk, cutting the window [clipBase, clipBase + clipSize) out of every chunk of chunkSize bytes, or keeping only that window with invert true: strips padding or a channel out of interleaved data. Without a source stream (numbers first) it works on this stream in place. Answers the bytes written.
        {"collapse", "U", &Row<_collapse>},
        /// () -> nothing
        /// Lets the stream give back memory it no longer needs (a memory stream its spare chunks); the content is unchanged.
        {"compact", "U", &Row<_compact>},
        /// () -> nothing
        /// Writes out what the stream holds back (a file stream's buffer, an adapter's pending output); close a deflate or base64 writer to finish its data.
        {"flush", "U", &Row<_flush>},
        // --- cursor and length ---
        /// () -> position: number [bytes]
        /// Where the next read or write happens, counted from the stream's start.
        {"getCursor", "U", &Row<_getCursor>},
        /// () -> length: number [bytes]
        /// The stream's length in bytes (4294967295 when the stream cannot tell, as an adapter reading from another stream).
        {"getLength", "U", &Row<_getLength>},
        // --- reading ---
        /// (size: number [bytes] = the whole length) -> bytes: string or nil, read: number
        /// Reads up to `size` bytes from the cursor as a string (without a size, the rest of the stream); answers nil and 0 when nothing could be read, "" and 0 for a size of 0.
        {"read", "U", &Row<_read>},
        /// (count: number = 1) -> value...: number, bytes: number
        /// Reads `count` signed 8-bit numbers; answers those read whole (fewer at the stream's end) and then the bytes read. At most 7997 values come back from one call (the Lua stack a native method may fill): a larger count is refused with a report and reads nothing.
        {"read8", "U", &Row<ReadMany<Value::S8>>},
        /// (count: number = 1) -> value...: number, bytes: number
        /// Reads `count` signed 16-bit little-endian numbers, then answers the bytes read. At most 7997 values come back from one call (the Lua stack a native method may fill): a larger count is refused with a report and reads nothing.
        {"read16", "U", &Row<ReadMany<Value::S16>>},
        /// (count: number = 1) -> value...: number, bytes: number
        /// Reads `count` signed 32-bit little-endian numbers, then answers the bytes read. At most 7997 values come back from one call (the Lua stack a native method may fill): a larger count is refused with a report and reads nothing.
        {"read32", "U", &Row<ReadMany<Value::S32>>},
        /// (count: number = 1) -> value...: number, bytes: number
        /// Reads `count` unsigned 8-bit numbers, then answers the bytes read. At most 7997 values come back from one call (the Lua stack a native method may fill): a larger count is refused with a report and reads nothing.
        {"readU8", "U", &Row<ReadMany<Value::U8>>},
        /// (count: number = 1) -> value...: number, bytes: number
        /// Reads `count` unsigned 16-bit little-endian numbers, then answers the bytes read. At most 7997 values come back from one call (the Lua stack a native method may fill): a larger count is refused with a report and reads nothing.
        {"readU16", "U", &Row<ReadMany<Value::U16>>},
        /// (count: number = 1) -> value...: number, bytes: number
        /// Reads `count` unsigned 32-bit little-endian numbers, then answers the bytes read. At most 7997 values come back from one call (the Lua stack a native method may fill): a larger count is refused with a report and reads nothing.
        {"readU32", "U", &Row<ReadMany<Value::U32>>},
        /// (count: number = 1) -> value...: number, bytes: number
        /// Reads `count` 32-bit floats, then answers the bytes read. At most 7997 values come back from one call (the Lua stack a native method may fill): a larger count is refused with a report and reads nothing.
        {"readFloat", "U", &Row<ReadMany<Value::FLOAT>>},
        /// (count: number = 1) -> value...: number, bytes: number
        /// Reads `count` 64-bit floats, then answers the bytes read. At most 7997 values come back from one call (the Lua stack a native method may fill): a larger count is refused with a report and reads nothing.
        {"readDouble", "U", &Row<ReadMany<Value::DOUBLE>>},
        /// (count: number = 1) -> value...: boolean, bytes: number
        /// Reads `count` one-byte booleans (any non-zero byte is true), then answers the bytes read. At most 7997 values come back from one call (the Lua stack a native method may fill): a larger count is refused with a report and reads nothing.
        {"readBoolean", "U", &Row<ReadMany<Value::BOOLEAN>>},
        /// (format: string) -> value...: number or nil, bytes: number
        /// Reads one value per token of the format and answers them (nil for one cut short by the stream's end), then the bytes read. Tokens: "s" or "u" (signed, unsigned) before a width "8", "16" or "32", "f" a float, "d" a double; commas may separate them ("u16,u16,f"). A format of more than 7997 tokens is refused with a report and reads nothing (the Lua stack a native method may fill).
        {"readFormat", "US", &Row<_readFormat>},
        /// () -> text: string or nothing
        /// Reads a string as `writeString` wrote it (a 32-bit byte count, then the bytes); nothing for an empty string or one cut short by the stream's end.
        {"readString", "U", &Row<_readString>},
        // --- samples and seeking ---
        /// (count: number = 1, kind: number = SAMPLE_FLOAT) -> mean: number
        /// Reads `count` samples of a SAMPLE_ kind and answers their mean (0 for a count of 0): a level meter over raw audio or height data.
        {"sample", "U", &Row<_sample>},
        /// (offset: number [bytes] = 0, whence: number = SEEK_SET) -> nothing
        /// Moves the cursor to `offset` counted from SEEK_SET (the start), SEEK_CUR (the cursor) or SEEK_END (the end).
        {"seek", "U", &Row<_seek>},
        // --- writing ---
        /// (bytes: string, size: number [bytes] = #bytes) -> written: number
        /// Writes the string's first `size` bytes (all of it by default, never more than it holds) at the cursor; answers the bytes written.
        {"write", "US", &Row<_write>},
        /// (value...: number) -> written: number [bytes]
        /// Writes each number as an 8-bit integer (its low 8 bits, so -1 and 255 are one byte); answers the bytes written, stopping at the first failure.
        {"write8", "U", &Row<WriteMany<Value::S8>>},
        /// (value...: number) -> written: number [bytes]
        /// Writes each number as a 16-bit little-endian integer; answers the bytes written.
        {"write16", "U", &Row<WriteMany<Value::S16>>},
        /// (value...: number) -> written: number [bytes]
        /// Writes each number as a 32-bit little-endian integer; answers the bytes written.
        {"write32", "U", &Row<WriteMany<Value::S32>>},
        /// (value...: number) -> written: number [bytes]
        /// Writes each number as an unsigned 8-bit integer (the same bytes as `write8`).
        {"writeU8", "U", &Row<WriteMany<Value::U8>>},
        /// (value...: number) -> written: number [bytes]
        /// Writes each number as an unsigned 16-bit little-endian integer.
        {"writeU16", "U", &Row<WriteMany<Value::U16>>},
        /// (value...: number) -> written: number [bytes]
        /// Writes each number as an unsigned 32-bit little-endian integer.
        {"writeU32", "U", &Row<WriteMany<Value::U32>>},
        /// (value...: number) -> written: number [bytes]
        /// Writes each number as a 32-bit float (a non-number writes 0).
        {"writeFloat", "U", &Row<WriteMany<Value::FLOAT>>},
        /// (value...: number) -> written: number [bytes]
        /// Writes each number as a 64-bit float.
        {"writeDouble", "U", &Row<WriteMany<Value::DOUBLE>>},
        /// (value...: boolean) -> written: number [bytes]
        /// Writes each value as one byte: 1 for true, 0 for false or anything not a boolean.
        {"writeBoolean", "U", &Row<WriteMany<Value::BOOLEAN>>},
        /// (r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Writes a colour of 0..1 components as four bytes (component times 255, truncated; values outside 0..1 wrap instead of clamping).
        {"writeColor32", "U", &Row<_writeColor32>},
        /// (format: string, value...: number) -> written: number [bytes]
        /// Writes the values by the format's tokens (as `readFormat` reads them: "u8,s16,f,d"); stops at the first value that cannot be written whole and answers the bytes written.
        {"writeFormat", "US", &Row<_writeFormat>},
        /// (source: RUDOStream, size: number [bytes] = the rest) -> written: number
        /// Copies `size` bytes (by default all that is left) from the source's cursor to this stream's cursor; answers the bytes copied, 0 without a source stream.
        {"writeStream", "UU", &Row<_writeStream>},
        /// (text: string = "") -> written: number [bytes]
        /// Writes a 32-bit byte count and then the string's bytes, for `readString`; answers the string's bytes written (0 for an empty string, the count alone being written).
        {"writeString", "U", &Row<_writeString>},
    });
}
