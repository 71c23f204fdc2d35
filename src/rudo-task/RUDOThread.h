// RUDOThread: a native thread running one main function.
//
//     void Main (void* parameter, RUDOThread* thread) {
//         while (thread->GetState () != RUDOThread::STATE_STOPPING) { ... }
//     }
//     thread.Start (&Main, parameter, 0);   // 0: the default stack size
//     thread.Stop ();  thread.Join ();
//
// Stop only asks: the main function looks at GetState and returns. The
// destructor does not join (a thread still running goes on, detached).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "rudo-task/RUDOMutex.h"

class RUDOThread {
public:
    enum : int32_t {
        STATE_NEW = 0,       // never started
        STATE_RUNNING = 1,   // started (stays so when the main function returns)
        STATE_STOPPING = 3,  // asked to stop
    };

    using MainFunc = void (*)(void* parameter, RUDOThread* thread);

    RUDOThread() = default;
    ~RUDOThread();
    RUDOThread(const RUDOThread&) = delete;
    RUDOThread& operator=(const RUDOThread&) = delete;

    // Starts the thread unless it is running; a stopped thread can start
    // again. False when the system refuses to create the thread: the state
    // is then back at what it was, so a later Start tries again.
    bool Start(MainFunc mainFunction, void* parameter, size_t stackSize);
    void Stop() { state.store(STATE_STOPPING, std::memory_order_release); }
    // Waits for the thread to end; returns at once when none was created.
    void Join();

    int32_t GetState() const { return state.load(std::memory_order_acquire); }
    MainFunc GetMainFunc() const { return mainFunction; }
    bool HasNativeThread() const { return nativeThread != nullptr; }

    // Tests only: make the next thread creations fail as if the system refused them.
    static void SetRefuseCreationForTesting(bool refuse);

private:
    struct NativeThread;
    static uint32_t Entry(void* self);
    void FreeNative();

    RUDOMutex mutex;
    std::atomic<int32_t> state{STATE_NEW};
    MainFunc mainFunction = nullptr;
    void* parameter = nullptr;
    NativeThread* nativeThread = nullptr;
};
