// Region boolean operations per second (and, or, xor, not), beside the
// Clipper library on the same polygon pairs, for star polygons of 16, 128
// and 1000 vertices. Both sides take the polygons as they are (Clipper on
// an integer grid of 1e-6 units with the positive fill, our regions through
// the tesselator); the bench prints the result areas so the work compares.
//
//   rudo-vector_RegionBooleanBench [pairs per size = 50] [rounds = 5]
//   (JB_BENCH_SMOKE set: 3 pairs, 1 round, a run check only)
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "rudo-vector/RUDORegion.h"
#include "testing/JBBenchTiming.h"

namespace {

using Vec = JBMetaVec2D<float>;

// Vertex k sits at angle 2 pi (k + j) / n with j below 0.8, so angles always rise, by at least a
// fifth of a step. The outline therefore runs counterclockwise and does not cross itself, which
// gives it the positive winding that Clipper's fill rule below keeps.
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

// Rounds to Clipper's integer grid: 0.5 becomes 500000. Lengths grow by 1e6, so areas grow by
// 1e12.
ClipperLib::Path ToPath(const std::vector<Vec>& v) {
    ClipperLib::Path p;
    for (const Vec& q : v)
        p.push_back({ClipperLib::cInt(std::llround(q.x * 1e6)), ClipperLib::cInt(std::llround(q.y * 1e6))});
    return p;
}

// Signed shoelace sum: a counterclockwise unit square gives 1, and a polygon wound the other way
// subtracts.
double Area(const RUDORegion& r) {
    double a = 0;
    for (uint64_t i = 0; i < r.GetSize(); ++i) {
        const JBPolygon2D& p = r.GetPolygon(i);
        for (uint64_t j = 0; j < p.mVertices.size; ++j) {
            const Vec& u = p.mVertices.data[j];
            // The modulo joins the last vertex back to the first.
            const Vec& w = p.mVertices.data[(j + 1) % p.mVertices.size];
            a += 0.5 * (double(u.x) * w.y - double(w.x) * u.y);
        }
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int pairs = argc > 1 ? std::atoi(argv[1]) : smoke ? 3 : 50;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    // `op` indexes this table and clipTypes alike and also picks the call in the loop below, so
    // the three must keep one order.
    const char* names[] = {"and", "not", "or", "xor"};
    const ClipperLib::ClipType clipTypes[] = {ClipperLib::ctIntersection, ClipperLib::ctDifference, ClipperLib::ctUnion,
                                              ClipperLib::ctXor};
    std::printf("%-9s %-4s %14s %16s %8s   %s\n", "vertices", "op", "regions ops/s", "Clipper ops/s", "ratio",
                "areas (regions, Clipper)");
    for (int n : {16, 128, 1000}) {
        std::mt19937 rng(n);
        // Slot i of all four vectors holds the same pair, converted here so that the timings leave
        // out the set-up.
        std::vector<RUDORegion> as(pairs), bs(pairs);
        std::vector<ClipperLib::Path> ca(pairs), cb(pairs);
        for (int i = 0; i < pairs; ++i) {
            const std::vector<Vec> a = Star(rng, n), b = Star(rng, n);
            // Polygon 0 has to exist before it is filled, and Bless comes once its vertices are
            // in.
            as[i].ReservePolygons(1);
            as[i].GetPolygon(0).SetVertices(a.data(), a.size());
            as[i].Bless();
            bs[i].ReservePolygons(1);
            bs[i].GetPolygon(0).SetVertices(b.data(), b.size());
            bs[i].Bless();
            ca[i] = ToPath(a);
            cb[i] = ToPath(b);
        }
        for (int op = 0; op < 4; ++op) {
            RUDORegion out;
            double ours = 0, theirs = 0, areaOurs = 0, areaTheirs = 0;
            auto t0 = jbbench::Clock::now();
            for (int r = 0; r < rounds; ++r)
                for (int i = 0; i < pairs; ++i) {
                    // "Not" is as[i] less bs[i], so the order of the operands matters, as it does
                    // for subject and clip below.
                    if (op == 1) out.BooleanNot(as[i], bs[i]);
                    else out.CombineAndTesselate(as[i], bs[i], op == 0 ? 4 : op == 2 ? 2 : 0);
                    // Areas are summed in the first round only, so the total covers each pair once
                    // whatever `rounds` is. Both sides do this inside their timed loops.
                    if (r == 0) areaOurs += Area(out);
                }
            // 5 rounds of 50 pairs in 0.1 s make 2500 operations per second.
            ours = double(rounds) * pairs / jbbench::Seconds(t0);
            t0 = jbbench::Clock::now();
            for (int r = 0; r < rounds; ++r)
                for (int i = 0; i < pairs; ++i) {
                    // A Clipper object gathers the paths added to it, so each pair needs a fresh
                    // one.
                    ClipperLib::Clipper c;
                    c.AddPath(ca[i], ClipperLib::ptSubject, true);
                    c.AddPath(cb[i], ClipperLib::ptClip, true);
                    ClipperLib::Paths res;
                    c.Execute(clipTypes[op], res, ClipperLib::pftPositive, ClipperLib::pftPositive);
                    // Clipper gives holes a negative area, so the plain sum is the net area; 1e-12
                    // undoes the grid's scale.
                    if (r == 0)
                        for (const auto& p : res) areaTheirs += ClipperLib::Area(p) * 1e-12;
                }
            theirs = double(rounds) * pairs / jbbench::Seconds(t0);
            // These are rates, not times, so a ratio above 1 means the regions are faster.
            std::printf("%-9d %-4s %14.0f %16.0f %8.2f   %.4f %.4f\n", n, names[op], ours, theirs, ours / theirs,
                        areaOurs, areaTheirs);
        }
    }
    return 0;
}
