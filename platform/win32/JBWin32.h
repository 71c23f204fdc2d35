// POSIX stand-in for the Win32 services the engine calls.
//
// The engine was written against Win32; this layer keeps the Win32 shape
// (names, argument order, return values) so engine code reads like the
// original, but every call is mapped onto POSIX / the C++ runtime. Everything
// lives in namespace win32 so nothing collides with other libraries:
//
//     #include "win32/JBWin32.h"
//     win32::CRITICAL_SECTION cs;
//     win32::InitializeCriticalSection(&cs);
//     win32::EnterCriticalSection(&cs); ... win32::LeaveCriticalSection(&cs);
//     win32::DeleteCriticalSection(&cs);
//
// What is here, and the POSIX mapping:
//   - critical sections: recursive (the owner may enter again; each Enter
//     needs one Leave). std::recursive_mutex.
//   - condition variables: SleepConditionVariableCS releases exactly ONE lock
//     level of the critical section while it waits (the Win32 rule), then
//     re-enters it. std::condition_variable_any over the critical section.
//   - threads: CreateThread with a stack size (0 = system default), wait with
//     WaitForSingleObject (INFINITE or milliseconds), exit code, CloseHandle.
//     pthreads. Closing the handle of a running thread detaches it (Win32:
//     the thread goes on running); waiting on it joins it.
//   - semaphores and events: CreateSemaphoreA / ReleaseSemaphore,
//     CreateEventA / SetEvent / ResetEvent, waited with WaitForSingleObject.
//   - thread-local slots: TlsAlloc / TlsFree / TlsGetValue / TlsSetValue.
//     pthread keys.
//   - the performance counter: QueryPerformanceCounter / Frequency.
//     clock_gettime(CLOCK_MONOTONIC) in nanoseconds, frequency 1e9.
//   - the debugger output: OutputDebugStringA. A no-op unless a sink is
//     installed with SetDebugOutputSink (tests hook it to capture output).
//   - Sleep, SwitchToThread, GetCurrentThreadId, GetLastError/SetLastError.
//
// Not supported: security attributes (ignored), CREATE_SUSPENDED (ignored,
// the thread starts at once), named objects (names ignored).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace win32 {

using DWORD = uint32_t;
using BOOL = int;
using LONG = int32_t;
using SIZE_T = size_t;
using LPVOID = void*;

// Some C headers define TRUE/FALSE as macros; then theirs are used.
#ifndef TRUE
constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
constexpr BOOL FALSE = 0;
#endif

// An opaque kernel object: a thread, a semaphore or an event.
struct KernelObject;
using HANDLE = KernelObject*;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFFu;
constexpr DWORD CREATE_SUSPENDED = 0x4;  // accepted and ignored

// Error codes GetLastError reports.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
constexpr DWORD ERROR_TIMEOUT = 1460;

struct LARGE_INTEGER {
    int64_t QuadPart;
};

// ---------------------------------------------------------------------------
// Critical sections (recursive locks).
//
// The struct is plain storage: InitializeCriticalSection constructs the lock
// in it and DeleteCriticalSection destroys it, so a CRITICAL_SECTION may be a
// member, a local, or a heap block (new or malloc) as in Win32.
struct CRITICAL_SECTION {
    alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
};

void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

// ---------------------------------------------------------------------------
// Condition variables.
//
// SleepConditionVariableCS (cv, cs, milliseconds): the caller holds cs. One
// level of cs is left while waiting and entered again before the call
// returns (if cs was entered twice, it stays held while waiting, exactly as
// in Win32). Returns TRUE when woken (spurious wake-ups are possible, as in
// Win32: callers loop on their predicate) and FALSE on time-out, with
// GetLastError () giving ERROR_TIMEOUT. INFINITE waits without time-out.
struct CONDITION_VARIABLE {
    alignas(std::condition_variable_any) unsigned char storage[sizeof(std::condition_variable_any)];
};

void InitializeConditionVariable(CONDITION_VARIABLE* cv);
// Not in Win32 (whose condition variables need no clean-up), but required
// here: destroys what InitializeConditionVariable built.
void DeleteConditionVariable(CONDITION_VARIABLE* cv);
BOOL SleepConditionVariableCS(CONDITION_VARIABLE* cv, CRITICAL_SECTION* cs, DWORD milliseconds);
void WakeConditionVariable(CONDITION_VARIABLE* cv);
void WakeAllConditionVariable(CONDITION_VARIABLE* cv);

// ---------------------------------------------------------------------------
// Threads.
//
// CreateThread (security (ignored), stack size in bytes (0: the system
// default; smaller than the system minimum: the minimum), start routine,
// parameter, flags (ignored), &thread id (may be null)) -> handle, or null
// when the system refuses (GetLastError gives the reason).
// The thread runs start(parameter); its return value is the exit code.
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

HANDLE CreateThread(void* securityAttributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, DWORD* threadId);
// FALSE while the thread runs (code STILL_ACTIVE), TRUE with the exit code after.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// A small non-zero id per thread, unique for the process's lifetime (not the
// kernel's tid). Threads not made by CreateThread get one on first ask.
DWORD GetCurrentThreadId();
// Names the thread for debuggers (pthread_setname_np; cut to 15 characters).
// Stand-in for SetThreadDescription, which takes a wide string.
BOOL SetThreadDescriptionA(HANDLE thread, const char* name);
void Sleep(DWORD milliseconds);
BOOL SwitchToThread();

// ---------------------------------------------------------------------------
// Semaphores and events.
HANDLE CreateSemaphoreA(void* securityAttributes, LONG initialCount, LONG maximumCount, const char* name);
// Adds count; FALSE (ERROR_TOO_MANY_POSTS) when that would exceed the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);
HANDLE CreateEventA(void* securityAttributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// ---------------------------------------------------------------------------
// Waiting and closing (every kind of handle).
//
// A thread is signalled once it has returned (waiting on it joins it); a
// semaphore when its count is above 0 (a successful wait takes one); an
// event while it is set (a successful wait on an auto-reset event resets it).
// Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (null handle).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Closes the handle. A running thread keeps running (detached).
BOOL CloseHandle(HANDLE handle);

// ---------------------------------------------------------------------------
// Thread-local slots. Each slot reads null in every thread until set.
DWORD TlsAlloc();  // TLS_OUT_OF_INDEXES on failure
BOOL TlsFree(DWORD index);
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);

// ---------------------------------------------------------------------------
// The performance counter: monotonic nanoseconds, frequency 1 000 000 000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// ---------------------------------------------------------------------------
// The debugger output. OutputDebugStringA passes the text to the installed
// sink, or does nothing when none is installed (the default).
void OutputDebugStringA(const char* text);

// A sink receives each text given to OutputDebugStringA, on the calling
// thread. Not part of Win32. Returns the sink it replaces; null uninstalls.
using DebugOutputSink = void (*)(const char* text);
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// ---------------------------------------------------------------------------
// Last error, per thread.
DWORD GetLastError();
void SetLastError(DWORD error);

}  // namespace win32
