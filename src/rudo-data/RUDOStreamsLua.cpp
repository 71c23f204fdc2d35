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

RUDO_LUA_FACE(RUDOFileStream) {
    face.Constants({
        {"APPEND", JBFileStream::APPEND},
        {"READ", JBFileStream::READ},
        {"READ_WRITE", JBFileStream::READ_WRITE},
        {"READ_WRITE_AFFIRM", JBFileStream::READ_WRITE_AFFIRM},
        {"READ_WRITE_NEW", JBFileStream::READ_WRITE_NEW},
        {"WRITE", JBFileStream::WRITE},
    });
    face.Methods({
        // open (path, mode): an empty path or a mode outside the six opens nothing.
        {"open", "US*",
         [](RUDOFileStream& self, RUDOLuaCall& call) {
             const char* path = call.Next<const char*>("");
             const double mode = call.Next(static_cast<double>(JBFileStream::READ));
             self.Close();
             call.Return(path && *path && mode >= 0 && mode <= JBFileStream::WRITE &&
                         self.Open(path, static_cast<uint32_t>(mode)));
         }},
        {"close", "U", [](RUDOFileStream& self, RUDOLuaCall&) { self.Close(); }},
    });
}

RUDO_LUA_FACE(RUDOMemStream) {
    face.Constants({{"DEFAULT_CHUNK_SIZE", JBMemStream::DEFAULT_CHUNK_SIZE}});
    face.Methods({
        {"open", "U**",
         [](RUDOMemStream& self, RUDOLuaCall& call) {
             uint32_t reserve, chunk;
             if (call.NextCount(reserve, RUDOMemStream::kMaxOpenBytes, "reserve") &&
                 call.NextCount(chunk, RUDOMemStream::kMaxOpenBytes, "chunk size", JBMemStream::DEFAULT_CHUNK_SIZE))
                 call.Return(self.Open(reserve, chunk));
         }},
        {"close", "U", [](RUDOMemStream& self, RUDOLuaCall&) { self.Clear(); }},
        {"discardAll", "U", [](RUDOMemStream& self, RUDOLuaCall&) { self.DiscardAll(); }},
        {"discardBack", "U*",
         [](RUDOMemStream& self, RUDOLuaCall& call) {
             uint32_t size;
             if (NextDiscard(call, self, size)) self.DiscardBack(size);
         }},
        {"discardFront", "U*",
         [](RUDOMemStream& self, RUDOLuaCall& call) {
             uint32_t size;
             if (NextDiscard(call, self, size)) self.DiscardFront(size);
         }},
        // The whole content from position 0, whatever the cursor; the cursor is kept.
        {"getString", "U",
         [](RUDOMemStream& self, RUDOLuaCall& call) {
             const uint64_t length = self.GetLength();
             if (length == 0) return;
             const uint64_t cursor = self.GetCursor();
             std::string text(static_cast<size_t>(length), '\0');
             self.SetCursor(0);
             text.resize(static_cast<size_t>(self.ReadBytes(&text[0], length).size));
             self.SetCursor(cursor);
             call.Return(text);
         }},
    });
}

RUDO_LUA_FACE(RUDOByteStream) {
    face.Methods({
        // open (string): a copy of it; open (size): a zeroed block of that capacity.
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
        {"close", "U", [](RUDOByteStream& self, RUDOLuaCall&) { self.Close(); }},
    });
}

RUDO_LUA_FACE(RUDODataBufferStream) {
    face.Methods({
        {"open", "UU",
         [](RUDODataBufferStream& self, RUDOLuaCall& call) {
             self.Close();
             RUDODataBuffer* buffer = call.NextObject<RUDODataBuffer>();
             if (buffer && self.Open(buffer)) call.Return(true);
         }},
        {"close", "U", [](RUDODataBufferStream& self, RUDOLuaCall&) { self.Close(); }},
    });
}
