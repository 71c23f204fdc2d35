// What the packed-archive benches share: the clock, best-of-runs timing and
// the text-like content their trees and entries are made of.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace kovbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Best (smallest) time of `runs` calls of f, in seconds. Where f says
// whether it worked, a failed call ends the timing with -1.
template <typename F>
double Best(int runs, F f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        if constexpr (std::is_same_v<decltype(f()), bool>) {
            if (!f()) return -1;
        } else {
            f();
        }
        best = std::min(best, Seconds(t0));
    }
    return best;
}

// n bytes of game-like words with some noise, different for each seed and
// the same on every run.
inline std::vector<uint8_t> MakeContent(size_t n, uint32_t seed = 0) {
    static const char* words[] = {"tile ", "sprite ", "deck ", "layer ", "prop ", "\n", "0123 ", "physics "};
    std::vector<uint8_t> out;
    out.reserve(n);
    uint32_t x = 2463534242u ^ (seed * 2654435761u);
    while (out.size() < n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if ((x & 7) == 0) out.push_back(uint8_t(x >> 8));
        else
            for (const char* w = words[(x >> 4) & 7]; *w && out.size() < n; ++w) out.push_back(uint8_t(*w));
    }
    return out;
}

}  // namespace kovbench
