// Simplex noise samples per second in 2, 3 and 4 dimensions, beside a
// reference that costs the same for every point: value noise on the same
// permutation table (one hash and a smooth blend of the 2^d cell corners),
// so the figures show what the gradient kernel sum costs on top of that.
//
//   rudo-datautil_noise [samples=2000000]
//   (JB_BENCH_SMOKE set: defaults 20000 samples)
#include <cmath>

#include "BenchRuntime.h"
#include "rudo-datautil/JBSimplexNoise.h"
#include "testing/JBBenchTiming.h"

namespace {

// Multilinear value noise with a smoothstep, over the same table.
double ValueNoise(const JBSimplexNoise& n, const double* p, int dims) {
    int cell[4];
    double t[4];
    for (int i = 0; i < dims; ++i) {
        cell[i] = static_cast<int>(std::floor(p[i]));
        const double f = p[i] - cell[i];
        t[i] = f * f * (3 - 2 * f);
    }
    double sum = 0;
    for (int corner = 0; corner < (1 << dims); ++corner) {
        int h = 0;
        double w = 1;
        for (int i = 0; i < dims; ++i) {
            const int bit = corner >> i & 1;
            h = n.perm[(h + cell[i] + bit) & 255];
            w *= bit ? t[i] : 1 - t[i];
        }
        sum += w * (h / 127.5 - 1);
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = dubench::Smoke();
    const long samples = argc > 1 ? std::atol(argv[1]) : smoke ? 20000 : 2000000;
    JBSimplexNoise* n = nullptr;
    if (JBSimplexNoise::Create(0, &n) != 0) return 1;
    volatile double sink = 0;
    for (int dims = 2; dims <= 4; ++dims) {
        double te, tr;
        jbbench::BestPair(
            3,
            [&] {
                double s = 0;
                for (long i = 0; i < samples; ++i) {
                    const double x = i * 0.013, y = i * 0.007 - 3, z = i * 0.011 + 1, w = i * 0.005;
                    s += dims == 2 ? n->Noise2(x, y) : dims == 3 ? n->Noise3(x, y, z) : n->Noise4(x, y, z, w);
                }
                sink = sink + s;
            },
            [&] {
                double s = 0;
                for (long i = 0; i < samples; ++i) {
                    const double p[4] = {i * 0.013, i * 0.007 - 3, i * 0.011 + 1, i * 0.005};
                    s += ValueNoise(*n, p, dims);
                }
                sink = sink + s;
            },
            &te, &tr);
        std::printf("noise%d  simplex %8.2f M samples/s   value noise %8.2f M samples/s   ratio %.2f\n", dims,
                    samples / te / 1e6, samples / tr / 1e6, tr / te);
    }
    JBSimplexNoise::Destroy(n);
    return 0;
}
