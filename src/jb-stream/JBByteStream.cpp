/*
 * Serves reads, writes and seeks from one block of caller memory through two pointers to the same
 * address. The write pointer is null for read-only memory, and GetCaps and WriteBytes decide by
 * it. Reads stop at the length and writes at the capacity; a write that ends past the length
 * extends it. One cursor serves both directions, so a read after a write continues behind the
 * written bytes.
 */
#include "jb-stream/JBByteStream.h"

#include <cstring>

JBByteStream::~JBByteStream() = default;

void JBByteStream::SetBuffer(void* buffer, uint64_t capacity, uint64_t length) {
    mRead = static_cast<const unsigned char*>(buffer);
    mWrite = static_cast<unsigned char*>(buffer);
    mCursor = 0;
    mCapacity = capacity;
    mLength = length < capacity ? length : capacity;
}

void JBByteStream::SetBuffer(const void* buffer, uint64_t capacity, uint64_t length) {
    mRead = static_cast<const unsigned char*>(buffer);
    mWrite = nullptr;
    mCursor = 0;
    mCapacity = capacity;
    mLength = length < capacity ? length : capacity;
}

void JBByteStream::Clear() {
    mRead = nullptr;
    mWrite = nullptr;
    mCursor = mLength = mCapacity = 0;
}

uint32_t JBByteStream::GetCaps() {
    if (mWrite) return JB_STREAM_CAN_READ | JB_STREAM_CAN_WRITE | JB_STREAM_CAN_SEEK | JB_STREAM_IN_MEMORY;
    if (mRead) return JB_STREAM_CAN_READ | JB_STREAM_CAN_SEEK | JB_STREAM_IN_MEMORY;
    return 0;
}

uint64_t JBByteStream::GetCursor() { return mCursor; }
uint64_t JBByteStream::GetLength() { return mLength; }

JBStreamResult JBByteStream::ReadBytes(void* buffer, uint64_t size) {
    if (!mRead || mCursor >= mLength || size == 0) return {JB_STREAM_OK, 0};
    // Cannot wrap: SetLength may leave the cursor above the length, but the test above has already
    // returned then.
    const uint64_t avail = mLength - mCursor;
    const uint64_t n = size < avail ? size : avail;
    memcpy(buffer, mRead + mCursor, size_t(n));
    mCursor += n;
    return {JB_STREAM_OK, n};
}

uint32_t JBByteStream::SetCursor(uint64_t position) {
    if (position > mLength) return JB_STREAM_ERROR;
    mCursor = position;
    return JB_STREAM_OK;
}

JBStreamResult JBByteStream::SetLength(uint64_t length) {
    mLength = length < mCapacity ? length : mCapacity;
    return {length > mCapacity ? JB_STREAM_ERROR : JB_STREAM_OK, length};
}

JBStreamResult JBByteStream::WriteBytes(const void* buffer, uint64_t size) {
    // Read-only memory is never touched.
    if (!mWrite) return {JB_STREAM_ERROR, 0};
    if (mCursor >= mCapacity || size == 0) return {JB_STREAM_OK, 0};
    const uint64_t room = mCapacity - mCursor;
    // A short write still answers OK, so callers must compare sizes: with capacity 10 and cursor
    // 8, 5 bytes store 2.
    const uint64_t n = size < room ? size : room;
    // The source may overlap this stream's own memory, hence memmove.
    memmove(mWrite + mCursor, buffer, size_t(n));
    mCursor += n;
    if (mCursor > mLength) mLength = mCursor;
    return {JB_STREAM_OK, n};
}
