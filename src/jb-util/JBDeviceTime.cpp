/*
 * Turns performance counter readings into seconds, dividing each by a frequency that is queried
 * once and kept.
 */
#include "jb-util/JBDeviceTime.h"

#include "win32/JBWin32.h"

namespace {

// Read once per process; the static's initialisation is thread-safe.
double CounterFrequency() {
    static const double frequency = [] {
        win32::LARGE_INTEGER f;
        if (!win32::QueryPerformanceFrequency(&f)) return 0.0;
        return static_cast<double>(f.QuadPart);
    }();
    return frequency;
}

}  // namespace

double JBDeviceTime::GetTimeInSeconds() {
    const double frequency = CounterFrequency();
    // A failed frequency query is kept as 0.0, so later calls also stop here instead of dividing
    // by zero.
    if (!(frequency > 0.0)) return 0.0;
    win32::LARGE_INTEGER counter;
    if (!win32::QueryPerformanceCounter(&counter)) return 0.0;
    return static_cast<double>(counter.QuadPart) / frequency;
}
