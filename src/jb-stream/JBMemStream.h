// JBMemStream: growable memory in fixed-size chunks (2048 bytes by default).
//
// Growing never moves existing bytes; discarding from the front rotates whole
// chunks to the back of the chunk table, so a queue written at the back and
// drained at the front keeps reusing the same memory. Content byte i lives in
// chunk (start + i) / chunkSize at offset (start + i) % chunkSize.
#pragma once

#include "jb-stream/JBStream.h"

class JBMemStream : public virtual JBStream {
public:
    static constexpr uint64_t DEFAULT_CHUNK_SIZE = 2048;

    JBMemStream() = default;
    ~JBMemStream() override;
    JBMemStream(const JBMemStream&) = delete;
    JBMemStream& operator=(const JBMemStream&) = delete;

    // Frees every chunk; start, cursor and length become 0.
    void Clear();
    // Clears, then sets the chunk size (which must not be 0; 0 is ignored).
    void SetChunkSize(uint64_t size);
    uint64_t GetChunkSize() const { return mChunkSize; }
    // Makes room for `length` content bytes: 0, or 2 when out of memory (the
    // stream is then unchanged).
    uint32_t Reserve(uint64_t length);
    void DiscardAll();
    void DiscardBack(uint64_t size);
    void DiscardFront(uint64_t size);

    // Chunks currently allocated (for tests and diagnostics).
    uint64_t GetChunkCount() const { return mChunkCount; }

    // JBStream
    void Compact() override;      // frees the spare chunks
    uint32_t GetCaps() override;  // 15
    uint64_t GetCursor() override;
    uint64_t GetLength() override;
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;
    uint32_t SetCursor(uint64_t position) override;
    JBStreamResult SetLength(uint64_t length) override;
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;

private:
    void ResetContent();

    uint64_t mChunkSize = DEFAULT_CHUNK_SIZE;
    unsigned char** mChunks = nullptr;  // mChunkCount chunks of mChunkSize bytes
    uint64_t mChunkCount = 0;
    uint64_t mTableCapacity = 0;  // pointer slots in mChunks
    uint64_t mStart = 0;
    uint64_t mCursor = 0;
    uint64_t mLength = 0;
};
