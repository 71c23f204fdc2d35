// The Lua machine's allocator (RUDOLuaBlockPool.h).
#include "rudo-lua/RUDOLuaBlockPool.h"

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A large block for the machine. While it runs, the machine holds some of
// its large blocks only through words the leak checker cannot read as
// pointers to them (values that carry their type in a pointer's high bits,
// bases offset from a buffer's start), and the checker would report those
// blocks as lost at each look it takes (a fuzz run looks after every input).
// The machine frees every block when it closes, so under the checker each
// large block is marked as held; the small blocks sit in the pool's chunks,
// which the checker scans.
void* Large(void* block, size_t size) {
    void* got = std::realloc(block, size);
#if defined(__SANITIZE_ADDRESS__)
    if (got) __lsan_ignore_object(got);
#endif
    return got;
}

}  // namespace

RUDOLuaBlockPool::~RUDOLuaBlockPool() {
    for (void* chunk : mChunks) std::free(chunk);
}

void* RUDOLuaBlockPool::Take(size_t size) {
    size_t c = ClassOf(size);
    if (FreeBlock* block = mFree[c]) {
        mFree[c] = block->next;
        return block;
    }
    size_t bytes = (c + 1) * kGrain;
    if (static_cast<size_t>(mCarveEnd - mCarve) < bytes) {
        // What is left of the chunk (less than this block) goes unused: at
        // most one block of the largest class per chunk.
        char* chunk = static_cast<char*>(std::malloc(kChunkBytes));
        if (!chunk) return nullptr;
        mChunks.push_back(chunk);
        mCarve = chunk;
        mCarveEnd = chunk + kChunkBytes;
    }
    void* block = mCarve;
    mCarve += bytes;
    return block;
}

void RUDOLuaBlockPool::Give(void* block, size_t size) {
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    size_t c = ClassOf(size);
    freed->next = mFree[c];
    mFree[c] = freed;
}

void* RUDOLuaBlockPool::Allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
    RUDOLuaBlockPool* pool = static_cast<RUDOLuaBlockPool*>(ud);
    if (!block) oldSize = 0;
    bool oldSmall = oldSize != 0 && oldSize <= kLargest;
    if (newSize == 0) {
        if (oldSmall) pool->Give(block, oldSize);
        else std::free(block);
        return nullptr;
    }
    bool newSmall = newSize <= kLargest;
    if (!oldSmall && !newSmall) return Large(block, newSize);
    // Both in one class: the block already fits.
    if (oldSmall && newSmall && ClassOf(oldSize) == ClassOf(newSize)) return block;
    void* moved = newSmall ? pool->Take(newSize) : Large(nullptr, newSize);
    if (!moved) return nullptr;
    if (block) {
        std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
        if (oldSmall) pool->Give(block, oldSize);
        else std::free(block);
    }
    return moved;
}
