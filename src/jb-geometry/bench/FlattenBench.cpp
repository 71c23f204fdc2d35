// Bezier flattening: output segments per second and curves per second.
//
//   jb-geometry_FlattenBench [curves = 20000] [tolerance = 0.1] [angle degrees = 15]
//   (JB_BENCH_SMOKE set: defaults 200 curves, a run check only)
#include "jb-geometry/JBCurve2D.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Keeps the vertices in the order written, which Deviation needs to pair neighbours into segments.
struct Collect : JBAbstractVertexWriter2D {
    std::vector<JBMetaVec2D<float>> pts;
    void WriteVertex(const JBMetaVec2D<float>& v) override { pts.push_back(v); }
};

// Largest distance from the curve (sampled at 512 parameters) to the polyline.
double Deviation(const JBCubicBezier2D& c, const std::vector<JBMetaVec2D<float>>& poly) {
    double worst = 0;
    // The end is inclusive, so both ends of the curve are sampled: 513 points in all.
    for (int i = 0; i <= 512; ++i) {
        const JBMetaVec2D<float> p = c.Evaluate(i / 512.0f);
        // With fewer than two vertices the inner loop does not run and this huge value stands, so
        // missing output shows as a huge deviation.
        double best = 1e300;
        for (size_t k = 0; k + 1 < poly.size(); ++k) {
            const double ex = poly[k + 1].x - poly[k].x, ey = poly[k + 1].y - poly[k].y;
            const double l2 = ex * ex + ey * ey;
            // The position of the sample's projection along the segment, 0 at its start and 1 at
            // its end. A zero-length segment takes 0, which avoids dividing by zero.
            double t = l2 > 0 ? ((p.x - poly[k].x) * ex + (p.y - poly[k].y) * ey) / l2 : 0;
            // Beyond an end the nearest point is that end: for (0,0) to (2,0) and the sample
            // (3,1), t = 1.5 becomes 1 and the distance is 1.41.
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            best = std::min(best, std::hypot(poly[k].x + t * ex - p.x, poly[k].y + t * ey - p.y));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

struct CountingWriter : JBAbstractVertexWriter2D {
    uint64_t points = 0;
    // A volatile store must be carried out, so the compiler cannot drop the work behind each
    // vertex's x.
    volatile float sink = 0;
    void WriteVertex(const JBMetaVec2D<float>& v) override {
        ++points;
        sink = v.x;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int n = argc > 1 ? std::atoi(argv[1]) : smoke ? 200 : 20000;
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
    // Each curve is taken to write one point more than its segments: 6 points make 5 segments.
    const uint64_t segments = w.points - uint64_t(n);
    std::printf("curves %d, tolerance %g, angle %g: %llu segments, %.0f segments/s, %.0f curves/s\n", n, tol, angle,
                (unsigned long long)segments, segments / s, n / s);
    double worst = 0;
    // Deviation tests every sample against every segment, so it runs on 200 curves at most, after
    // the clock has stopped.
    for (int i = 0; i < n && i < 200; ++i) {
        Collect col;
        curves[i].Flatten(col, tol, angle);
        worst = std::max(worst, Deviation(curves[i], col.pts));
    }
    std::printf("largest deviation over the first %d curves: %.4g (%.3g of the tolerance)\n", n < 200 ? n : 200, worst,
                worst / tol);
    return 0;
}
