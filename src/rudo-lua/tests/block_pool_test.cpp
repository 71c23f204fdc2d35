// The Lua machine's allocator: every block keeps its bytes through every
// move (within a class, across classes, to and from the C library's
// blocks), live blocks never overlap, a freed block is the next of its
// class, and a whole machine runs and closes on a pool.
#include "rudo-lua/RUDOLuaBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

namespace {

void* PoolAlloc(RUDOLuaBlockPool& pool, void* block, size_t oldSize, size_t newSize) {
    return RUDOLuaBlockPool::Allocate(&pool, block, oldSize, newSize);
}

void PoolFill(void* block, size_t size, unsigned seed) {
    auto* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed * 31 + i * 7);
}

bool PoolHolds(const void* block, size_t size, unsigned seed) {
    auto* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<unsigned char>(seed * 31 + i * 7)) return false;
    return true;
}

// Sizes about each class edge, the pools' largest and the C library's.
const size_t kPoolSizes[] = {1, 8, 15, 16, 17, 31, 32, 33, 48, 100, 240, 255, 256, 257, 1000, 4096, 70000};

}  // namespace

TEST(LuaBlockPool, BlocksKeepTheirBytesThroughEveryResize) {
    RUDOLuaBlockPool pool;
    unsigned seed = 1;
    for (size_t from : kPoolSizes) {
        for (size_t to : kPoolSizes) {
            void* block = PoolAlloc(pool, nullptr, 0, from);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % RUDOLuaBlockPool::kGrain, 0u) << from;
            PoolFill(block, from, seed);
            void* moved = PoolAlloc(pool, block, from, to);
            ASSERT_NE(moved, nullptr) << from << " -> " << to;
            EXPECT_TRUE(PoolHolds(moved, from < to ? from : to, seed)) << from << " -> " << to;
            PoolFill(moved, to, seed + 1);  // the whole new size is the block's
            EXPECT_EQ(PoolAlloc(pool, moved, to, 0), nullptr);
            seed += 2;
        }
    }
}

TEST(LuaBlockPool, LiveBlocksNeverOverlap) {
    // Many live blocks of every size at once, past a chunk's worth, some
    // freed and taken again between: each keeps its own bytes.
    RUDOLuaBlockPool pool;
    struct PoolLive {
        void* block;
        size_t size;
        unsigned seed;
    };
    std::vector<PoolLive> live;
    unsigned seed = 0;
    for (int round = 0; round < 1000; ++round) {
        for (size_t size : kPoolSizes) {
            if (size > RUDOLuaBlockPool::kLargest * 4) continue;
            void* block = PoolAlloc(pool, nullptr, 0, size);
            ASSERT_NE(block, nullptr);
            PoolFill(block, size, ++seed);
            live.push_back({block, size, seed});
        }
        // Every third block of the last rounds freed, so that later rounds
        // take freed ones.
        if (round % 3 == 2) {
            size_t from = live.size() > 48 ? live.size() - 48 : 0;
            for (size_t i = live.size(); i >= from + 3; i -= 3) {
                PoolAlloc(pool, live[i - 3].block, live[i - 3].size, 0);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(i - 3));
            }
        }
    }
    EXPECT_GT(pool.ChunkBytes(), RUDOLuaBlockPool::kChunkBytes);
    for (const PoolLive& l : live) EXPECT_TRUE(PoolHolds(l.block, l.size, l.seed)) << l.size;
    for (const PoolLive& l : live) PoolAlloc(pool, l.block, l.size, 0);
}

TEST(LuaBlockPool, AFreedBlockIsTheNextOfItsClassAndResizesWithinAClassStayInPlace) {
    RUDOLuaBlockPool pool;
    void* a = PoolAlloc(pool, nullptr, 0, 40);
    void* b = PoolAlloc(pool, nullptr, 0, 40);
    EXPECT_NE(a, b);
    // 33 .. 48 bytes share a class: the block serves all of them.
    EXPECT_EQ(PoolAlloc(pool, a, 40, 48), a);
    EXPECT_EQ(PoolAlloc(pool, a, 48, 33), a);
    PoolAlloc(pool, a, 33, 0);
    PoolAlloc(pool, b, 40, 0);
    EXPECT_EQ(PoolAlloc(pool, nullptr, 0, 47), b);  // last freed, first taken
    EXPECT_EQ(PoolAlloc(pool, nullptr, 0, 34), a);
    // Another class takes none of them.
    void* c = PoolAlloc(pool, nullptr, 0, 64);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    PoolAlloc(pool, a, 34, 0);
    PoolAlloc(pool, b, 47, 0);
    PoolAlloc(pool, c, 64, 0);
    // Freeing nothing is nothing.
    EXPECT_EQ(PoolAlloc(pool, nullptr, 0, 0), nullptr);
}

TEST(LuaBlockPool, AMachineRunsAndClosesOnAPool) {
    auto* pool = new RUDOLuaBlockPool;
    lua_State* L = lua_newstate(&RUDOLuaBlockPool::Allocate, pool);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    // Strings, tables, userdata and closures of every size, grown, shrunk
    // by collection and made again.
    const char* script =
        "local keep, sum = {}, 0\n"
        "for round = 1, 3 do\n"
        "  local t = {}\n"
        "  for i = 1, 20000 do\n"
        "    t[i] = {i, tostring(i) .. string.rep('x', i % 300), function() return i end}\n"
        "    t['k' .. i] = newproxy(true)\n"
        "  end\n"
        "  for i = 1, 20000, 997 do keep[#keep + 1] = t[i] end\n"
        "  t = nil\n"
        "  collectgarbage()\n"
        "end\n"
        "for _, v in ipairs(keep) do sum = sum + v[1] + #v[2] + v[3]() end\n"
        "return sum\n";
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    double expected = 0;
    for (int round = 0; round < 3; ++round)
        for (int i = 1; i <= 20000; i += 997)
            expected += 2.0 * i + static_cast<double>(std::to_string(i).size() + i % 300);
    EXPECT_EQ(lua_tonumber(L, -1), expected);
    EXPECT_GT(pool->ChunkBytes(), 0u);
    lua_close(L);
    delete pool;
}
