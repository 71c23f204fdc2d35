// Nanoseconds per JBInterpolate::Curve call for every mode.
// Usage: jb-math_ease_curves [calls per mode, default 2000000]
// (JB_BENCH_SMOKE set: defaults 10000 calls, a run check only)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "jb-math/JBInterpolate.h"

int main(int argc, char** argv) {
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    long n = argc > 1 ? atol(argv[1]) : smoke ? 10000 : 2000000;
    if (n <= 0) n = 1;
    volatile float sink = 0;
    for (uint32_t mode = 0; mode < JBInterpolate::TOTAL_MODES; ++mode) {
        auto t0 = std::chrono::steady_clock::now();
        float acc = 0;
        for (long i = 0; i < n; ++i) acc += JBInterpolate::Curve(mode, (float)(i & 1023) * (1.0f / 1023.0f));
        auto t1 = std::chrono::steady_clock::now();
        sink = sink + acc;
        double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / (double)n;
        printf("mode %2u  %6.2f ns/call\n", mode, ns);
    }
    return sink == 12345.0f ? 1 : 0;
}
