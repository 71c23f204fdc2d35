#include "rudo-data/RUDOStreams.h"

#include <algorithm>

#include <cstring>

#include "jb-core/jb_alloc.h"

// ---------------------------------------------------------------------------
// Memory stream

bool RUDOMemStream::Open(uint64_t reserve, uint64_t chunkSize) {
    Clear();
    if (chunkSize == 0) return false;
    SetChunkSize(chunkSize);
    Reserve(std::min(reserve, chunkSize * kMaxOpenChunks));
    return true;
}

// ---------------------------------------------------------------------------
// Byte stream

RUDOByteStream::~RUDOByteStream() { Close(); }

bool RUDOByteStream::Open(const void* bytes, uint64_t size) {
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
    buffer->DetachView(this);
    buffer->Unlock();
    mBuffer.Set(this, nullptr);
    mHeldBuffer = nullptr;  // may free the buffer: last
}

void RUDODataBufferStream::OnBytesChanged(uint8_t* bytes, size_t size) {
    const uint64_t cursor = GetCursor();
    SetBuffer(static_cast<void*>(bytes), size, size);
    SetCursor(cursor < size ? cursor : size);
}
