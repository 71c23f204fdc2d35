// String codecs: a Lua string run through a stream adapter (base64, hex,
// deflate) and pushed back as one string.
#include "jb-core/jb_alloc.h"
#include "jb-stream/JBBase64.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBHexAdapter.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-lua/RUDOLuaState.h"

namespace {

// Pushes the whole contents of `mem` as one string.
void PushWhole(lua_State* L, JBMemStream& mem) {
    uint64_t length = mem.GetLength();
    // An empty or unmeasurable output still pushes a string, so a helper that returns true leaves
    // one value on the stack either way.
    if (length == 0 || length == JB_STREAM_UNKNOWN_LENGTH) {
        lua_pushliteral(L, "");
        return;
    }
    void* bytes = jb_malloc(length);
    if (!bytes) {
        lua_pushliteral(L, "");
        return;
    }
    mem.SetCursor(0);
    JBStreamResult r = mem.ReadBytes(bytes, length);
    lua_pushlstring(L, static_cast<const char*>(bytes), r.size);
    jb_free(bytes);
}

// The string at idx, or null (with *empty set for "").
const char* SourceString(lua_State* L, int idx, size_t* size) {
    // The type is tested first because lua_tolstring would also accept a number and turn the stack
    // slot itself into a string.
    if (lua_type(L, idx) != LUA_TSTRING) return nullptr;
    return lua_tolstring(L, idx, size);
}

// False means the value was not a string and nothing was pushed. True means one string was pushed,
// even if the adapter stopped early with an error code.
bool ReadThroughAt(lua_State* L, int idx, JBStreamAdapter& reader) {
    size_t size = 0;
    const char* text = SourceString(L, idx, &size);
    if (!text) return false;
    if (size == 0) {
        lua_pushliteral(L, "");
        return true;
    }
    JBByteStream source(static_cast<const void*>(text), size, size);
    JBMemStream out;
    reader.Open(&source);
    char chunk[1024];
    for (;;) {
        JBStreamResult r = reader.ReadBytes(chunk, sizeof chunk);
        // Bytes are kept before the status is looked at, so data that comes with an end code is
        // not lost. In full chunks, 2500 bytes arrive as 1024, 1024 and 452, and the short third
        // read ends the loop.
        if (r.size) out.WriteBytes(chunk, r.size);
        if (r.code != JB_STREAM_OK || r.size < sizeof chunk) break;
    }
    reader.Close();
    PushWhole(L, out);
    return true;
}

bool WriteThroughAt(lua_State* L, int idx, JBStreamAdapter& writer) {
    size_t size = 0;
    const char* text = SourceString(L, idx, &size);
    if (!text) return false;
    if (size == 0) {
        lua_pushliteral(L, "");
        return true;
    }
    JBMemStream out;
    writer.Open(&out);
    writer.WriteBytes(text, size);
    // Closing comes before the push so that an encoder can write out what it still holds, such as
    // an incomplete base64 group.
    writer.Close();
    PushWhole(L, out);
    return true;
}

}  // namespace

bool RUDOLuaState::ReadThrough(int idx, JBStreamAdapter& reader) const {
    return ReadThroughAt(mState, AbsIndex(idx), reader);
}

bool RUDOLuaState::WriteThrough(int idx, JBStreamAdapter& writer) const {
    return WriteThroughAt(mState, AbsIndex(idx), writer);
}

bool RUDOLuaState::Base64Decode(int idx) const {
    JBBase64Reader reader;
    return ReadThroughAt(mState, AbsIndex(idx), reader);
}

bool RUDOLuaState::Base64Encode(int idx) const {
    JBBase64Writer writer;
    return WriteThroughAt(mState, AbsIndex(idx), writer);
}

bool RUDOLuaState::HexDecode(int idx) const {
    // The same adapter class serves both directions; calling ReadBytes rather than WriteBytes
    // selects decoding.
    JBHexAdapter reader;
    return ReadThroughAt(mState, AbsIndex(idx), reader);
}

bool RUDOLuaState::HexEncode(int idx) const {
    JBHexAdapter writer;
    return WriteThroughAt(mState, AbsIndex(idx), writer);
}

bool RUDOLuaState::Inflate(int idx, int windowBits) const {
    JBDeflateReader reader;
    // Settings go in before the helper opens the adapter.
    reader.SetWindowBits(windowBits);
    return ReadThroughAt(mState, AbsIndex(idx), reader);
}

bool RUDOLuaState::Deflate(int idx, int level, int windowBits) const {
    JBDeflateWriter writer;
    writer.SetLevel(level);
    writer.SetWindowBits(windowBits);
    return WriteThroughAt(mState, AbsIndex(idx), writer);
}
