/*
 * Runs one function on a native Win32 thread. Start stores the function and its parameter in the
 * object and passes the object itself to Entry, so it must stay alive while the thread uses it.
 * Join keeps the native record, which goes at the next start or in the destructor.
 */
#include "rudo-task/RUDOThread.h"

#include <atomic>

#include "win32/JBWin32.h"

struct RUDOThread::NativeThread {
    win32::HANDLE handle;
    win32::DWORD id;
};

namespace {
std::atomic<bool> gRefuseCreation{false};
}

void RUDOThread::SetRefuseCreationForTesting(bool refuse) { gRefuseCreation.store(refuse); }

RUDOThread::~RUDOThread() { FreeNative(); }

void RUDOThread::FreeNative() {
    if (!nativeThread) return;
    if (nativeThread->handle) win32::CloseHandle(nativeThread->handle);
    delete nativeThread;
    nativeThread = nullptr;
}

uint32_t RUDOThread::Entry(void* self) {
    RUDOThread* thread = static_cast<RUDOThread*>(self);
    thread->mainFunction(thread->parameter, thread);
    return 0;
}

bool RUDOThread::Start(MainFunc function, void* param, size_t stackSize) {
    const int32_t previous = state.load(std::memory_order_acquire);
    // A main function that has returned leaves the state at running, so Stop must come before a
    // restart.
    if (previous == STATE_RUNNING) return true;
    // Stored before the thread exists: a store after creation could overwrite an early Stop.
    state.store(STATE_RUNNING, std::memory_order_release);
    mainFunction = function;
    parameter = param;
    // A thread that ran before is over or detached: its record goes.
    FreeNative();
    nativeThread = new NativeThread{nullptr, 0};
    if (!gRefuseCreation.load())
        nativeThread->handle = win32::CreateThread(nullptr, stackSize, &Entry, this, 0, &nativeThread->id);
    if (!nativeThread->handle) {
        FreeNative();
        state.store(previous, std::memory_order_release);
        return false;
    }
    return true;
}

void RUDOThread::Join() {
    if (nativeThread && nativeThread->handle) win32::WaitForSingleObject(nativeThread->handle, win32::INFINITE);
}
