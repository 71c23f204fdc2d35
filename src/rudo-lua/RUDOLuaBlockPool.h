// The Lua machine's allocator: small blocks from pools of their own, larger
// ones from the C library's allocator.
//
// Most of what a script makes is small (an engine object's userdata is a
// few dozen bytes, a small table or string not much more), and a burst of
// objects in one step dies together at the step's collection. The pools
// keep every freed small block for the next one of its size, so the memory
// of one burst is the next burst's, already in place: no page of it is
// given back to the system and faulted in again. Blocks are carved from
// chunks, so the small objects of the machine stay dense, as the collector's
// walks over them like. A block of a size class is taken again last freed
// first, while its memory is still warm.
//
// The memory of the small blocks stays with the pool until the pool is
// deleted, after its machine is closed (RUDOLuaRuntime does both). Large
// blocks come and go through the C library, which keeps what it keeps
// (RUDOLuaMemory.h).
//
//     RUDOLuaBlockPool* pool = new RUDOLuaBlockPool;
//     lua_State* L = lua_newstate(&RUDOLuaBlockPool::Allocate, pool);
//     ...
//     lua_close(L);
//     delete pool;
#pragma once

#include <cstddef>
#include <vector>

class RUDOLuaBlockPool {
public:
    // Blocks of up to kLargest bytes come from the pools, in size classes
    // kGrain bytes apart; each pool's chunks hold kChunkBytes.
    static constexpr size_t kGrain = 16, kLargest = 256, kChunkBytes = size_t(256) << 10;

    RUDOLuaBlockPool() = default;
    ~RUDOLuaBlockPool();
    RUDOLuaBlockPool(const RUDOLuaBlockPool&) = delete;
    RUDOLuaBlockPool& operator=(const RUDOLuaBlockPool&) = delete;

    // The lua_Alloc: `pool` is the RUDOLuaBlockPool. As the machine asks of
    // one: `oldSize` is the size the block was given (0 for none); a
    // `newSize` of 0 frees; a failed allocation returns null and leaves the
    // block as it was. A block of a pool's size goes back to that pool, so
    // every size given must be the one the block was allocated with.
    static void* Allocate(void* pool, void* block, size_t oldSize, size_t newSize);

    // Bytes of the chunks taken from the C library so far.
    size_t ChunkBytes() const { return mChunks.size() * kChunkBytes; }

private:
    static constexpr size_t kClasses = kLargest / kGrain;
    static size_t ClassOf(size_t size) { return (size - 1) / kGrain; }

    struct FreeBlock {
        FreeBlock* next;
    };
    void* Take(size_t size);
    void Give(void* block, size_t size);

    FreeBlock* mFree[kClasses] = {};
    // The rest of the newest chunk, not yet carved into blocks.
    char* mCarve = nullptr;
    char* mCarveEnd = nullptr;
    std::vector<void*> mChunks;
};
