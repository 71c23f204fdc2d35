// Timing helpers shared by the benches: the clock, the best of several
// runs, and the best of two measurements taken in turn.
#pragma once

#include <chrono>
#include <type_traits>

namespace jbbench {

using Clock = std::chrono::steady_clock;

// Seconds since t0, and seconds from a to b.
inline double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The best (smallest) time of `runs` calls of f, in seconds. Where f says
// whether it worked, a failed call ends the timing with -1.
template <class F>
double BestSeconds(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point t0 = Clock::now();
        if constexpr (std::is_same_v<decltype(f()), bool>) {
            if (!f()) return -1;
        } else {
            f();
        }
        double s = Seconds(t0);
        if (s < best) best = s;
    }
    return best;
}

// Runs a and b alternately, `runs` times each, and keeps each one's best: a
// busy machine then slows both alike instead of skewing their ratio.
template <class A, class B>
void BestPair(int runs, A&& a, B&& b, double* bestA, double* bestB) {
    *bestA = *bestB = 1e30;
    for (int i = 0; i < runs; ++i) {
        double ta = BestSeconds(1, a);
        double tb = BestSeconds(1, b);
        if (ta < *bestA) *bestA = ta;
        if (tb < *bestB) *bestB = tb;
    }
}

}  // namespace jbbench
