/*
 * Keeps a byte stream in equal chunks reached through a table of pointers. Reads and writes turn
 * the cursor into an absolute position by adding mStart, then walk the chunks span by span. Growth
 * goes through Reserve, which must succeed before mLength may rise. Discarding only moves mStart,
 * mCursor and mLength and reorders the table; memory is given back by Compact and Clear.
 */
#include "jb-stream/JBMemStream.h"

#include <algorithm>
#include <cstring>

#include "jb-core/jb_alloc.h"

namespace {

// Calls visit(bytes, n) for each piece of the `size` bytes at absolute
// position `pos` (counted from the first chunk's first byte), chunk by chunk
// in order.
template <typename Visit>
void ForEachSpan(unsigned char** chunks, uint64_t chunkSize, uint64_t pos, uint64_t size, Visit visit) {
    while (size) {
        // With 2048-byte chunks, 100 bytes at position 2000 split into 48 bytes at the end of
        // chunk 0 and 52 at the start of chunk 1.
        const uint64_t offset = pos % chunkSize;
        const uint64_t n = std::min(size, chunkSize - offset);
        visit(chunks[pos / chunkSize] + offset, n);
        pos += n;
        size -= n;
    }
}

}  // namespace

JBMemStream::~JBMemStream() { Clear(); }

// The chunks stay allocated, so later writes reuse them from the first one on.
void JBMemStream::ResetContent() { mStart = mCursor = mLength = 0; }

void JBMemStream::Clear() {
    for (uint64_t i = 0; i < mChunkCount; ++i) jb_free(mChunks[i]);
    jb_free(mChunks);
    mChunks = nullptr;
    mChunkCount = 0;
    mTableCapacity = 0;
    ResetContent();
}

void JBMemStream::SetChunkSize(uint64_t size) {
    Clear();
    if (size != 0) mChunkSize = size;
}

uint32_t JBMemStream::Reserve(uint64_t length) {
    if (length <= mLength) return JB_STREAM_OK;
    // Keeps mStart + length from wrapping around in the next line.
    if (length > ~uint64_t(0) - mStart) return JB_STREAM_OUT_OF_MEMORY;
    // The + 1 covers a partly used last chunk, and gives one chunk to spare when the content ends
    // on a boundary: 5000 bytes from start 0 need 5000 / 2048 + 1 = 3 chunks, 2048 bytes need 2.
    const uint64_t needed = (mStart + length) / mChunkSize + 1;
    if (needed <= mChunkCount) return JB_STREAM_OK;
    // The division by 2 leaves headroom for doubling the table capacity below without overflowing
    // its byte size.
    if (needed > size_t(-1) / sizeof(unsigned char*) / 2 || mChunkSize > size_t(-1)) return JB_STREAM_OUT_OF_MEMORY;

    // The table of chunk pointers grows geometrically so that appending in
    // small pieces stays linear; its spare slots hold no chunks.
    unsigned char** table = mChunks;
    uint64_t tableCapacity = mTableCapacity;
    if (needed > mTableCapacity) {
        // At least 16 slots, then doubling: a 17th chunk takes the capacity from 16 to 32.
        tableCapacity = std::max<uint64_t>(needed, std::max<uint64_t>(16, mTableCapacity * 2));
        table = static_cast<unsigned char**>(jb_try_malloc(size_t(tableCapacity) * sizeof(unsigned char*)));
        if (!table) return JB_STREAM_OUT_OF_MEMORY;
        // The old chunks move into the new table without copying their bytes.
        if (mChunkCount) memcpy(table, mChunks, size_t(mChunkCount) * sizeof(unsigned char*));
    }
    // New chunks go only into slots past mChunkCount, which no other method reads, so the members
    // stay valid until all allocations have succeeded.
    for (uint64_t i = mChunkCount; i < needed; ++i) {
        table[i] = static_cast<unsigned char*>(jb_try_malloc(size_t(mChunkSize)));
        if (!table[i]) {
            // Leave the stream as it was.
            for (uint64_t j = mChunkCount; j < i; ++j) jb_free(table[j]);
            if (table != mChunks) jb_free(table);
            return JB_STREAM_OUT_OF_MEMORY;
        }
    }
    // From here nothing can fail, so the new table and count are taken over.
    if (table != mChunks) {
        jb_free(mChunks);
        mChunks = table;
        mTableCapacity = tableCapacity;
    }
    mChunkCount = needed;
    return JB_STREAM_OK;
}

