// POSIX implementation of the Win32 stand-in (see JBWin32.h).
#include "win32/JBWin32.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>

namespace win32 {

namespace {

// Builds locks, waits, threads, thread-local slots, a clock and debug output on pthreads and the
// C++ runtime. Locks and condition variables live in storage the caller provides, while threads,
// semaphores and events share one heap record with its own mutex and condition variable, on which
// WaitForSingleObject sleeps. A thread's record belongs to both its handle and the running thread,
// and whichever lets go last deletes it. The joinClaimed flag sees to it that a thread is joined
// or detached just once.
thread_local DWORD t_lastError = ERROR_SUCCESS;
thread_local DWORD t_threadId = 0;
// Starts at 1 because 0 in t_threadId means that no id has been given yet.
std::atomic<DWORD> g_nextThreadId{1};
std::atomic<DebugOutputSink> g_debugSink{nullptr};

// The lock was built by placement new in a byte array, so launder is needed to reach it through
// that array's address. Valid only between InitializeCriticalSection and DeleteCriticalSection.
std::recursive_mutex& Mutex(CRITICAL_SECTION* cs) {
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage));
}

std::condition_variable_any& Cond(CONDITION_VARIABLE* cv) {
    return *std::launder(reinterpret_cast<std::condition_variable_any*>(cv->storage));
}

// Leaves and re-enters exactly one level of a critical section: what the
// condition variable unlocks while it waits.
struct OneLevel {
    CRITICAL_SECTION* cs;
    // std::condition_variable_any calls these by name: unlock before it sleeps, lock before it
    // returns.
    void lock() { Mutex(cs).lock(); }
    void unlock() { Mutex(cs).unlock(); }
};

// Relaxed order is enough, as only the uniqueness of the number matters. If the 32-bit counter
// wraps round to 0, a second step passes over it.
DWORD NewThreadId() {
    DWORD id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
    if (id == 0) id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
    return id;
}

}  // namespace

// ---------------------------------------------------------------------------
// Kernel objects.

enum class Kind { Thread, Semaphore, Event };

// One record serves all three kinds, and the fields of the other kinds keep their defaults. What
// changes after creation, such as done, count, signaled and refs, is guarded by m; kind, start,
// parameter and threadId are set before another thread can see the record.
struct KernelObject {
    explicit KernelObject(Kind k) : kind(k) {}
    Kind kind;
    std::mutex m;
    std::condition_variable cv;
    int refs = 1;  // the handle, plus the running thread itself for threads

    // Thread.
    pthread_t thread{};
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    DWORD threadId = 0;
    bool done = false;
    bool joinClaimed = false;  // someone joins or has joined or detached it
    DWORD exitCode = STILL_ACTIVE;

    // Semaphore.
    LONG count = 0;
    // From creation on, 0 <= count <= maximum holds.
    LONG maximum = 0;

    // Event.
    bool manualReset = false;
    bool signaled = false;
};

