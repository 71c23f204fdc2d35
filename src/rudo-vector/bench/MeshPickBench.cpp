// Picking cost against triangle count: a mesh's point query (2D) and ray
// cast over 1k, 10k and 100k random triangles, beside a brute-force loop
// over the same triangles held as plain float arrays (edge signs for the
// point, the Moller-Trumbore form for the ray). Both walk every triangle,
// as the mesh's queries do; the difference is the mesh's reads through its
// vertex format and index buffer. Hit counts are printed so the work
// compares.
//
//   rudo-vector_MeshPickBench [queries = 200] [rounds = 5]
//   (JB_BENCH_SMOKE set: 300 triangles, 5 queries, 1 round, a run check only)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/RUDOMesh.h"
#include "testing/JBBenchTiming.h"

namespace {

using V3 = JBMetaVec3D<float>;

// The bare yardstick for the mesh. Triangle i takes floats 9i to 9i + 8, three corners of x, y, z
// each, so `xyz` must hold a multiple of 9 floats: both loops read whole triangles without
// checking.
struct Brute {
    std::vector<float> xyz;  // 9 floats per triangle
    // Counts the triangles over (px, py), ignoring z. Each d is the cross product of an edge and
    // the way from its start to the point, so its sign tells the side. Corners (0, 0), (4, 0), (0,
    // 4) and the point (1, 1) give 4, 8 and 4: inside.
    int Point(float px, float py) const {
        int hits = 0;
        for (size_t i = 0; i < xyz.size(); i += 9) {
            const float* t = &xyz[i];
            const float d1 = (t[3] - t[0]) * (py - t[1]) - (t[4] - t[1]) * (px - t[0]);
            const float d2 = (t[6] - t[3]) * (py - t[4]) - (t[7] - t[4]) * (px - t[3]);
            const float d3 = (t[0] - t[6]) * (py - t[7]) - (t[1] - t[7]) * (px - t[6]);
            // Either sign will do as long as the three agree, because the random triangles wind
            // both ways. A zero, for a point on an edge, fits both cases.
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) ++hits;
        }
        return hits;
    }
    // Keeps the smallest t over all triangles and leaves `best` alone when none is hit. The sign
    // of t is not tested: main's rays start at z = 5 and its triangles lie between z = -2 and 2,
    // so hits there have t from 3 to 7.
    bool Ray(const V3& o, const V3& d, float& best) const {
        bool found = false;
        for (size_t i = 0; i < xyz.size(); i += 9) {
            const V3 a{xyz[i], xyz[i + 1], xyz[i + 2]}, b{xyz[i + 3], xyz[i + 4], xyz[i + 5]},
                c{xyz[i + 6], xyz[i + 7], xyz[i + 8]};
            const V3 e1 = b - a, e2 = c - a;
            V3 h;
            h.Cross(d, e2);
            const float det = e1.Dot(h);
            // The ray is parallel to the triangle's plane, or the triangle has no area; going on
            // would divide by zero.
            if (det == 0.0f) continue;
            const V3 s = o - a;
            const float u = s.Dot(h) / det;
            V3 q;
            q.Cross(s, e1);
            const float v = d.Dot(q) / det;
            // u and v are the weights of corners b and c, and 1 - u - v that of a; the hit is
            // inside when none of them is negative.
            if (u < 0 || v < 0 || u + v > 1) continue;
            const float t = e2.Dot(q) / det;
            // `found` is tested first, so the caller's `best` may come in unset.
            if (!found || t < best) best = t, found = true;
        }
        return found;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int queries = argc > 1 ? std::atoi(argv[1]) : smoke ? 5 : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    JBContext* context = JBContextMgr::Create();
    RUDOGfxMgr::Affirm();
    std::printf("%-10s %-6s %14s %14s %8s %10s\n", "triangles", "query", "mesh us/query", "brute us/query", "ratio",
                "hits");
    const std::vector<uint32_t> sizes = smoke ? std::vector<uint32_t>{300} : std::vector<uint32_t>{1000, 10000, 100000};
    for (uint32_t n : sizes) {
        // Seeding with the size gives each size the same triangles and query points on every run.
        std::mt19937 rng(n);
        std::uniform_real_distribution<float> u(0, 100), s(-1.5f, 1.5f), z(-1, 1);
        Brute brute;
        std::vector<float> xyz;
        std::vector<uint32_t> idx;
        for (uint32_t i = 0; i < n; ++i) {
            const float x = u(rng), y = u(rng), zz = z(rng);
            const float tri[9] = {x, y, zz, x + s(rng), y + s(rng), zz + z(rng), x + s(rng), y + s(rng), zz};
            brute.xyz.insert(brute.xyz.end(), tri, tri + 9);
            xyz.insert(xyz.end(), tri, tri + 9);
            // Corners are not shared: triangle 2 uses vertices 6, 7 and 8.
            for (uint32_t k = 0; k < 3; ++k) idx.push_back(3 * i + k);
        }
        JBStrongPtr<RUDOVertexFormat> format(new RUDOVertexFormat());
        format->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
        JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
        vb->Reserve(xyz.size() * 4);
        vb->WriteBytes(xyz.data(), xyz.size() * 4);
        JBStrongPtr<RUDOIndexBuffer> ib(new RUDOIndexBuffer());
        // 100,000 triangles need 300,000 vertices, more than a 2-byte index can number.
        ib->SetIndexSize(4);
        ib->Reserve(idx.size() * 4);
        ib->WriteBytes(idx.data(), idx.size() * 4);
        JBStrongPtr<RUDOMesh> mesh(new RUDOMesh());
        mesh->SetVertexBuffer(0, vb, format);
        mesh->SetIndexBuffer(ib);
        // Counts indices, not triangles: 3000 for 1000 triangles.
        mesh->mTotalElements = uint32_t(idx.size());
        JBBox box;
        // Holds every corner (x and y from -1.5 to 101.5, z from -2 to 2) and every query point,
        // so the mesh's bounds test turns away no query that the brute force would count.
        box.mMin = {-10, -10, -10};
        box.mMax = {110, 110, 10};
        mesh->SetBounds(box);

        std::vector<V3> points;
        for (int q = 0; q < queries; ++q) points.push_back({u(rng), u(rng), 0});
        long meshHits = 0, bruteHits = 0;
        double tMesh, tBrute;
        jbbench::BestPair(
            rounds,
            [&] {
                // Reset on each call, so the printed count is that of one pass, however often the
                // timer repeats it.
                meshHits = 0;
                std::vector<uint32_t> hits;
                for (const V3& p : points) {
                    hits.clear();
                    // The `false` asks for the 2D pick, to match Brute::Point. One point can hit
                    // several triangles, so the total may exceed the number of queries.
                    mesh->GetPrimsForPoint(p, false, 0, UINT32_MAX, hits);
                    meshHits += long(hits.size());
                }
            },
            [&] {
                bruteHits = 0;
                for (const V3& p : points) bruteHits += brute.Point(p.x, p.y);
            },
            &tMesh, &tBrute);
        // The times are seconds for a whole pass: 0.002 s over 200 queries prints as 10 us.
        std::printf("%-10u %-6s %14.2f %14.2f %8.2f %5ld/%ld\n", n, "point", tMesh / queries * 1e6,
                    tBrute / queries * 1e6, tMesh / tBrute, meshHits, bruteHits);

        long meshRays = 0, bruteRays = 0;
        jbbench::BestPair(
            rounds,
            [&] {
                meshRays = 0;
                for (const V3& p : points) {
                    float t;
                    V3 hit;
                    // Adds at most one per ray, whether or not more triangles lie behind the
                    // nearest, so this total never exceeds the number of queries.
                    meshRays += mesh->IntersectRay({p.x, p.y, 5}, {0.01f, 0.02f, -1}, t, hit);
                }
            },
            [&] {
                bruteRays = 0;
                for (const V3& p : points) {
                    float t;
                    bruteRays += brute.Ray({p.x, p.y, 5}, {0.01f, 0.02f, -1}, t);
                }
            },
            &tMesh, &tBrute);
        std::printf("%-10u %-6s %14.2f %14.2f %8.2f %5ld/%ld\n", n, "ray", tMesh / queries * 1e6,
                    tBrute / queries * 1e6, tMesh / tBrute, meshRays, bruteRays);
    }
    std::printf("ratio = mesh / brute force (time per query)\n");
    // The buffers and meshes were released at the end of each loop pass, before their context
    // goes.
    JBContextMgr::Delete(context);
    return 0;
}
