// The POSIX stand-in for Win32 (platform/win32).
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "win32/JBWin32.h"

using namespace win32;

TEST(Win32CriticalSection, RecursiveAndExclusive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // A successful try counts as an entry like any other: the depth is now 3, and the leave below
    // makes it 2.
    EXPECT_EQ(TryEnterCriticalSection(&cs), TRUE);
    LeaveCriticalSection(&cs);
    // -1 is neither TRUE nor FALSE, so a check cannot pass unless the probe ran. Probes need a
    // thread of their own because the owner could enter again at any time.
    std::atomic<int> got{-1};
    std::thread([&] { got = TryEnterCriticalSection(&cs); }).join();
    EXPECT_EQ(got, FALSE);
    LeaveCriticalSection(&cs);
    std::thread([&] { got = TryEnterCriticalSection(&cs); }).join();
    EXPECT_EQ(got, FALSE) << "still held once";
    LeaveCriticalSection(&cs);
    std::thread([&] {
        got = TryEnterCriticalSection(&cs);
        // Only the thread that entered may leave, so the probe gives the lock back before it ends.
        if (got) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_EQ(got, TRUE);
    DeleteCriticalSection(&cs);
}

// A block from malloc has had no constructor run and holds whatever bytes
// were there: initialising must make a working lock of it all the same.
TEST(Win32CriticalSection, HeapBlockFromMalloc) {
    CRITICAL_SECTION* cs = static_cast<CRITICAL_SECTION*>(malloc(sizeof(CRITICAL_SECTION)));
    ASSERT_NE(cs, nullptr);
    // Fresh heap memory is often zero, which might pass for a valid lock; a fill with another byte
    // rules that out.
    memset(cs, 0xA5, sizeof(CRITICAL_SECTION));
    InitializeCriticalSection(cs);
    // Tries the lock from a new thread and leaves again at once if it got in, so that asking does
    // not change the state.
    auto otherThreadGets = [cs] {
        std::atomic<int> got{-1};
        std::thread([&] {
            got = TryEnterCriticalSection(cs);
            if (got == TRUE) LeaveCriticalSection(cs);
        }).join();
        return got.load();
    };
    EXPECT_EQ(otherThreadGets(), TRUE) << "free after initialising";
    EnterCriticalSection(cs);
    EXPECT_EQ(TryEnterCriticalSection(cs), TRUE) << "the owner enters again";
    EXPECT_EQ(otherThreadGets(), FALSE) << "held twice";
    LeaveCriticalSection(cs);
    EXPECT_EQ(otherThreadGets(), FALSE) << "still held once";
    LeaveCriticalSection(cs);
    EXPECT_EQ(otherThreadGets(), TRUE) << "free again";
    // Before free, while the memory still belongs to the lock.
    DeleteCriticalSection(cs);
    free(cs);
}

TEST(Win32ConditionVariable, WaitReleasesTheLock) {
    CRITICAL_SECTION cs;
    CONDITION_VARIABLE cv;
    InitializeCriticalSection(&cs);
    InitializeConditionVariable(&cv);
    // Guarded by cs. The flag, not the wake-up, carries the news, so a wake-up without cause just
    // sends the waiter back to sleep.
    bool ready = false;
    std::thread signaller([&] {
        EnterCriticalSection(&cs);  // possible only while the waiter waits
        ready = true;
        WakeConditionVariable(&cv);
        LeaveCriticalSection(&cs);
    });
    // If the signaller got the lock first, ready is already true and the loop never sleeps, so a
    // wake-up sent before anyone waited does no harm.
    EnterCriticalSection(&cs);
    while (!ready) EXPECT_EQ(SleepConditionVariableCS(&cv, &cs, INFINITE), TRUE);
    LeaveCriticalSection(&cs);
    signaller.join();
    DeleteConditionVariable(&cv);
    DeleteCriticalSection(&cs);
}

TEST(Win32ConditionVariable, WaitReleasesOnlyOneLevel) {
    CRITICAL_SECTION cs;
    CONDITION_VARIABLE cv;
    InitializeCriticalSection(&cs);
    InitializeConditionVariable(&cv);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    std::atomic<bool> waiting{false};
    std::atomic<int> otherGot{-1};
    std::thread probe([&] {
        while (!waiting) Sleep(1);
        // Gives the main thread time to enter its wait. 30 ms is well inside the 150 ms timeout,
        // so the try falls while the wait is going on.
        Sleep(30);
        otherGot = TryEnterCriticalSection(&cs);
        // Should the try succeed after all, the lock is given back; otherwise the main thread
        // could not take it again after its timeout, and the test would hang instead of failing.
        if (otherGot) LeaveCriticalSection(&cs);
    });
    waiting = true;
    // Cleared so that the timeout code checked below can only come from this wait.
    SetLastError(0);
    // Nobody signals, so the wait runs its full 150 ms and fails.
    EXPECT_EQ(SleepConditionVariableCS(&cv, &cs, 150), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    probe.join();
    EXPECT_EQ(otherGot, FALSE) << "entered twice, one level stays held while waiting";
    // Both levels are held again: two leaves release it.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&cs);
        if (otherGot) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_EQ(otherGot, TRUE);
    DeleteConditionVariable(&cv);
    DeleteCriticalSection(&cs);
}

TEST(Win32ConditionVariable, WakeAll) {
    CRITICAL_SECTION cs;
    CONDITION_VARIABLE cv;
    InitializeCriticalSection(&cs);
    InitializeConditionVariable(&cv);
    int go = 0, woke = 0, waiting = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] {
            EnterCriticalSection(&cs);
            // Counted under the lock, which is then held until the sleep gives it up. Whoever
            // reads 3 under the lock therefore knows that all three are asleep.
            ++waiting;
            while (!go) SleepConditionVariableCS(&cv, &cs, INFINITE);
            ++woke;
            LeaveCriticalSection(&cs);
        });
    for (;;) {
        EnterCriticalSection(&cs);
        bool all = waiting == 3;
        if (all) {
            // Set before the wake-up and under the same lock, since each woken thread tests it
            // again before going on.
            go = 1;
            WakeAllConditionVariable(&cv);
        }
        LeaveCriticalSection(&cs);
        if (all) break;
        // Sleeps outside the lock, so that the remaining threads can get in and count themselves.
        Sleep(1);
    }
    for (auto& t : threads) t.join();
    // Read without the lock, which is fine once the joins have ordered it after the threads'
    // writes.
    EXPECT_EQ(woke, 3);
    DeleteConditionVariable(&cv);
    DeleteCriticalSection(&cs);
}

namespace {
DWORD StackProbe(LPVOID param) {
    size_t* out = static_cast<size_t*>(param);
    pthread_attr_t attr;
    // Asks the running thread for its actual attributes, so the size reported is what it really
    // got, not what was requested. The attribute object has to be destroyed afterwards.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, out);
    pthread_attr_destroy(&attr);
    // A value unlikely to turn up by accident, so that the test can recognise it as the exit code.
    return 77;
}
DWORD ReturnId(LPVOID param) {
    *static_cast<DWORD*>(param) = GetCurrentThreadId();
    return 0;
}
}  // namespace

TEST(Win32Thread, StackSizeJoinAndExitCode) {
    size_t stack = 0;
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 4 * 1024 * 1024, &StackProbe, &stack, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    // At least, not exactly: the system may give more than was asked.
    EXPECT_GE(stack, 4u * 1024 * 1024);
    DWORD code = 0;
    // The handle remains usable after the thread has ended, until it is closed; that is how the
    // code can still be read.
    EXPECT_EQ(GetExitCodeThread(h, &code), TRUE);
    EXPECT_EQ(code, 77u);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "a finished thread stays signalled";
    EXPECT_EQ(CloseHandle(h), TRUE);
}

TEST(Win32Thread, DefaultAndTinyStack) {
    size_t stack = 0;
    // A size of 0 asks for the default stack.
    HANDLE h = CreateThread(nullptr, 0, &StackProbe, &stack, 0, nullptr);
    ASSERT_NE(h, nullptr);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_GT(stack, 0u);
    // One byte is below the smallest stack pthreads accept, so the request has to be raised to
    // PTHREAD_STACK_MIN for the thread to start at all.
    h = CreateThread(nullptr, 1, &StackProbe, &stack, 0, nullptr);
    ASSERT_NE(h, nullptr);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_GE(stack, static_cast<size_t>(PTHREAD_STACK_MIN));
}

TEST(Win32Thread, ThreadIdsMatch) {
    DWORD inside = 0, reported = 0;
    HANDLE h = CreateThread(nullptr, 0, &ReturnId, &inside, 0, &reported);
    // The thread writes its id through a pointer to a local, so it must be finished before that is
    // read.
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_EQ(inside, reported);
    EXPECT_NE(GetCurrentThreadId(), reported);
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
}

TEST(Win32Thread, TimedWaitAndCloseWhileRunning) {
    // The thread function is a lambda turned into a plain function pointer, so it can capture
    // nothing and reaches its flags as statics. They also stay valid for a thread that goes on
    // after its handle is closed.
    static std::atomic<bool> release{false};
    static std::atomic<bool> finished{false};
    // Set again here because statics keep their values if the test is repeated in one process.
    release = false;
    finished = false;
    HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            while (!release) Sleep(1);
            finished = true;
            return 5;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    // The thread cannot end before release is set, so this wait has to time out.
    EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_EQ(GetExitCodeThread(h, &code), TRUE);
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(CloseHandle(h), TRUE);  // detaches; the thread goes on
    release = true;
    // Without a handle there is nothing to wait on, so the flag is polled, for 2000 rounds of 1 ms
    // at least, before giving up.
    for (int i = 0; i < 2000 && !finished; ++i) Sleep(1);
    EXPECT_TRUE(finished);
    Sleep(20);  // let it leave its entry (the record is freed by the thread)
}

TEST(Win32Thread, WaitOnNullFails) { EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED); }