namespace {

// Drops one reference; true when it was the last (the caller deletes).
bool DropRef(KernelObject* object) {
    // The guard releases m before the caller deletes the record; a mutex must not be destroyed
    // while held.
    std::lock_guard<std::mutex> lock(object->m);
    return --object->refs == 0;
}

void* ThreadEntry(void* arg) {
    KernelObject* object = static_cast<KernelObject*>(arg);
    // Set before the routine runs, so GetCurrentThreadId inside it gives the id that CreateThread
    // reports.
    t_threadId = object->threadId;
    DWORD code = object->start(object->parameter);
    bool last;
    {
        // done, the exit code and the dropped reference change in one locked step, so others see
        // the thread either running or finished. The notify has to come before m is released:
        // after that CloseHandle may delete the record, cv included. That is also why the outcome
        // is kept in the local last.
        std::lock_guard<std::mutex> lock(object->m);
        object->done = true;
        object->exitCode = code;
        object->cv.notify_all();
        last = --object->refs == 0;
    }
    // Last reference here means the handle was closed while running, so the
    // thread was detached: nobody will join, free the record now.
    if (last) delete object;
    return nullptr;
}

// Waits until `ready` holds under object->m; false on time-out.
template <class Ready>
bool WaitUntil(KernelObject* object, std::unique_lock<std::mutex>& lock, DWORD milliseconds, Ready ready) {
    // INFINITE is 0xFFFFFFFF and would otherwise be a finite wait of about 49.7 days. Both forms
    // test ready before sleeping, so 0 milliseconds is a poll, and a spurious wake-up just tests
    // again.
    if (milliseconds == INFINITE) {
        object->cv.wait(lock, ready);
        return true;
    }
    return object->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

}  // namespace

// ---------------------------------------------------------------------------
// Critical sections.

void InitializeCriticalSection(CRITICAL_SECTION* cs) { new (cs->storage) std::recursive_mutex(); }

// Ends the lock's lifetime but leaves the storage to the caller. No thread may hold the lock at
// this point.
void DeleteCriticalSection(CRITICAL_SECTION* cs) { Mutex(cs).~recursive_mutex(); }

void EnterCriticalSection(CRITICAL_SECTION* cs) { Mutex(cs).lock(); }

// The owner succeeds too, since the mutex is recursive, and then owes one more
// LeaveCriticalSection.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return Mutex(cs).try_lock() ? TRUE : FALSE; }

void LeaveCriticalSection(CRITICAL_SECTION* cs) { Mutex(cs).unlock(); }

// ---------------------------------------------------------------------------
// Condition variables.

void InitializeConditionVariable(CONDITION_VARIABLE* cv) { new (cv->storage) std::condition_variable_any(); }

void DeleteConditionVariable(CONDITION_VARIABLE* cv) { Cond(cv).~condition_variable_any(); }

BOOL SleepConditionVariableCS(CONDITION_VARIABLE* cv, CRITICAL_SECTION* cs, DWORD milliseconds) {
    OneLevel level{cs};
    if (milliseconds == INFINITE) {
        Cond(cv).wait(level);
        return TRUE;
    }
    // The wait re-enters cs on time-out as well, so the caller has to leave it after FALSE just as
    // after TRUE.
    if (Cond(cv).wait_for(level, std::chrono::milliseconds(milliseconds)) == std::cv_status::timeout) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    return TRUE;
}

void WakeConditionVariable(CONDITION_VARIABLE* cv) { Cond(cv).notify_one(); }

void WakeAllConditionVariable(CONDITION_VARIABLE* cv) { Cond(cv).notify_all(); }

// ---------------------------------------------------------------------------
// Threads.

HANDLE CreateThread(void*, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD, DWORD* threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The nothrow form turns a lack of memory into a null handle and an error code instead of an
    // exception.
    KernelObject* object = new (std::nothrow) KernelObject(Kind::Thread);
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    object->start = start;
    object->parameter = parameter;
    // The id and the count must be in place before pthread_create: the new thread reads them at
    // once and may finish before that call returns.
    object->threadId = NewThreadId();
    object->refs = 2;  // the handle and the thread

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize > 0) {
        size_t size =
            stackSize < static_cast<SIZE_T>(PTHREAD_STACK_MIN) ? static_cast<size_t>(PTHREAD_STACK_MIN) : stackSize;
        long page = sysconf(_SC_PAGESIZE);
        // Rounds up to whole pages, as some systems refuse other sizes: with 4096-byte pages,
        // 200000 becomes 200704.
        if (page > 0) size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attr, size);
    }
    int rc = pthread_create(&object->thread, &attr, ThreadEntry, object);
    pthread_attr_destroy(&attr);
    // No thread exists to drop its reference, so the record is deleted outright.
    if (rc != 0) {
        delete object;
        SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The handle's reference keeps the record alive here even if the thread has already ended.
    if (threadId) *threadId = object->threadId;
    return object;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    if (!thread || thread->kind != Kind::Thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // ThreadEntry sets done and exitCode under this same mutex, so they are read as a matching
    // pair.
    std::lock_guard<std::mutex> lock(thread->m);
    *exitCode = thread->done ? thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    if (t_threadId == 0) t_threadId = NewThreadId();
    return t_threadId;
}

BOOL SetThreadDescriptionA(HANDLE thread, const char* name) {
    if (!thread || thread->kind != Kind::Thread || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    char shortName[16];
    // strncpy adds no terminator when the name fills the limit, so the last byte is set by hand.
    // Linux allows 16 bytes with the terminator and refuses longer names rather than cutting them.
    std::strncpy(shortName, name, sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
    std::lock_guard<std::mutex> lock(thread->m);
    // A finished thread may have been joined already, which makes its pthread_t invalid. Holding m
    // keeps a running one from being marked done during the call below.
    if (thread->done) return FALSE;
    return pthread_setname_np(thread->thread, shortName) == 0 ? TRUE : FALSE;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    struct timespec ts;
    ts.tv_sec = milliseconds / 1000;
    // The nanosecond part must stay below one second: 2500 ms is split into 2 s and 500000000 ns.
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // nanosleep puts the time not yet slept back into ts, so after a signal the loop sleeps only
    // the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

BOOL SwitchToThread() { return sched_yield() == 0 ? TRUE : FALSE; }

// ---------------------------------------------------------------------------
// Semaphores and events.

HANDLE CreateSemaphoreA(void*, LONG initialCount, LONG maximumCount, const char*) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    KernelObject* object = new (std::nothrow) KernelObject(Kind::Semaphore);
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    object->count = initialCount;
    object->maximum = maximumCount;
    return object;
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
    if (!semaphore || semaphore->kind != Kind::Semaphore || releaseCount <= 0) {
        SetLastError(semaphore ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(semaphore->m);
    // Subtracting avoids the overflow that count + releaseCount could cause. With count 3 and
    // maximum 5, a release of 3 fails and adds nothing.
    if (releaseCount > semaphore->maximum - semaphore->count) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (previousCount) *previousCount = semaphore->count;
    semaphore->count += releaseCount;
    // One unit can satisfy one waiter. A larger release wakes them all, and those that find the
    // count back at 0 sleep on.
    if (releaseCount == 1) semaphore->cv.notify_one();
    else semaphore->cv.notify_all();
    return TRUE;
}

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char*) {
    KernelObject* object = new (std::nothrow) KernelObject(Kind::Event);
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    object->manualReset = manualReset != FALSE;
    object->signaled = initialState != FALSE;
    return object;
}

BOOL SetEvent(HANDLE event) {
    if (!event || event->kind != Kind::Event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(event->m);
    // The flag stays set when nobody is waiting, so a later wait still succeeds. Setting an
    // auto-reset event twice before a wait lets just one wait through.
    event->signaled = true;
    if (event->manualReset) event->cv.notify_all();
    else event->cv.notify_one();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    if (!event || event->kind != Kind::Event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(event->m);
    event->signaled = false;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Waiting and closing.

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> lock(handle->m);
    switch (handle->kind) {
        case Kind::Thread: {
            if (!WaitUntil(handle, lock, milliseconds, [handle] { return handle->done; })) return WAIT_TIMEOUT;
            if (handle->joinClaimed) return WAIT_OBJECT_0;
            // Claimed under the lock, because a second pthread_join on one thread is undefined.
            // Later waits see the claim and return at once, so a finished thread can be waited on
            // again.
            handle->joinClaimed = true;
            pthread_t thread = handle->thread;
            lock.unlock();
            // The thread has returned from its routine; this only reaps it.
            pthread_join(thread, nullptr);
            return WAIT_OBJECT_0;
        }
        case Kind::Semaphore:
            if (!WaitUntil(handle, lock, milliseconds, [handle] { return handle->count > 0; })) return WAIT_TIMEOUT;
            // m is held from the test to this decrement, so two waiters cannot take the same unit.
            --handle->count;
            return WAIT_OBJECT_0;
        case Kind::Event:
            if (!WaitUntil(handle, lock, milliseconds, [handle] { return handle->signaled; })) return WAIT_TIMEOUT;
            // Cleared under the same lock as the test, so one set releases one waiter. A
            // manual-reset event stays set until ResetEvent.
            if (!handle->manualReset) handle->signaled = false;
            return WAIT_OBJECT_0;
    }
    return WAIT_FAILED;
}

BOOL CloseHandle(HANDLE handle) {
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (handle->kind == Kind::Thread) {
        bool join = false;
        bool last;
        pthread_t thread;
        {
            std::lock_guard<std::mutex> lock(handle->m);
            thread = handle->thread;
            if (!handle->joinClaimed) {
                handle->joinClaimed = true;
                if (handle->done) join = true;  // finished: reap it now
                else pthread_detach(thread);    // still running: it goes on alone
            }
            // Once m is released, a detached thread may end and delete the record. From here on
            // the code relies on its locals and touches the handle only when last is true.
            last = --handle->refs == 0;
        }
        // Joins without holding m. done is already set, so this waits just for the thread's last
        // steps.
        if (join) pthread_join(thread, nullptr);
        if (last) delete handle;
        return TRUE;
    }
    // Semaphores and events have the handle's reference alone, so closing deletes them at once; no
    // thread may still be waiting on one.
    if (DropRef(handle)) delete handle;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Thread-local slots.

DWORD TlsAlloc() {
    pthread_key_t key;
    // No destructor is registered, so a value left in a slot is not freed when its thread ends.
    if (pthread_key_create(&key, nullptr) != 0) return TLS_OUT_OF_INDEXES;
    static_assert(sizeof(pthread_key_t) <= sizeof(DWORD), "pthread keys must fit a DWORD");
    DWORD index = static_cast<DWORD>(key);
    if (index == TLS_OUT_OF_INDEXES) {  // cannot be told from failure
        // Gives the key back, since the caller gets no index with which to free it.
        pthread_key_delete(key);
        return TLS_OUT_OF_INDEXES;
    }
    return index;
}

BOOL TlsFree(DWORD index) {
    if (index == TLS_OUT_OF_INDEXES) return FALSE;
    return pthread_key_delete(static_cast<pthread_key_t>(index)) == 0 ? TRUE : FALSE;
}

LPVOID TlsGetValue(DWORD index) {
    if (index == TLS_OUT_OF_INDEXES) return nullptr;
    // Null can be a stored value, so a cleared last error marks the read as successful.
    SetLastError(ERROR_SUCCESS);
    return pthread_getspecific(static_cast<pthread_key_t>(index));
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
    if (index == TLS_OUT_OF_INDEXES) return FALSE;
    return pthread_setspecific(static_cast<pthread_key_t>(index), value) == 0 ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Performance counter.

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter) return FALSE;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The seconds are widened to 64 bits before scaling: 3 s and 250 ns give 3000000250.
    counter->QuadPart = static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Debugger output.

void OutputDebugStringA(const char* text) {
    // Loaded once, so a sink removed by another thread between the test and the call cannot leave
    // a null to call. A sink may therefore still get a text just after its removal.
    DebugOutputSink sink = g_debugSink.load(std::memory_order_acquire);
    if (sink && text) sink(text);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
    // Swapping in one step means two threads installing sinks at once each get back a different
    // predecessor.
    return g_debugSink.exchange(sink, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------------
// Last error.

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

}  // namespace win32
