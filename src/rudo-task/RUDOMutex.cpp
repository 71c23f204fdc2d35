/*
 * Keeps the Win32 critical section and condition variable on the heap, so the header needs only
 * forward declarations of the native types.
 */
#include "rudo-task/RUDOMutex.h"

#include "win32/JBWin32.h"

RUDOMutex::RUDOMutex() : mCriticalSection(new win32::CRITICAL_SECTION) {
    win32::InitializeCriticalSection(mCriticalSection);
}

RUDOMutex::~RUDOMutex() {
    win32::DeleteCriticalSection(mCriticalSection);
    delete mCriticalSection;
}

void RUDOMutex::Lock() { win32::EnterCriticalSection(mCriticalSection); }

void RUDOMutex::Unlock() { win32::LeaveCriticalSection(mCriticalSection); }

RUDOConditionVariable::RUDOConditionVariable() : mCondition(new win32::CONDITION_VARIABLE) {
    win32::InitializeConditionVariable(mCondition);
}

RUDOConditionVariable::~RUDOConditionVariable() {
    win32::DeleteConditionVariable(mCondition);
    delete mCondition;
}

// Sleeps on the critical section inherited from RUDOMutex. A Signal sent before the wait began is
// not remembered, hence the condition is tested under the lock first.
void RUDOConditionVariable::Wait() { win32::SleepConditionVariableCS(mCondition, mCriticalSection, win32::INFINITE); }

void RUDOConditionVariable::Signal() { win32::WakeConditionVariable(mCondition); }
