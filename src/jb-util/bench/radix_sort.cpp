// The radix sort of 32-bit keys beside std::stable_sort and std::sort on the
// same random records, and on already sorted input.
//
//   jb-util_radix_sort [repetitions]     (default 20)
//   (JB_BENCH_SMOKE set: default 1 repetition, a run check only)
//
// Prints ns per record and the ratio radix/stable_sort (time).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "jb-util/JBRadixSort.h"
#include "testing/JBBenchTiming.h"

namespace {

template <class F>
double BestNs(int reps, size_t n, F fn) {
    return jbbench::BestSeconds(reps, fn) * 1e9 / double(n);
}

bool ByKey(const JBRadixRecord32& a, const JBRadixRecord32& b) { return a.key < b.key; }

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int reps = argc > 1 ? std::atoi(argv[1]) : smoke ? 1 : 20;
    std::mt19937 rng(3);
    for (uint32_t n : {1000u, 16000u, 65535u}) {
        for (bool sorted : {false, true}) {
            std::vector<JBRadixRecord32> input(n), work(n), scratch(n);
            for (uint32_t i = 0; i < n; ++i) input[i] = {static_cast<uint32_t>(rng()), i};
            if (sorted) std::stable_sort(input.begin(), input.end(), ByKey);
            volatile uint32_t sink = 0;
            const double radix = BestNs(reps, n, [&] {
                work = input;
                sink = JBRadixSort32(work.data(), scratch.data(), n)->key;
            });
            const double stable = BestNs(reps, n, [&] {
                work = input;
                std::stable_sort(work.begin(), work.end(), ByKey);
                sink = work[0].key;
            });
            const double plain = BestNs(reps, n, [&] {
                work = input;
                std::sort(work.begin(), work.end(), ByKey);
                sink = work[0].key;
            });
            (void)sink;
            std::printf("%6u records %-8s radix %7.2f ns/rec   std::stable_sort %7.2f   std::sort %7.2f   ratio %.3f\n",
                        n, sorted ? "sorted" : "random", radix, stable, plain, radix / stable);
        }
    }
    return 0;
}
