// Polygon-against-polygon clips per second, beside the Clipper library on
// the same inputs, for 8-, 32- and 128-vertex polygons.
//
//   jb-geometry_ClipBench [pairs per size = 200] [rounds = 20]
//   (JB_BENCH_SMOKE set: defaults 10 pairs, 1 round, a run check only)
#include "jb-geometry/LNPolygonClipper.h"
#include "testing/JBBenchTiming.h"

#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Vec = JBMetaVec2D<float>;

// Keeps only a byte total, so the timed loop pays for the clipper's stream calls but not for
// storing the output.
struct CountingSink : JBStream {
    uint64_t bytes = 0;
    uint32_t GetCaps() override { return JB_STREAM_CAN_WRITE; }
    uint64_t GetCursor() override { return bytes; }
    JBStreamResult WriteBytes(const void*, uint64_t n) override {
        bytes += n;
        // Code 0 with the full size reports a complete write, so the clipper sees a stream that
        // accepts everything.
        return {0, n};
    }
};

// Corner k keeps to its own slot of 1/n turn: the jitter stays below 0.8 of a slot, so the angles
// rise and the outline runs anticlockwise without crossing itself. For n = 8 neighbouring corners
// are at most 1.8/8 of a turn apart, 81 degrees.
std::vector<Vec> Star(std::mt19937& rng, int n) {
    std::uniform_real_distribution<float> jit(0, 0.8f), rad(0.4f, 1.0f), c(-0.5f, 0.5f);
    const float cx = c(rng), cy = c(rng);
    std::vector<Vec> v;
    for (int k = 0; k < n; ++k) {
        const float a = 6.2831853f * (k + jit(rng)) / n, r = rad(rng);
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
}

// Clipper works on integers, so coordinates are scaled by a million and rounded: 0.25 becomes
// 250000.
ClipperLib::Path ToPath(const std::vector<Vec>& v) {
    ClipperLib::Path p;
    for (const Vec& q : v)
        p.push_back(
            ClipperLib::IntPoint(ClipperLib::cInt(std::llround(q.x * 1e6)), ClipperLib::cInt(std::llround(q.y * 1e6))));
    return p;
}

using jbbench::Seconds;

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int pairs = argc > 1 ? std::atoi(argv[1]) : smoke ? 10 : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 20;
    std::printf("%-9s %14s %14s %8s\n", "vertices", "ours clips/s", "Clipper clips/s", "ratio");
    for (int n : {8, 32, 128}) {
        // Seeding by the vertex count gives each size its own inputs, whichever sizes run before
        // it.
        std::mt19937 rng(n);
        std::vector<JBPolygon2D> as(pairs), bs(pairs);
        std::vector<ClipperLib::Path> ca(pairs), cb(pairs);
        // Both forms of each pair are made before any clock starts, so conversion is in neither
        // timing.
        for (int i = 0; i < pairs; ++i) {
            const std::vector<Vec> a = Star(rng, n), b = Star(rng, n);
            as[i].SetVertices(a.data(), a.size());
            bs[i].SetVertices(b.data(), b.size());
            ca[i] = ToPath(a);
            cb[i] = ToPath(b);
        }

        CountingSink verts, counts;
        auto t0 = std::chrono::steady_clock::now();
        uint64_t polys = 0;
        for (int r = 0; r < rounds; ++r)
            for (int i = 0; i < pairs; ++i)
                polys += LNPolygonClipper::ClipToPolygon(as[i], bs[i], nullptr, verts, counts);
        const double ours = double(rounds) * pairs / Seconds(t0);

        t0 = std::chrono::steady_clock::now();
        uint64_t cpolys = 0;
        for (int r = 0; r < rounds; ++r)
            for (int i = 0; i < pairs; ++i) {
                // Added paths stay in a Clipper object, so each pair needs a fresh one; building
                // and loading it count in its time.
                ClipperLib::Clipper c;
                c.AddPath(ca[i], ClipperLib::ptSubject, true);
                c.AddPath(cb[i], ClipperLib::ptClip, true);
                ClipperLib::Paths out;
                c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
                cpolys += out.size();
            }
        const double theirs = double(rounds) * pairs / Seconds(t0);
        // A ratio above 1 means ours is faster. The polygon totals cover all rounds, so they grow
        // with the round count.
        std::printf("%-9d %14.0f %14.0f %8.2f   (polygons out: %llu vs %llu)\n", n, ours, theirs, ours / theirs,
                    (unsigned long long)polys, (unsigned long long)cpolys);
    }
    return 0;
}
