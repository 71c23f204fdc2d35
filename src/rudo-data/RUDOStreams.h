// The four concrete script streams over four kinds of storage:
//   RUDOFileStream        a file of the virtual file system
//   RUDOMemStream         growable chunked memory
//   RUDOByteStream        a fixed-capacity block the stream allocates itself
//   RUDODataBufferStream  the bytes of a data buffer, under its lock while open
// Each joins RUDOStream with the core stream that supplies its operations.
#pragma once

#include <cstdint>
#include <string>

#include "jb-core/JBStrongPtr.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBFileStream.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOFileStream : public JBFileStream, public RUDOStream {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFileStream)
    RUDOFileStream() { JB_RTTI_INIT(RUDOStream); }

    // Closes, then opens `path` in `mode` (JBFileStream::READ to WRITE, a
    // fraction dropped); false, the stream left closed, for no path or a
    // mode outside them.
    bool Reopen(const char* path, double mode);
    // Close, with one line logged (the path and the reason) when a new file
    // could not be put in place.
    bool CloseReporting();
};

class RUDOMemStream : public JBMemStream, public RUDOStream {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMemStream)
    RUDOMemStream() { JB_RTTI_INIT(RUDOStream); }

    // The largest reserve and chunk a script asks for (256 MiB), and the most
    // chunks made at once: a reserve beyond them is cut to what they hold
    // (the stream still grows as it is written).
    static constexpr uint32_t kMaxOpenBytes = 1u << 28;
    static constexpr uint64_t kMaxOpenChunks = 1u << 16;

    // Empties the stream; with a chunk size above 0 sets it and reserves room
    // for `reserve` bytes (true); with 0 stays empty (false).
    bool Open(uint64_t reserve, uint64_t chunkSize);
    // Every byte of the stream, read from its start, into `out`, the cursor
    // left where it was; false, `out` untouched, when the stream is empty.
    bool ReadAll(std::string& out);
};

class RUDOByteStream : public JBByteStream, public RUDOStream {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOByteStream)
    RUDOByteStream() { JB_RTTI_INIT(RUDOStream); }
    ~RUDOByteStream() override;

    // The largest zeroed block a script opens (256 MiB).
    static constexpr uint32_t kMaxOpenBytes = 1u << 28;

    // A new block holding a copy of the bytes (length = size, cursor 0).
    bool Open(const void* bytes, uint64_t size);
    // A new zeroed block of that capacity (length 0, cursor 0).
    bool Open(uint64_t size);
    // Forgets and frees the block.
    void Close();

private:
    unsigned char* mBlock = nullptr;
};

class RUDODataBufferStream : public JBByteStream, public RUDOStream, private RUDODataBuffer::View {
public:
    RUDO_LUA_FACTORY_CLASS(RUDODataBufferStream)
    RUDODataBufferStream() { JB_RTTI_INIT(RUDOStream); }
    ~RUDODataBufferStream() override;

    // Closes first; then holds the buffer and its lock and streams over its
    // bytes (capacity and length = the buffer's size, cursor 0). False for none.
    bool Open(RUDODataBuffer* buffer);
    // Forgets the bytes, gives back the lock and the hold.
    void Close();
    RUDODataBuffer* GetBuffer() const { return mBuffer.Get(); }

private:
    // The buffer's content changed while the stream is open (the lock is
    // re-entrant, so the opening thread may do that): work on the new bytes.
    void OnBytesChanged(uint8_t* bytes, size_t size) override;

    RUDOLuaSharedPtr<RUDODataBuffer> mBuffer;
    // The count only, apart from the Lua-side hold that the runtime drops at
    // its close: the buffer, whose lock this stream holds, stays alive until
    // Close has given the lock back.
    JBStrongPtr<RUDODataBuffer> mHeldBuffer;
};
