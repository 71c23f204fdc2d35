// Tells a process that works, however slowly, from one that stands still.
// A compile's child on a busy machine may wait long for a processor, but
// it is then runnable, and each time it runs its processor time grows; a
// child stuck on a lock it inherited from a many-threaded parent sleeps
// and uses none. The watch looks at the process and its children (the
// compile server's compiles) through /proc and counts the time they have
// all stood still: asleep, with no processor time gained. Where /proc
// cannot be read, nothing is ever taken as standing still.
//
//     D3DCompileWatch watch(pid);
//     for (;;) { /* wait a second for the answer */ watch.Look(); if (watch.StillSeconds() > 300) ... }
#pragma once

#include <sys/types.h>

class D3DCompileWatch {
public:
    explicit D3DCompileWatch(pid_t pid);

    // Looks once at the process and its children; call it every second or so.
    void Look();

    // Seconds since the last look that found progress (or since the watch
    // began): a process or child running or runnable, or processor time
    // gained.
    double StillSeconds() const;

    // The processor time, in seconds, the process itself (not its children)
    // gained from the first look to the last.
    double OwnCpuGained() const { return mFirstOwnCpu < 0 ? 0 : mOwnCpu - mFirstOwnCpu; }

private:
    pid_t mPid;
    long long mLastTicks = -1;
    double mLastProgress;
    double mOwnCpu = 0;
    double mFirstOwnCpu = -1;
};

// The monotonic clock in seconds.
double D3DCompileNowSeconds();
