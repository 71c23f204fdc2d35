// Stand-in for the core library's recursive lock and device clock until
// they are built: the lock over the platform layer's critical section, the
// clock over the steady clock. The core-library work replaces this file.
#pragma once

#include <chrono>

#include "win32/JBWin32.h"

class RUDOMutex {
public:
    RUDOMutex() { win32::InitializeCriticalSection(&mSection); }
    virtual ~RUDOMutex() { win32::DeleteCriticalSection(&mSection); }
    RUDOMutex(const RUDOMutex&) = delete;
    RUDOMutex& operator=(const RUDOMutex&) = delete;

    void Lock() { win32::EnterCriticalSection(&mSection); }
    void Unlock() { win32::LeaveCriticalSection(&mSection); }

private:
    win32::CRITICAL_SECTION mSection;
};

class RUDOScopedLock {
public:
    explicit RUDOScopedLock(RUDOMutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~RUDOScopedLock() { mMutex.Unlock(); }
    RUDOScopedLock(const RUDOScopedLock&) = delete;
    RUDOScopedLock& operator=(const RUDOScopedLock&) = delete;

private:
    RUDOMutex& mMutex;
};

namespace JBDeviceTime {
inline double GetTimeInSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace JBDeviceTime
