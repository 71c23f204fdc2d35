#include "d3d10/D3DCompileWatch.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What /proc/PID/stat says of one process.
struct ProcessLook {
    bool read = false;
    bool moving = false;     // running, runnable, or stopped by a debugger or a person
    long long ticks = 0;     // processor time of it and its waited-for children
    long long ownTicks = 0;  // of it alone
};

ProcessLook LookAt(pid_t pid) {
    ProcessLook look;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return look;
    char line[1024];
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // The command name, in brackets, may hold spaces: the fields start after its last ')'.
    const char* end = got ? std::strrchr(line, ')') : nullptr;
    if (!end) return look;
    char state = 0;
    long long utime = 0, stime = 0, cutime = 0, cstime = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime cstime
    if (std::sscanf(end + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld %lld %lld", &state, &utime, &stime,
                    &cutime, &cstime) != 5)
        return look;
    look.read = true;
    look.moving = state == 'R' || state == 'T' || state == 't';
    look.ownTicks = utime + stime;
    look.ticks = utime + stime + cutime + cstime;
    return look;
}

}  // namespace

double D3DCompileNowSeconds() {
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

D3DCompileWatch::D3DCompileWatch(pid_t pid) : mPid(pid), mLastProgress(D3DCompileNowSeconds()) {}

void D3DCompileWatch::Look() {
    const ProcessLook own = LookAt(mPid);
    const double now = D3DCompileNowSeconds();
    if (!own.read) {
        mLastProgress = now;
        return;
    }
    static const double kTick = static_cast<double>(sysconf(_SC_CLK_TCK));
    mOwnCpu = static_cast<double>(own.ownTicks) / kTick;
    if (mFirstOwnCpu < 0) mFirstOwnCpu = mOwnCpu;
    bool moving = own.moving;
    long long ticks = own.ticks;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", static_cast<int>(mPid), static_cast<int>(mPid));
    if (FILE* f = std::fopen(path, "r")) {
        int child = 0;
        while (std::fscanf(f, "%d", &child) == 1) {
            const ProcessLook look = LookAt(child);
            moving = moving || look.moving;
            ticks += look.ticks;
        }
        std::fclose(f);
    }
    if (moving || ticks != mLastTicks) mLastProgress = now;
    mLastTicks = ticks;
}

double D3DCompileWatch::StillSeconds() const { return D3DCompileNowSeconds() - mLastProgress; }
