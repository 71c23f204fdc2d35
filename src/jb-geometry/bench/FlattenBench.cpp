// Bezier flattening: output segments per second and curves per second.
//
//   jb-geometry_FlattenBench [curves = 20000] [tolerance = 0.1] [angle degrees = 15]
#include "jb-geometry/JBCurve2D.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct CountingWriter : JBAbstractVertexWriter2D {
    uint64_t points = 0;
    volatile float sink = 0;
    void WriteVertex(const JBMetaVec2D<float>& v) override {
        ++points;
        sink = v.x;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    const float tol = argc > 2 ? float(std::atof(argv[2])) : 0.1f;
    const float angle = argc > 3 ? float(std::atof(argv[3])) : 15.0f;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-100, 100);
    std::vector<JBCubicBezier2D> curves(n);
    for (auto& c : curves) c.Init({u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)});
    CountingWriter w;
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& c : curves) c.Flatten(w, tol, angle);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const uint64_t segments = w.points - uint64_t(n);
    std::printf("curves %d, tolerance %g, angle %g: %llu segments, %.0f segments/s, %.0f curves/s\n", n, tol,
                angle, (unsigned long long)segments, segments / s, n / s);
    return 0;
}
