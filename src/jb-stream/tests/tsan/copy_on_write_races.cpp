// Copy-on-write blocks shared between threads: every thread takes a copy,
// changes it and drops it while the others do the same, and the owner keeps
// reading the shared original. Run under ThreadSanitizer: any missing
// ordering between a clone and the block's release shows up as a race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "jb-core/jb_alloc.h"
#include "jb-stream/JBCopyOnWrite.h"

TEST(CopyOnWriteRaces, SharersCloneAndReleaseConcurrently) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    JBCopyOnWrite original;
    original.Alloc(1024, static_cast<unsigned char>(0x11));

    // Each worker gets its own stream sharing the block before it starts.
    std::vector<JBCopyOnWrite> seeds(kThreads);
    for (auto& s : seeds) s.Assign(original);

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            JBCopyOnWrite mine(seeds[t]);
            seeds[t].Free();
            for (int i = 0; i < kRounds; ++i) {
                JBCopyOnWrite copy(mine);  // share
                unsigned char v = static_cast<unsigned char>(t * 16 + (i & 15));
                copy.SetCursor(uint64_t(t) * 64);
                copy.WriteBytes(&v, 1);  // clone, then change the private block
                const auto* p = static_cast<const unsigned char*>(copy.GetBuffer());
                if (p[t * 64] != v || p[1023] != 0x11) mismatches.fetch_add(1);
                if (i % 3 == 0) mine = copy;  // hand the changed block on
            }
        });
    }
    // The owner reads its block the whole time; nobody may change it.
    for (int i = 0; i < 2000; ++i) {
        const auto* p = static_cast<const unsigned char*>(original.GetBuffer());
        if (p[i % 1024] != 0x11) mismatches.fetch_add(1);
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_EQ(1, original.GetSharedBuffer()->GetRefCount());
}

namespace {

// Counts the frees of one block through the allocation hooks; every other
// block passes straight to the C runtime.
std::atomic<void*> gWatched{nullptr};
std::atomic<int> gWatchedFrees{0};

void* CountingMalloc(size_t size) { return malloc(size); }
void* CountingCalloc(size_t count, size_t size) { return calloc(count, size); }
void* CountingRealloc(void* block, size_t size) { return realloc(block, size); }
void CountingFree(void* block) {
    if (block && block == gWatched.load()) gWatchedFrees.fetch_add(1);
    free(block);
}
const JBAllocHooks kCountingHooks = {CountingMalloc, CountingCalloc, CountingRealloc, CountingFree};

}  // namespace

TEST(CopyOnWriteRaces, LastReleaseOnAnotherThreadFreesOnce) {
    const JBAllocHooks* saved = jb_set_alloc_hooks(&kCountingHooks);
    std::atomic<int> badReads{0};
    for (int round = 0; round < 200; ++round) {
        JBCopyOnWrite* a = new JBCopyOnWrite();
        a->Alloc(256, static_cast<unsigned char>(round));
        JBCopyOnWrite* b = new JBCopyOnWrite(*a);
        ASSERT_EQ(a->GetBuffer(), b->GetBuffer()) << "the copy shares the block";
        gWatched = const_cast<void*>(a->GetBuffer());
        gWatchedFrees = 0;
        std::thread t1([a] { delete a; });
        std::thread t2([b, round, &badReads] {
            unsigned char x = 0;
            if (b->ReadBytes(&x, 1).size != 1 || x != static_cast<unsigned char>(round)) badReads.fetch_add(1);
            delete b;
        });
        t1.join();
        t2.join();
        EXPECT_EQ(gWatchedFrees.load(), 1) << "round " << round;
        if (gWatchedFrees.load() != 1) break;
    }
    gWatched = nullptr;
    jb_set_alloc_hooks(saved);
    EXPECT_EQ(badReads.load(), 0) << "the block outlived its last reader";
}
