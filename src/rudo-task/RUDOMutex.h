// RUDOMutex, RUDOScopedMutexLock, RUDOConditionVariable: the engine's locks.
//
// Every engine lock is recursive: the thread that holds a mutex may lock it
// again (and unlocks it as often). A condition variable carries its own
// mutex, which is the lock it is waited with:
//
//     cv.Lock ();
//     while (!ready) cv.Wait ();   // the lock is released while waiting
//     cv.Unlock ();
#pragma once

namespace win32 {
struct CRITICAL_SECTION;
struct CONDITION_VARIABLE;
}  // namespace win32

class RUDOMutex {
public:
    RUDOMutex();
    virtual ~RUDOMutex();
    RUDOMutex(const RUDOMutex&) = delete;
    RUDOMutex& operator=(const RUDOMutex&) = delete;

    void Lock();
    void Unlock();

protected:
    win32::CRITICAL_SECTION* mCriticalSection;
};

class RUDOScopedMutexLock {
public:
    explicit RUDOScopedMutexLock(RUDOMutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~RUDOScopedMutexLock() { mMutex.Unlock(); }
    RUDOScopedMutexLock(const RUDOScopedMutexLock&) = delete;
    RUDOScopedMutexLock& operator=(const RUDOScopedMutexLock&) = delete;

private:
    RUDOMutex& mMutex;
};

class RUDOConditionVariable : public RUDOMutex {
public:
    RUDOConditionVariable();
    ~RUDOConditionVariable() override;

    // Called with the lock held; releases one level of it while waiting, holds
    // it again on return. Wake-ups may be spurious: callers loop on their condition.
    void Wait();
    // Wakes one waiter.
    void Signal();

private:
    win32::CONDITION_VARIABLE* mCondition;
};
