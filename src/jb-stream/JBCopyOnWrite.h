// Copy-on-write byte blocks.
//
// JBSharedConstBuffer / JBSharedMutableBuffer: reference-counted byte blocks
// behind a small interface that other producers implement too (decoded movie
// frames), so a consumer can take bytes from any of them.
//
// JBCopyOnWrite: a stream over a shared JBCopyOnWriteBuffer of fixed
// capacity. Copying a stream shares its block (one atomic increment); the
// block is cloned only when a holder is about to change it while another
// still shares it, so shared blocks are read-only for everyone and streams
// on different threads may share one block without a lock. Each stream
// itself is used by one thread at a time.
#pragma once

#include "jb-core/JBRefCounted.h"
#include "jb-stream/JBStream.h"

class JBSharedConstBuffer : public JBRefCountedObject {
public:
    virtual const void* GetConstBuffer() = 0;
    virtual uint64_t GetSize() = 0;
};

class JBSharedMutableBuffer : public JBSharedConstBuffer {
public:
    virtual void* GetBuffer() = 0;
};

class JBCopyOnWriteBuffer : public JBSharedMutableBuffer {
public:
    JBCopyOnWriteBuffer() = default;
    ~JBCopyOnWriteBuffer() override;
    JBCopyOnWriteBuffer(const JBCopyOnWriteBuffer&) = delete;
    JBCopyOnWriteBuffer& operator=(const JBCopyOnWriteBuffer&) = delete;

    const void* GetConstBuffer() override { return data; }
    uint64_t GetSize() override { return length; }
    void* GetBuffer() override { return data; }

    unsigned char* data = nullptr;  // jb_malloc'd, freed by the destructor
    uint64_t capacity = 0;
    uint64_t length = 0;  // never above capacity
};

class JBCopyOnWrite : public virtual JBStream {
public:
    JBCopyOnWrite() = default;
    JBCopyOnWrite(const JBCopyOnWrite& other) : JBStream() { Assign(other); }
    JBCopyOnWrite& operator=(const JBCopyOnWrite& other) {
        Assign(other);
        return *this;
    }
    explicit JBCopyOnWrite(uint64_t size) { Alloc(size); }
    ~JBCopyOnWrite() override;

    // A fresh private block of `size` bytes (contents undefined), cursor 0;
    // size 0 leaves no block and returns null. Null also when out of memory.
    void* Alloc(uint64_t size);
    void* Alloc(uint64_t size, unsigned char fill);
    void* Alloc(uint64_t size, const void* source);
    // Alloc, then the length set to the same size.
    void Reserve(uint64_t size);
    // Shares the other stream's block and takes its cursor.
    void Assign(const JBCopyOnWrite& other);
    // Releases the block; cursor 0.
    void Free();

    // The current bytes for reading, without copying (null without a block).
    const void* GetBuffer() const { return mBuffer ? mBuffer->data : nullptr; }
    const void* GetConstBuffer() const { return GetBuffer(); }
    // Writable bytes: a shared block is first replaced by a private clone.
    // Null without a block (or when the clone cannot be allocated).
    void* GetBufferMutable();

    JBCopyOnWriteBuffer* GetSharedBuffer() const { return mBuffer; }
    uint64_t GetCapacity() const { return mBuffer ? mBuffer->capacity : 0; }
    bool IsShared() const { return mBuffer && mBuffer->GetRefCount() > 1; }

    // JBStream
    uint32_t GetCaps() override;  // 7
    uint64_t GetCursor() override;
    uint64_t GetLength() override;
    bool IsAtEnd() override;
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;
    uint32_t SetCursor(uint64_t position) override;
    JBStreamResult SetLength(uint64_t length) override;                     // can only shrink
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;  // never grows the block
    void Compact() override {}
    void Flush() override {}

private:
    bool MakePrivate();
    unsigned char* NewBlock(uint64_t size);

    JBCopyOnWriteBuffer* mBuffer = nullptr;
    uint64_t mCursor = 0;
};
