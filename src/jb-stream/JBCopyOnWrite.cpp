/*
 * Lets several streams share one reference-counted block, each with its own cursor. The allocating
 * calls go through NewBlock, which drops the old block first; Assign takes a further reference to
 * another stream's block. WriteBytes, SetLength when it shrinks and GetBufferMutable call
 * MakePrivate before they change or hand out bytes, while reads use the shared block directly. The
 * length lives in the block, so it is shared until a stream gets its own clone.
 */
#include "jb-stream/JBCopyOnWrite.h"

#include <cstring>
#include <new>

#include "jb-core/jb_alloc.h"

// ---------------------------------------------------------------------------
// JBCopyOnWriteBuffer

JBCopyOnWriteBuffer::~JBCopyOnWriteBuffer() { jb_free(data); }

// ---------------------------------------------------------------------------
// Buffer management

JBCopyOnWrite::~JBCopyOnWrite() { Free(); }

unsigned char* JBCopyOnWrite::NewBlock(uint64_t size) {
    mCursor = 0;
    Free();
    // Where size_t is narrower than 64 bits, the cast below would cut a larger size down to a
    // block too small for its capacity.
    if (size == 0 || size > uint64_t(SIZE_MAX)) return nullptr;
    auto* block = static_cast<unsigned char*>(jb_malloc(size_t(size)));
    if (!block) return nullptr;
    auto* buffer = new (std::nothrow) JBCopyOnWriteBuffer();
    if (!buffer) {
        jb_free(block);
        return nullptr;
    }
    buffer->data = block;
    buffer->capacity = size;
    buffer->length = size;
    // This stream's own reference, given back by Free.
    buffer->Retain();
    mBuffer = buffer;
    return block;
}

void* JBCopyOnWrite::Alloc(uint64_t size) { return NewBlock(size); }

void* JBCopyOnWrite::Alloc(uint64_t size, unsigned char fill) {
    unsigned char* block = NewBlock(size);
    if (block) memset(block, fill, size_t(size));
    return block;
}

void* JBCopyOnWrite::Alloc(uint64_t size, const void* source) {
    // The source may lie in the block this stream is about to let go of.
    JBCopyOnWriteBuffer* old = mBuffer;
    // NewBlock releases the stream's reference before the copy is made; this extra one keeps the
    // source bytes alive until then.
    if (old) old->Retain();
    unsigned char* block = NewBlock(size);
    if (block && source) memcpy(block, source, size_t(size));
    if (old) old->Release();
    return block;
}

void JBCopyOnWrite::Reserve(uint64_t size) {
    Alloc(size);
    SetLength(size);
}

void JBCopyOnWrite::Assign(const JBCopyOnWrite& other) {
    if (&other == this) return;
    if (other.mBuffer != mBuffer) {
        mCursor = 0;
        JBCopyOnWriteBuffer* shared = other.mBuffer;
        // Retained before Free, so the new block is held before the old one is let go.
        if (shared) shared->Retain();
        Free();
        mBuffer = shared;
    }
    // Set last because Free resets the cursor; it also covers two streams that already share a
    // block but stand at different positions.
    mCursor = other.mCursor;
}

void JBCopyOnWrite::Free() {
    mCursor = 0;
    JBCopyOnWriteBuffer* old = mBuffer;
    mBuffer = nullptr;
    if (old) old->Release();
}

bool JBCopyOnWrite::MakePrivate() {
    if (!mBuffer) return false;
    // A count of 1 is this stream's own reference, so nobody else can see a change and no clone is
    // needed.
    if (mBuffer->GetRefCount() <= 1) return true;
    JBCopyOnWriteBuffer* old = mBuffer;
    auto* block = static_cast<unsigned char*>(jb_malloc(size_t(old->capacity)));
    if (!block) return false;
    // Only the bytes up to the length are copied; those between length and capacity stay undefined
    // in the clone.
    if (old->length) memcpy(block, old->data, size_t(old->length));
    auto* clone = new (std::nothrow) JBCopyOnWriteBuffer();
    if (!clone) {
        jb_free(block);
        return false;
    }
    clone->data = block;
    clone->capacity = old->capacity;
    clone->length = old->length;
    clone->Retain();
    // Swapped in only once the clone is complete, so a failed allocation above leaves the stream
    // on its shared block, unchanged.
    mBuffer = clone;
    old->Release();
    return true;
}

void* JBCopyOnWrite::GetBufferMutable() { return MakePrivate() ? mBuffer->data : nullptr; }

// ---------------------------------------------------------------------------
// Stream operations

uint32_t JBCopyOnWrite::GetCaps() { return JB_STREAM_CAN_READ | JB_STREAM_CAN_WRITE | JB_STREAM_CAN_SEEK; }
uint64_t JBCopyOnWrite::GetCursor() { return mCursor; }
uint64_t JBCopyOnWrite::GetLength() { return mBuffer ? mBuffer->length : 0; }
bool JBCopyOnWrite::IsAtEnd() { return mCursor == GetLength(); }

JBStreamResult JBCopyOnWrite::ReadBytes(void* buffer, uint64_t size) {
    if (!mBuffer || mCursor >= mBuffer->length) return {JB_STREAM_OK, 0};
    const uint64_t avail = mBuffer->length - mCursor;
    const uint64_t n = size < avail ? size : avail;
    if (n) memcpy(buffer, mBuffer->data + mCursor, size_t(n));
    mCursor += n;
    return {JB_STREAM_OK, n};
}

uint32_t JBCopyOnWrite::SetCursor(uint64_t position) {
    if (position > GetLength()) return JB_STREAM_ERROR;
    mCursor = position;
    return JB_STREAM_OK;
}

JBStreamResult JBCopyOnWrite::SetLength(uint64_t length) {
    if (!mBuffer) return {JB_STREAM_ERROR, 0};
    if (length < mBuffer->length) {
        if (!MakePrivate()) return {JB_STREAM_OUT_OF_MEMORY, 0};
        mBuffer->length = length;
    }
    // Shrinking pulls the cursor back: from length 10 and cursor 7, SetLength(4) leaves both at 4.
    // A larger length is ignored, and the answer carries the length in force.
    if (mCursor > mBuffer->length) mCursor = mBuffer->length;
    return {JB_STREAM_OK, mBuffer->length};
}

JBStreamResult JBCopyOnWrite::WriteBytes(const void* buffer, uint64_t size) {
    if (!mBuffer) return {JB_STREAM_OK, 0};
    // Must come before mBuffer is used below, since it may replace the block.
    if (!MakePrivate()) return {JB_STREAM_OUT_OF_MEMORY, 0};
    if (mCursor >= mBuffer->capacity) return {JB_STREAM_OK, 0};
    const uint64_t room = mBuffer->capacity - mCursor;
    const uint64_t n = size < room ? size : room;
    if (n) memcpy(mBuffer->data + mCursor, buffer, size_t(n));
    mCursor += n;
    if (mCursor > mBuffer->length) mBuffer->length = mCursor;
    return {JB_STREAM_OK, n};
}