TEST(Win32Semaphore, CountsAndMaximum) {
    // Starts at 1 with a maximum of 2. The first wait takes it to 0, so the second can only time
    // out.
    HANDLE s = CreateSemaphoreA(nullptr, 1, 2, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 10), WAIT_TIMEOUT);
    LONG previous = -1;
    // 0 -> 2, and the count before the release is handed back.
    EXPECT_EQ(ReleaseSemaphore(s, 2, &previous), TRUE);
    EXPECT_EQ(previous, 0);
    // 2 + 1 would pass the maximum, so the release is refused and the count stays 2, which is what
    // the two waits in the thread below rely on.
    EXPECT_EQ(ReleaseSemaphore(s, 1, nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    std::atomic<bool> tookBoth{false};
    std::thread poster([&] {
        WaitForSingleObject(s, INFINITE);
        WaitForSingleObject(s, INFINITE);
        tookBoth = true;
        WaitForSingleObject(s, INFINITE);  // blocks until the main thread posts
    });
    // Posting before the thread has taken both would find the count at its
    // maximum, be refused, and leave the third wait blocked for ever.
    while (!tookBoth) Sleep(1);
    // Lets the thread reach its third wait, so that the post wakes a blocked waiter rather than
    // being found already there.
    Sleep(10);
    EXPECT_EQ(ReleaseSemaphore(s, 1, nullptr), TRUE);
    poster.join();
    CloseHandle(s);
}

TEST(Win32Event, AutoAndManualReset) {
    // The second argument selects manual reset, the third the initial state: this one resets
    // itself and starts unset, the other is manual and starts set.
    HANDLE autoEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    SetEvent(autoEvent);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
    // The successful wait before this one used up the signal. The manual event below lets both
    // waits through and stays set until it is reset.
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    CloseHandle(autoEvent);
    CloseHandle(manual);
}

TEST(Win32Tls, SlotsArePerThread) {
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    int mine = 1, theirs = 2;
    EXPECT_EQ(TlsSetValue(slot, &mine), TRUE);
    // Starts non-null, so the null found later must have been read in the new thread.
    void* seen = &mine;
    std::thread([&] {
        seen = TlsGetValue(slot);
        TlsSetValue(slot, &theirs);
    }).join();
    EXPECT_EQ(seen, nullptr);
    // The other thread stored its own value in the same slot, and this one is untouched.
    EXPECT_EQ(TlsGetValue(slot), &mine);
    EXPECT_EQ(TlsFree(slot), TRUE);
}

TEST(Win32Counter, MonotonicNanoseconds) {
    LARGE_INTEGER f, a, b;
    EXPECT_EQ(QueryPerformanceFrequency(&f), TRUE);
    // A billion ticks a second makes one tick a nanosecond, so the differences below read directly
    // as time.
    EXPECT_EQ(f.QuadPart, 1000000000LL);
    QueryPerformanceCounter(&a);
    Sleep(5);
    QueryPerformanceCounter(&b);
    // Sleep(5) should take 5000000 ns; the lower bound leaves 1 ms of slack, and the upper one of
    // 5 s allows for a busy machine while still catching a wrong unit.
    EXPECT_GE(b.QuadPart - a.QuadPart, 4000000LL);
    EXPECT_LT(b.QuadPart - a.QuadPart, 5000000000LL);
}

TEST(Win32DebugOutput, NoOpByDefaultAndHookable) {
    OutputDebugStringA("nobody listens");
    // Static because the sink is a plain function pointer and cannot capture a local.
    static std::string got;
    got.clear();
    DebugOutputSink previous = SetDebugOutputSink([](const char* t) { got += t; });
    EXPECT_EQ(previous, nullptr);
    OutputDebugStringA("hello ");
    OutputDebugStringA("world");
    // Must neither crash nor add anything: the sink appends its argument to a string, which a null
    // would break.
    OutputDebugStringA(nullptr);
    EXPECT_EQ(got, "hello world");
    // Setting a sink returns the one it replaces, here the lambda; null turns output off again.
    EXPECT_NE(SetDebugOutputSink(nullptr), nullptr);
    OutputDebugStringA("gone");
    EXPECT_EQ(got, "hello world");
}

TEST(Win32Thread, NamedThread) {
    static std::atomic<bool> release{false};
    release = false;
    HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            while (!release) Sleep(1);
            return 0;
        },
        nullptr, 0, nullptr);
    // Linux allows 15 characters in a thread name and pthread_setname_np rejects anything longer.
    // This one has 30, and the call is still expected to succeed.
    EXPECT_EQ(SetThreadDescriptionA(h, "Update Thread with a long name"), TRUE);
    // Let go only after the naming, so the thread was certainly alive to be named.
    release = true;
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
}
