// Race tests for jb-core and platform/win32, run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanStack.h"
#include "jb-core/JBRefCounted.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-core/jb_alloc.h"
#include "jb-core/jb_assert.h"
#include "jb-core/jb_format.h"
#include "win32/JBWin32.h"

namespace {

// Atomic because the destructor runs on whichever thread makes the last release.
std::atomic<int> g_deleted{0};
struct Counted : public JBRefCountedObject {
    ~Counted() override { ++g_deleted; }
    int payload = 0;
};

template <int N>
struct Single : public JBContextClass<Single<N>> {
    // Each N makes a separate class and so a separate entry in the context, which lets a number
    // sequence fill the table.
    Single() { JB_RTTI_INIT(RTTIBase); }
    int value = N;
};

template <int... Ns>
void AffirmAll(std::integer_sequence<int, Ns...>) {
    (Single<Ns>::Affirm(), ...);
}

}  // namespace

TEST(Races, LastReleasesOnTwoThreads) {
    for (int round = 0; round < 200; ++round) {
        g_deleted = 0;
        Counted* c = new Counted;
        c->Retain();
        c->Retain();
        // No start gate is needed: ThreadSanitizer reports accesses that nothing orders, even when
        // they did not collide in this run.
        std::thread a([c] { c->Release(); });
        std::thread b([c] { c->Release(); });
        a.join();
        b.join();
        ASSERT_EQ(g_deleted, 1);
    }
}

TEST(Races, StrongPointersOnManyThreads) {
    g_deleted = 0;
    Counted* c = new Counted;
    // Holds one reference throughout, so the workers' counts move above 1 and none of them can
    // delete the object.
    JBStrongPtr<Counted> root(c);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([c] {
            for (int i = 0; i < 2000; ++i) {
                // Each pass adds two references, one from the raw pointer and one from the copy,
                // and drops both at the end of the loop body.
                JBStrongPtr<Counted> p(c);
                JBStrongPtr<Counted> q = p;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(c->GetRefCount(), 1);
    root.Release();
    EXPECT_EQ(g_deleted, 1);
}

TEST(Races, LookupsWhileTheTableGrows) {
    JBContext* context = JBContextMgr::Create();
    // Affirmed before the reader starts, so there is an entry to find. Each lookup during the
    // growth should return this same pointer.
    Single<0>* first = Single<0>::Affirm();
    std::atomic<bool> done{false};
    std::atomic<long> hits{0};
    std::thread reader([&] {
        while (!done.load()) {
            if (Single<0>::Get() == first) ++hits;
        }
    });
    // The reader is looking up before the table grows (on a busy machine it
    // may start late), so the lookups really overlap the growth.
    while (hits.load() == 0) std::this_thread::yield();
    // Grow through several steps of 32 while the reader looks up.
    AffirmAll(std::make_integer_sequence<int, 200>{});
    done = true;
    // The reader looks things up in the context, so it has to finish before the context is
    // deleted.
    reader.join();
    EXPECT_GT(hits.load(), 0);
    // 192 is 6 * 32, the last full step below the 200 classes affirmed.
    EXPECT_GE(context->GetSize(), 192u);
    JBContextMgr::Delete(context);
}

TEST(Races, ConditionVariablePingPong) {
    win32::CRITICAL_SECTION cs;
    win32::CONDITION_VARIABLE cv;
    win32::InitializeCriticalSection(&cs);
    win32::InitializeConditionVariable(&cv);
    // A plain int, read and written only under the lock. Its parity names the player: 0 lets
    // player 0 move, which makes it 1 and lets player 1 move.
    int turn = 0;
    const int rounds = 500;
    auto player = [&](int me) {
        for (int i = 0; i < rounds; ++i) {
            win32::EnterCriticalSection(&cs);
            while (turn % 2 != me) win32::SleepConditionVariableCS(&cv, &cs, win32::INFINITE);
            ++turn;
            // Done with the lock held, after the change, so the other player either sees the new
            // turn before sleeping or is already asleep and gets woken.
            win32::WakeAllConditionVariable(&cv);
            win32::LeaveCriticalSection(&cs);
        }
    };
    std::thread a(player, 0), b(player, 1);
    a.join();
    b.join();
    // Two players add 500 each, so 1000.
    EXPECT_EQ(turn, 2 * rounds);
    win32::DeleteConditionVariable(&cv);
    win32::DeleteCriticalSection(&cs);
}

namespace {
struct Shared {
    win32::CRITICAL_SECTION cs;
    // Deliberately not atomic: if the lock failed to order the threads, ThreadSanitizer would
    // report the increments.
    int value = 0;
};
win32::DWORD Worker(win32::LPVOID p) {
    Shared* s = static_cast<Shared*>(p);
    for (int i = 0; i < 1000; ++i) {
        win32::EnterCriticalSection(&s->cs);
        // A second entry by the owner must not block. The first leave below still keeps the lock;
        // the second one frees it.
        win32::EnterCriticalSection(&s->cs);
        ++s->value;
        win32::LeaveCriticalSection(&s->cs);
        win32::LeaveCriticalSection(&s->cs);
    }
    return 0;
}
}  // namespace

TEST(Races, ThreadsAndRecursiveLocks) {
    Shared s;
    win32::InitializeCriticalSection(&s.cs);
    win32::HANDLE h[3];
    for (auto& t : h) t = win32::CreateThread(nullptr, 256 * 1024, &Worker, &s, 0, nullptr);
    for (auto& t : h) {
        // Each worker uses s and its lock, both local to this test, so all must have ended before
        // the lock is deleted.
        win32::WaitForSingleObject(t, win32::INFINITE);
        win32::CloseHandle(t);
    }
    EXPECT_EQ(s.value, 3000);
    win32::DeleteCriticalSection(&s.cs);
}

TEST(Races, FailingPushesOnSeveralThreads) {
    // Every allocation fails, so no push can get memory. Freeing still works.
    static JBAllocHooks hooks = {[](size_t) -> void* { return nullptr; },
                                 [](size_t, size_t) -> void* { return nullptr; },
                                 [](void*, size_t) -> void* { return nullptr; }, [](void* p) { free(p); }};
    JBOutOfMemoryFunc handler = jb_get_out_of_memory_func();
    // Installed before the failing hooks, and put back after them, so that no failed allocation
    // meets the previous handler.
    jb_set_out_of_memory_func([] {});
    const JBAllocHooks* old = jb_set_alloc_hooks(&hooks);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            JBLeanStack<int, 8> s;
            for (int i = 0; i < 1000; ++i) s.Push() = t;  // the dummy, written by every thread
        });
    for (auto& t : threads) t.join();
    jb_set_alloc_hooks(old);
    jb_set_out_of_memory_func(handler);
}

TEST(Races, RecoveryPointsOnSeveralThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> jumps{0};
    // Keeps the assertion reports of all the rounds out of the test output.
    jb_set_core_vprintf_func([](const char*, va_list) { return 0; });
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                void* rp = jb_set_assert_recovery(jb_calloc(1, JB_ASSERT_RECOVERY_SIZE));
                // The first return is 0 and raises the failure, which jumps back to this same line
                // with a nonzero value; the else branch then counts it. Each round makes one jump,
                // so 4 * 50 = 200.
                if (JB_ASSERT_SETJMP(rp) == 0) jb_assert_failed("x", "f", "g", 1);
                else ++jumps;
                // Removes the recovery point before the next round sets up its own.
                jb_set_assert_recovery(nullptr);
            }
        });
    for (auto& t : threads) t.join();
    jb_set_core_vprintf_func(nullptr);
    EXPECT_EQ(jumps, 200);
}
