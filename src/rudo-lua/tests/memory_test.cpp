// The heap settings of RUDOLuaMemory.h: freed memory stays in the heap for
// the next burst, and large blocks come from the heap too.
#include "rudo-lua/RUDOLuaMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(LuaMemory, FreedMemoryStaysInTheHeapAndLargeBlocksComeFromIt) {
    ASSERT_TRUE(RUDOKeepFreedMemory());

    // A burst of small blocks, more than the allocator would keep by itself
    // (its own threshold moves up to 64 MB), all freed: the heap keeps them.
    constexpr size_t kBlock = 256, kBurst = size_t(96) << 20;
    std::vector<void*> blocks(kBurst / kBlock);
    for (void*& b : blocks) {
        b = std::malloc(kBlock);
        ASSERT_NE(b, nullptr);
        std::memset(b, 1, kBlock);
    }
    size_t peak = mallinfo2().arena;
    // In the order they were made, so that the last one joins the free
    // space at the heap's top with all the others before it.
    for (void* b : blocks) std::free(b);
    EXPECT_GE(mallinfo2().arena, peak) << "the heap gave the burst's memory back";

    // A block far above the allocator's own starting limit for mappings.
    size_t mapped = mallinfo2().hblks;
    void* large = std::malloc(kRUDOHeapBlockLimit - (size_t(1) << 20));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mapped) << "the large block got a mapping of its own";
    std::free(large);
}
#endif