void JBMemStream::DiscardAll() { DiscardFront(mLength); }

void JBMemStream::DiscardBack(uint64_t size) {
    if (size == 0) return;
    if (size >= mLength) {
        ResetContent();
        return;
    }
    mLength -= size;
    if (mCursor > mLength) mCursor = mLength;
}

void JBMemStream::DiscardFront(uint64_t size) {
    if (size == 0) return;
    if (size >= mLength) {
        ResetContent();
        return;
    }
    // Example with 2048-byte chunks A, B, C, start 100 and length 6000: discarding 5000 gives
    // newStart 5100, so whole is 2, the table becomes C, A, B, the start 1004 and the length 1000.
    // A cursor at 5500 moves to 500 and still points at the same byte.
    const uint64_t newStart = mStart + size;
    const uint64_t whole = newStart / mChunkSize;
    // Whole chunks of the discarded front go to the back for reuse.
    if (whole > 0 && whole < mChunkCount) std::rotate(mChunks, mChunks + whole, mChunks + mChunkCount);
    mStart = newStart % mChunkSize;
    mCursor = mCursor < size ? 0 : mCursor - size;
    mLength -= size;
}

void JBMemStream::Compact() {
    if (mChunkCount == 0) return;
    // The same formula as in Reserve, so a Reserve for the current length finds enough chunks
    // afterwards. With start 100 and length 3000 it keeps 3100 / 2048 + 1 = 2.
    const uint64_t keep = (mStart + mLength) / mChunkSize + 1;
    if (mChunkCount <= keep) return;
    for (uint64_t i = keep; i < mChunkCount; ++i) jb_free(mChunks[i]);
    mChunkCount = keep;
}

uint32_t JBMemStream::GetCaps() {
    return JB_STREAM_CAN_READ | JB_STREAM_CAN_WRITE | JB_STREAM_CAN_SEEK | JB_STREAM_IN_MEMORY;
}

uint64_t JBMemStream::GetCursor() { return mCursor; }
uint64_t JBMemStream::GetLength() { return mLength; }

JBStreamResult JBMemStream::ReadBytes(void* buffer, uint64_t size) {
    if (size == 0 || mCursor >= mLength) return {JB_STREAM_OK, 0};
    const uint64_t count = std::min(size, mLength - mCursor);
    auto* out = static_cast<unsigned char*>(buffer);
    ForEachSpan(mChunks, mChunkSize, mStart + mCursor, count, [&](unsigned char* span, uint64_t n) {
        memcpy(out, span, size_t(n));
        out += n;
    });
    mCursor += count;
    return {JB_STREAM_OK, count};
}

uint32_t JBMemStream::SetCursor(uint64_t position) {
    if (position > mLength) return JB_STREAM_ERROR;
    mCursor = position;
    return JB_STREAM_OK;
}

JBStreamResult JBMemStream::SetLength(uint64_t length) {
    // Growing leaves the cursor where it is; shrinking pulls it back to the new end, so it never
    // passes the length.
    if (length > mLength) {
        if (Reserve(length) != JB_STREAM_OK) return {JB_STREAM_OUT_OF_MEMORY, 0};
        mLength = length;
    } else if (length == 0) {
        ResetContent();
    } else {
        mLength = length;
        if (mCursor > mLength) mCursor = mLength;
    }
    return {JB_STREAM_OK, length};
}

JBStreamResult JBMemStream::WriteBytes(const void* buffer, uint64_t size) {
    if (size == 0) return {JB_STREAM_OK, 0};
    // The first test keeps mCursor + size from wrapping. On failure nothing has been written and
    // the cursor has not moved.
    if (size > ~uint64_t(0) - mCursor || Reserve(mCursor + size) != JB_STREAM_OK) return {JB_STREAM_OUT_OF_MEMORY, 0};
    const auto* in = static_cast<const unsigned char*>(buffer);
    ForEachSpan(mChunks, mChunkSize, mStart + mCursor, size, [&](unsigned char* span, uint64_t n) {
        memcpy(span, in, size_t(n));
        in += n;
    });
    mCursor += size;
    // Overwriting inside the content leaves the length alone.
    if (mCursor > mLength) mLength = mCursor;
    return {JB_STREAM_OK, size};
}
