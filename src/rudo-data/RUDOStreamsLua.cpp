// The script faces of the file, memory, byte and data-buffer streams: each
// inherits the shared stream rows and adds its own open and close.
#include <algorithm>
#include <string>

#include "rudo-data/RUDOStreams.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// A byte count to discard: any size (all of the content at most goes),
// by default the bytes before the cursor.
bool NextDiscard(RUDOLuaCall& call, RUDOMemStream& self, uint32_t& size) {
    const uint64_t cursor = self.GetCursor();
    return call.NextCount(size, UINT32_MAX, "size", static_cast<uint32_t>(std::min<uint64_t>(cursor, UINT32_MAX)));
}

}  // namespace

/// local file = RUDOFileStream.new()
/// file:open("saves/data.bin", RUDOFileStream.READ_WRITE_NEW)   -- a new empty file
/// file:writeFormat("u8,s16,f", 1, -2, 0.25)
/// local ok = file:close()                                      -- puts it in place of the old one
RUDO_LUA_FACE(RUDOFileStream) {
    face.Constants({
        /// Open mode: read, and write at the end of the file (made when missing).
        {"APPEND", JBFileStream::APPEND},
        /// Open mode: read an existing file (the default).
        {"READ", JBFileStream::READ},
        /// Open mode: read and write an existing file.
        {"READ_WRITE", JBFileStream::READ_WRITE},
        /// Open mode: read and write the file, made (with its folders) when missing.
        {"READ_WRITE_AFFIRM", JBFileStream::READ_WRITE_AFFIRM},
        /// Open mode: read and write a new empty file, its folders made; the old file stays as it was until `close` puts the new one in its place.
        {"READ_WRITE_NEW", JBFileStream::READ_WRITE_NEW},
        /// Open mode: write a new empty file; the old file stays as it was until `close` puts the new one in its place.
        {"WRITE", JBFileStream::WRITE},
    });
    face.Methods({
        // open (path, mode): an empty path or a mode outside the six opens nothing.
        /// (path: string, mode: number = READ) -> ok: boolean
        /// Closes any file open before and opens this one (a path relative to the working folder, or a mounted path) in one of the mode constants; false for an empty path, a mode outside the six or a file that cannot be opened that way.
        {"open", "US*",
         [](RUDOFileStream& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             const double mode = call.Next(static_cast<double>(JBFileStream::READ));
             call.Return(self.Reopen(path, mode));
         }},
        /// () -> ok: boolean
        /// Closes the file, writing out what was held back. A file opened READ_WRITE_NEW or WRITE (or READ_WRITE_AFFIRM when it was missing) is written beside the old one and put in its place only now, once all of it is on the disk: false, the old file kept as it was and one line logged with the path and the reason, when it could not be written. True otherwise.
        {"close", "U", [](RUDOFileStream& self, RUDOLuaCall& call) { call.Return(self.CloseReporting()); }},
    });
}

