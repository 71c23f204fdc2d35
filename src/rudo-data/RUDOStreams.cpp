/*
 * Supplies the opening and closing of four script streams, while reading, writing and cursor moves
 * come from the core streams they derive from. Each open first lets go of what the stream held, so
 * a refused one leaves it closed or empty. The two streams over a plain block hand its address to
 * their base through SetBuffer, and that address has to be dropped before the block is freed or
 * the buffer unlocked.
 */
#include "rudo-data/RUDOStreams.h"

#include <algorithm>

#include <cstring>

#include "jb-core/jb_alloc.h"
#include "jb-vfs/JBVfsReplaceFile.h"

// ---------------------------------------------------------------------------
// File stream

bool RUDOFileStream::Reopen(const char* path, double mode) {
    Close();
    // The range is tested on the double, before the cast: NaN and -0.5 fail here, while 0.5 passes
    // and becomes 0.
    return path && *path && mode >= 0 && mode <= JBFileStream::WRITE && Open(path, static_cast<uint32_t>(mode));
}

bool RUDOFileStream::CloseReporting() {
    if (Close()) return true;
    jb_report_save_failure("RUDOFileStream.close", GetPath(), GetFailure());
    return false;
}

// ---------------------------------------------------------------------------
// Memory stream

bool RUDOMemStream::Open(uint64_t reserve, uint64_t chunkSize) {
    Clear();
    if (chunkSize == 0) return false;
    SetChunkSize(chunkSize);
    // With 16-byte chunks the cap is 16 * 65536 bytes, so a reserve of 256 MiB is cut to 1 MiB.
    Reserve(std::min(reserve, chunkSize * kMaxOpenChunks));
    return true;
}

bool RUDOMemStream::ReadAll(std::string& out) {
    const uint64_t length = GetLength();
    if (length == 0) return false;
    const uint64_t cursor = GetCursor();
    out.assign(static_cast<size_t>(length), '\0');
    SetCursor(0);
    out.resize(static_cast<size_t>(ReadBytes(&out[0], length).size));
    SetCursor(cursor);
    return true;
}

// ---------------------------------------------------------------------------
// Byte stream

RUDOByteStream::~RUDOByteStream() { Close(); }

bool RUDOByteStream::Open(const void* bytes, uint64_t size) {
    // The bytes passed in must not lie in this stream's own block, which is freed here before the
    // copy.
    Close();
    if (!bytes || size == 0) return false;
    mBlock = static_cast<unsigned char*>(jb_try_malloc(size));
    if (!mBlock) return false;
    std::memcpy(mBlock, bytes, size);
    SetBuffer(static_cast<void*>(mBlock), size, size);
    return true;
}

bool RUDOByteStream::Open(uint64_t size) {
    Close();
    if (size == 0) return false;
    mBlock = static_cast<unsigned char*>(jb_try_malloc(size));
    if (!mBlock) return false;
    std::memset(mBlock, 0, size);
    SetBuffer(static_cast<void*>(mBlock), size, 0);
    return true;
}

void RUDOByteStream::Close() {
    JBByteStream::Clear();
    jb_free(mBlock);
    mBlock = nullptr;
}

// ---------------------------------------------------------------------------
// Data-buffer stream

RUDODataBufferStream::~RUDODataBufferStream() { Close(); }

bool RUDODataBufferStream::Open(RUDODataBuffer* buffer) {
    Close();
    if (!buffer) return false;
    mBuffer.Set(this, buffer);
    mHeldBuffer = buffer;
    uint8_t* bytes = nullptr;
    size_t size = 0;
    buffer->Lock(&bytes, &size);
    buffer->AttachView(this);
    SetBuffer(static_cast<void*>(bytes), size, size);
    return true;
}

void RUDODataBufferStream::Close() {
    // Through the native hold: at context close the Lua-side one may be gone.
    RUDODataBuffer* buffer = mHeldBuffer.Get();
    if (!buffer) return;
    JBByteStream::Clear();
    // Detached while the lock is still held, so that no change made after the unlock calls back
    // into this stream.
    buffer->DetachView(this);
    buffer->Unlock();
    mBuffer.Set(this, nullptr);
    mHeldBuffer = nullptr;  // may free the buffer: last
}

void RUDODataBufferStream::OnBytesChanged(uint8_t* bytes, size_t size) {
    const uint64_t cursor = GetCursor();
    SetBuffer(static_cast<void*>(bytes), size, size);
    // A cursor of 6 over 2 new bytes becomes 2; one still inside the new size stays where it was.
    SetCursor(cursor < size ? cursor : size);
}
