// JBByteStream: a stream over caller-owned memory of fixed capacity. It never
// allocates or frees; a read-only buffer gives a stream without the write
// capability.
#pragma once

#include "jb-stream/JBStream.h"

class JBByteStream : public virtual JBStream {
public:
    JBByteStream() = default;
    JBByteStream(void* buffer, uint64_t capacity, uint64_t length) { SetBuffer(buffer, capacity, length); }
    JBByteStream(const void* buffer, uint64_t capacity, uint64_t length) { SetBuffer(buffer, capacity, length); }
    ~JBByteStream() override;

    // Writable memory: read and write through `buffer`.
    void SetBuffer(void* buffer, uint64_t capacity, uint64_t length);
    // Read-only memory.
    void SetBuffer(const void* buffer, uint64_t capacity, uint64_t length);
    // Forgets the memory (capabilities 0).
    void Clear();

    const void* GetReadBuffer() const { return mRead; }
    void* GetWriteBuffer() const { return mWrite; }
    uint64_t GetCapacity() const { return mCapacity; }

    // JBStream
    uint32_t GetCaps() override;  // 15 writable, 13 read-only, 0 none
    uint64_t GetCursor() override;
    uint64_t GetLength() override;
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;
    uint32_t SetCursor(uint64_t position) override;
    JBStreamResult SetLength(uint64_t length) override;
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;

private:
    const unsigned char* mRead = nullptr;
    unsigned char* mWrite = nullptr;
    uint64_t mCursor = 0;
    uint64_t mLength = 0;
    uint64_t mCapacity = 0;
};