/// local stream = RUDOMemStream.new()
/// stream:open()
/// stream:writeU16(7, 300)
/// local bytes = stream:getString()   -- the whole content, 4 bytes
RUDO_LUA_FACE(RUDOMemStream) {
    face.Constants({
        /// The size of the blocks a memory stream grows by unless `open` says otherwise (2048 bytes).
        {"DEFAULT_CHUNK_SIZE", JBMemStream::DEFAULT_CHUNK_SIZE},
    });
    face.Methods({
        /// (reserve: number [bytes] = 0, chunkSize: number [bytes] = DEFAULT_CHUNK_SIZE) -> ok: boolean
        /// Empties the stream and gets it ready to grow in chunks of chunkSize bytes, with room for `reserve` bytes at once. A size beyond the stream's bound is refused (reported, nothing returned).
        {"open", "U**",
         [](RUDOMemStream& self, RUDOLuaCall& call) {
             uint32_t reserve, chunk;
             if (call.NextCount(reserve, RUDOMemStream::kMaxOpenBytes, "reserve") &&
                 call.NextCount(chunk, RUDOMemStream::kMaxOpenBytes, "chunk size", JBMemStream::DEFAULT_CHUNK_SIZE))
                 call.Return(self.Open(reserve, chunk));
         }},
        /// () -> nothing
        /// Empties the stream and frees its memory.
        {"close", "U", [](RUDOMemStream& self, RUDOLuaCall&) { self.Clear(); }},
        /// () -> nothing
        /// Drops the whole content; the cursor goes back to 0.
        {"discardAll", "U", [](RUDOMemStream& self, RUDOLuaCall&) { self.DiscardAll(); }},
        /// (size: number [bytes] = the cursor) -> nothing
        /// Drops `size` bytes from the end of the content (all of it at most).
        {"discardBack", "U*",
         [](RUDOMemStream& self, RUDOLuaCall& call) {
             uint32_t size;
             if (NextDiscard(call, self, size)) self.DiscardBack(size);
         }},
        /// (size: number [bytes] = the cursor) -> nothing
        /// Drops `size` bytes from the start of the content (by default what has been read), as a queue does once a message is consumed.
        {"discardFront", "U*",
         [](RUDOMemStream& self, RUDOLuaCall& call) {
             uint32_t size;
             if (NextDiscard(call, self, size)) self.DiscardFront(size);
         }},
        // The whole content from position 0, whatever the cursor; the cursor is kept.
        /// () -> content: string or nothing
        /// The whole content from position 0 as a string, whatever the cursor (which stays); nothing when the stream is empty.
        {"getString", "U",
         [](RUDOMemStream& self, RUDOLuaCall& call) {
             std::string text;
             if (self.ReadAll(text)) call.Return(text);
         }},
    });
}

/// local stream = RUDOByteStream.new()
/// stream:open("\7\0\44\1")               -- reads a copy of these bytes
/// local a, b = stream:readU16(2)         -- 7, 300
RUDO_LUA_FACE(RUDOByteStream) {
    face.Methods({
        // open (string): a copy of it; open (size): a zeroed block of that capacity.
        /// (content: string or size: number [bytes]) -> nothing
        /// Opens the stream on a copy of the string, or on a zeroed block of that many bytes; the stream cannot grow beyond it. A size beyond the bound is refused (reported).
        {"open", "U*",
         [](RUDOByteStream& self, RUDOLuaCall& call) {
             const int idx = call.Position();
             if (call.IsType(idx, LUA_TSTRING)) {
                 size_t length = 0;
                 const char* bytes = lua_tolstring(call, idx, &length);
                 self.Open(bytes, length);
             } else if (call.IsType(idx, LUA_TNUMBER)) {
                 uint32_t size;
                 if (call.NextCount(size, RUDOByteStream::kMaxOpenBytes, "size")) self.Open(size);
             }
         }},
        /// () -> nothing
        /// Frees the block; the stream is empty.
        {"close", "U", [](RUDOByteStream& self, RUDOLuaCall&) { self.Close(); }},
    });
}

/// local buffer = RUDODataBuffer.new()
/// local stream = RUDODataBufferStream.new()
/// stream:open(buffer)
/// stream:writeString("level 1")   -- the bytes land in the buffer
RUDO_LUA_FACE(RUDODataBufferStream) {
    face.Methods({
        /// (buffer: RUDODataBuffer) -> ok: true or nothing
        /// Closes any buffer opened before and reads and writes the content of this data buffer (held while open) as a stream; nothing without a buffer.
        {"open", "UU",
         [](RUDODataBufferStream& self, RUDOLuaCall& call) {
             self.Close();
             RUDODataBuffer* buffer = call.NextObject<RUDODataBuffer>();
             if (buffer && self.Open(buffer)) call.Return(true);
         }},
        /// () -> nothing
        /// Lets go of the data buffer; what was written stays in it.
        {"close", "U", [](RUDODataBufferStream& self, RUDOLuaCall&) { self.Close(); }},
    });
}
