// The mesh's primitives read back on the CPU: counts and element order per
// primitive type, picking and ray casts against an independent numpy
// computation on random meshes (tests/mesh_pick_oracle.py), outlines,
// coordinate export, the trees built from a mesh, and bad input (indices
// past the vertices, past the index buffer, empty and degenerate meshes).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "jb-stream/JBMemStream.h"
#include "rudo-vector/RUDOMeshPrim.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/tests/MeshTestSupport.h"
#include "rudo-vector/tests/VectorTestSupport.h"
#include "testing/JBTestSupport.h"

namespace {

using meshtest::MakeMesh;
using meshtest::MeshTest;
using V3 = JBMetaVec3D<float>;

// Vertex i at (i, 0, 0), so a primitive's x coordinates are its elements.
std::vector<float> Numbered(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.insert(v.end(), {float(i), 0, 0});
    return v;
}

std::vector<std::vector<int>> ElementsOf(RUDOMesh& mesh) {
    RUDOMeshPrimAccessor a;
    EXPECT_TRUE(a.Init(mesh, 0));
    std::vector<std::vector<int>> out;
    for (uint32_t i = 0; i < a.GetTotalPrims(); ++i) {
        RUDOMeshPrim p;
        EXPECT_TRUE(a.GetPrim(i, p));
        std::vector<int> e;
        for (uint32_t k = 0; k < p.mTotalVertices; ++k) e.push_back(int(p.mVertices[k].x));
        out.push_back(e);
    }
    return out;
}

// The triangles of a mesh as the element rules of each primitive type say.
std::vector<std::array<uint32_t, 3>> TriangleElements(uint32_t type, uint32_t t) {
    std::vector<std::array<uint32_t, 3>> out;
    if (type == JGL_PRIM_TRIANGLES)
        for (uint32_t i = 0; i + 3 <= t; i += 3) out.push_back({i, i + 1, i + 2});
    if (type == JGL_PRIM_TRIANGLE_FAN)
        for (uint32_t i = 0; i + 2 < t; ++i) out.push_back({0, i + 1, i + 2});
    if (type == JGL_PRIM_TRIANGLE_STRIP)
        for (uint32_t i = 0; i + 2 < t; ++i)
            out.push_back(i % 2 ? std::array<uint32_t, 3>{i + 1, i, i + 2} : std::array<uint32_t, 3>{i, i + 1, i + 2});
    return out;
}

}  // namespace

TEST_F(MeshTest, PrimitiveCountsAndElements) {
    struct Case {
        uint32_t type, total;
        std::vector<std::vector<int>> prims;
    };
    const Case cases[] = {
        {JGL_PRIM_TRIANGLES, 7, {{0, 1, 2}, {3, 4, 5}}},
        {JGL_PRIM_TRIANGLE_FAN, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {JGL_PRIM_TRIANGLE_STRIP, 5, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        {JGL_PRIM_LINE_LOOP, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {JGL_PRIM_LINE_STRIP, 4, {{0, 1}, {1, 2}, {2, 3}}},
        {JGL_PRIM_LINES, 5, {{0, 1}, {2, 3}}},
        {JGL_PRIM_POINTS, 3, {{0}, {1}, {2}}},
        {JGL_PRIM_TRIANGLE_STRIP, 1, {}},
        {JGL_PRIM_TRIANGLE_STRIP, 0, {}},
        {JGL_PRIM_LINE_STRIP, 0, {}},
        {0, 9, {}},  // no primitive type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " x " + std::to_string(c.total));
        JBStrongPtr<RUDOMesh> mesh = MakeMesh(Numbered(8), nullptr, c.type, c.total);
        EXPECT_EQ(ElementsOf(*mesh), c.prims);
    }
    // Through an index buffer (16-bit), element i is the vertex it names.
    const std::vector<uint32_t> idx = {5, 2, 7, 1, 1, 0};
    JBStrongPtr<RUDOMesh> indexed = MakeMesh(Numbered(8), &idx, JGL_PRIM_TRIANGLES, 6, 2);
    EXPECT_EQ(ElementsOf(*indexed), (std::vector<std::vector<int>>{{5, 2, 7}, {1, 1, 0}}));
}

// Random meshes of every triangle type, indexed or not, queried with 2D
// and 3D points and rays; the engine's answers against numpy's.
TEST_F(MeshTest, PickingMatchesNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy");
    std::mt19937 rng(54);
    std::uniform_real_distribution<float> u(-10, 10), z(-3, 3);
    const uint32_t types[3] = {JGL_PRIM_TRIANGLES, JGL_PRIM_TRIANGLE_STRIP, JGL_PRIM_TRIANGLE_FAN};
    int compared = 0, hitsSeen = 0, raysHit = 0;
    for (int round = 0; round < 12; ++round) {
        const uint32_t type = types[round % 3];
        const bool indexed = round % 2 == 1;
        const int vertices = 30;
        std::vector<float> xyz;
        for (int i = 0; i < vertices; ++i) xyz.insert(xyz.end(), {u(rng), u(rng), z(rng)});
        const uint32_t total = 24;
        std::vector<uint32_t> idx;
        for (uint32_t i = 0; i < total; ++i) idx.push_back(rng() % vertices);
        JBStrongPtr<RUDOMesh> mesh = MakeMesh(xyz, indexed ? &idx : nullptr, type, total);
        meshtest::WideBounds(*mesh);

        jbtest::TempDir dir;
        const std::string path = dir.file("mesh.txt");
        std::ostringstream in;
        in.precision(9);
        for (const auto& tri : TriangleElements(type, total)) {
            in << "tri";
            for (uint32_t e : tri) {
                const uint32_t v = indexed ? idx[e] : e;
                in << ' ' << xyz[v * 3] << ' ' << xyz[v * 3 + 1] << ' ' << xyz[v * 3 + 2];
            }
            in << '\n';
        }
        struct Query {
            int kind;  // 0 2D point, 1 3D point, 2 ray
            V3 a, b;
        };
        std::vector<Query> queries;
        for (int q = 0; q < 60; ++q) {
            const int kind = q % 3;
            Query query{kind, {u(rng) * 0.8f, u(rng) * 0.8f, z(rng)}, {u(rng), u(rng), u(rng)}};
            if (kind == 2) {  // from above, slanted towards a point inside the mesh's extent
                query.a.z = 20;
                query.b = V3{u(rng) * 0.6f, u(rng) * 0.6f, 0} - query.a;
            }
            queries.push_back(query);
            if (kind == 0) in << "pt2 " << query.a.x << ' ' << query.a.y << '\n';
            if (kind == 1) in << "pt3 " << query.a.x << ' ' << query.a.y << ' ' << query.a.z << '\n';
            if (kind == 2)
                in << "ray " << query.a.x << ' ' << query.a.y << ' ' << query.a.z << ' ' << query.b.x << ' '
                   << query.b.y << ' ' << query.b.z << '\n';
        }
        ASSERT_TRUE(jbtest::WriteFileText(path, in.str()));
        std::string out;
        ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/mesh_pick_oracle.py", {path}, &out), 0);
        std::istringstream lines(out);
        for (const Query& q : queries) {
            std::string line;
            ASSERT_TRUE(std::getline(lines, line));
            if (line == "amb") continue;
            ++compared;
            std::istringstream w(line);
            std::string head;
            w >> head;
            if (q.kind < 2) {
                std::vector<uint32_t> want, got;
                for (uint32_t i; w >> i;) want.push_back(i);
                mesh->GetPrimsForPoint(q.a, q.kind == 1, 0, UINT32_MAX, got);
                EXPECT_EQ(got, want) << line << " round " << round;
                hitsSeen += int(want.size());
                continue;
            }
            float t = 0;
            V3 p;
            const bool hit = mesh->IntersectRay(q.a, q.b, t, p);
            if (line == "ray none") {
                EXPECT_FALSE(hit);
                continue;
            }
            double wt, wx, wy, wz;
            std::istringstream(line.substr(4)) >> wt >> wx >> wy >> wz;
            ASSERT_TRUE(hit) << line;
            ++raysHit;
            EXPECT_NEAR(t, wt, 1e-3 * (1 + std::fabs(wt))) << line;
            EXPECT_NEAR(p.x, wx, 1e-3) << line;
            EXPECT_NEAR(p.y, wy, 1e-3) << line;
            EXPECT_NEAR(p.z, wz, 1e-3) << line;
        }
    }
    // The corpus must exercise hits, not only misses.
    EXPECT_GT(compared, 600);
    EXPECT_GT(hitsSeen, 200);
    EXPECT_GT(raysHit, 100);
}

TEST_F(MeshTest, PointsOnEdgesAboveTrianglesAndRaysBehind) {
    // Two triangles sharing the edge (1, 0)-(0, 1); a third lower in z.
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, -5, 4, 0, -5, 0, 4, -5};
    JBStrongPtr<RUDOMesh> mesh = MakeMesh(xyz, nullptr, JGL_PRIM_TRIANGLES, 9);
    meshtest::WideBounds(*mesh);
    std::vector<uint32_t> hits;
    mesh->GetPrimsForPoint({0.5f, 0.5f, 0}, false, 0, UINT32_MAX, hits);
    EXPECT_EQ(hits, (std::vector<uint32_t>{0, 1, 2}));
    hits.clear();
    mesh->GetPrimsForPoint({0.25f, 0.25f, 7}, true, 0, UINT32_MAX, hits);  // above the plane: its projection
    EXPECT_EQ(hits, (std::vector<uint32_t>{0, 2}));
    hits.clear();
    mesh->GetPrimsForPoint({0.5f, 0.5f, 0}, false, 1, 2, hits);  // first and last bound the search
    EXPECT_EQ(hits, (std::vector<uint32_t>{1}));
    hits.clear();
    mesh->GetPrimsForPoint({0.5f, 0.5f, 0}, false, 0, 99, hits);  // no primitive past the last one
    EXPECT_EQ(hits, (std::vector<uint32_t>{0, 1, 2}));

    // From z = -2 looking up: the plane z = 0 is ahead (t 2), z = -5 behind (t -3).
    float t;
    V3 p;
    ASSERT_TRUE(mesh->IntersectRay({0.2f, 0.2f, -2}, {0, 0, 1}, t, p));
    EXPECT_FLOAT_EQ(t, -3);
    EXPECT_FLOAT_EQ(p.z, -5);
    EXPECT_FALSE(mesh->IntersectRay({0.2f, 0.2f, -2}, {1, 0, 0}, t, p));  // parallel to all

    // Bounds never set: the zero box lets only the origin through.
    JBStrongPtr<RUDOMesh> unbounded = MakeMesh(xyz, nullptr, JGL_PRIM_TRIANGLES, 9);
    hits.clear();
    unbounded->GetPrimsForPoint({0.5f, 0.5f, 0}, false, 0, UINT32_MAX, hits);
    EXPECT_TRUE(hits.empty());
    unbounded->GetPrimsForPoint({0, 0, 0}, false, 0, UINT32_MAX, hits);
    EXPECT_EQ(hits, (std::vector<uint32_t>{0, 2}));
}

// Indices naming vertices past the end, an index buffer shorter than the
// elements, empty meshes and degenerate triangles: never a read past a
// buffer (ASan watches), nothing hit, and draws stop at the first bad element.
TEST_F(MeshTest, BadInputReadsNothingPastTheBuffers) {
    const std::vector<float> square = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0};
    struct Case {
        const char* name;
        std::vector<uint32_t> idx;
        uint32_t total;
        std::vector<uint32_t> hits;  // for the point (1, 0.5)
        uint64_t safe;               // elements a draw may use
        uint64_t written;            // bytes of the first two primitives' coordinates
    };
    const Case cases[] = {
        {"good", {0, 1, 2, 0, 2, 3}, 6, {0}, 6, 72},
        {"index past the vertices", {0, 1, 9, 0, 1, 2}, 6, {1}, 2, 36},
        {"huge index", {0xFFFFFFFFu, 1, 2, 0, 1, 2}, 6, {1}, 0, 36},
        {"index buffer shorter than the elements", {0, 1, 2}, 6, {0}, 3, 36},
        {"no indices at all", {}, 3, {}, 0, 0},
        {"repeated vertices", {0, 0, 0, 1, 1, 2}, 6, {}, 6, 72},
        {"collinear", {0, 1, 1, 0, 1, 1}, 6, {}, 6, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JBStrongPtr<RUDOMesh> mesh = MakeMesh(square, &c.idx, JGL_PRIM_TRIANGLES, c.total);
        meshtest::WideBounds(*mesh);
        std::vector<uint32_t> hits;
        mesh->GetPrimsForPoint({1, 0.5f, 0}, false, 0, UINT32_MAX, hits);
        EXPECT_EQ(hits, c.hits);
        hits.clear();
        mesh->GetPrimsForPoint({1, 0.5f, 0}, true, 0, UINT32_MAX, hits);
        EXPECT_EQ(hits, c.hits);
        float t;
        V3 p;
        EXPECT_EQ(mesh->IntersectRay({1, 0.5f, 3}, {0, 0, -1}, t, p), !c.hits.empty());
        EXPECT_EQ(mesh->CountSafeElements(c.total), c.safe);
        JBMemStream coords;
        mesh->ReadPrimCoords(coords, 0, 2);
        EXPECT_EQ(coords.GetLength(), c.written) << "only whole, readable primitives are written";
        RUDORegion region;
        mesh->GetRegionForPrims(0, 2, region);
        mesh->BuildQuadTree(0);
        mesh->BuildTernaryTree(0, RUDOMesh::AXIS_MASK_ALL, 1);
    }
    // A vertex buffer holding part of a vertex: no whole vertex to read.
    const std::vector<float> partial = {1, 2};
    JBStrongPtr<RUDOMesh> cut = MakeMesh(partial, nullptr, JGL_PRIM_POINTS, 1);
    RUDOMeshPrimAccessor a;
    ASSERT_TRUE(a.Init(*cut, 0));
    RUDOMeshPrim prim;
    EXPECT_FALSE(a.GetPrim(0, prim));
    EXPECT_EQ(cut->CountSafeElements(1), 0u);
    // An empty mesh, and one without vertex buffers: nothing, and no partition.
    JBStrongPtr<RUDOMesh> empty = MakeMesh({}, nullptr, JGL_PRIM_TRIANGLES, 0);
    float t;
    V3 p;
    EXPECT_FALSE(empty->IntersectRay({0, 0, 1}, {0, 0, -1}, t, p));
    JBStrongPtr<RUDOMesh> bare(new RUDOMesh());
    EXPECT_FALSE(a.Init(*bare, 0));
    EXPECT_FALSE(bare->BuildQuadTree(0));
    EXPECT_EQ(bare->GetPartition(), nullptr);
    EXPECT_EQ(bare->CountSafeElements(10), 0u);
}

// The element count is a script's or a save's number: far past the buffers,
// the primitives walked are the ones the buffers can hold, and the answers
// are those of a count that fits them.
TEST_F(MeshTest, AnElementCountPastTheBuffersWalksOnlyWhatTheyHold) {
    const uint32_t types[] = {JGL_PRIM_TRIANGLES,  JGL_PRIM_TRIANGLE_FAN, JGL_PRIM_TRIANGLE_STRIP, JGL_PRIM_LINE_LOOP,
                              JGL_PRIM_LINE_STRIP, JGL_PRIM_LINES,        JGL_PRIM_POINTS};
    const std::vector<uint32_t> idx = {0, 1, 2, 3, 4, 5};
    for (uint32_t type : types) {
        for (bool indexed : {false, true}) {
            SCOPED_TRACE(std::to_string(type) + (indexed ? " indexed" : ""));
            const uint32_t fits = indexed ? 6 : 8;  // the elements the buffers hold
            JBStrongPtr<RUDOMesh> huge = MakeMesh(Numbered(8), indexed ? &idx : nullptr, type, UINT32_MAX);
            RUDOMeshPrimAccessor a;
            ASSERT_TRUE(a.Init(*huge, 0));
            EXPECT_LE(a.GetTotalPrims(), fits);
            // Every primitive that reads is one of the fitting count's, in
            // its place (a line loop's closing segment needs the exact count).
            JBStrongPtr<RUDOMesh> exact = MakeMesh(Numbered(8), indexed ? &idx : nullptr, type, fits);
            RUDOMeshPrimAccessor b;
            ASSERT_TRUE(b.Init(*exact, 0));
            uint32_t read = 0;
            for (uint32_t i = 0; i < a.GetTotalPrims(); ++i) {
                RUDOMeshPrim p, q;
                if (!a.GetPrim(i, p)) continue;
                ++read;
                ASSERT_TRUE(b.GetPrim(i, q));
                ASSERT_EQ(p.mTotalVertices, q.mTotalVertices);
                for (uint32_t k = 0; k < p.mTotalVertices; ++k) EXPECT_EQ(p.mVertices[k].x, q.mVertices[k].x);
            }
            EXPECT_EQ(read, RUDOMeshPrimAccessor::CountPrims(type, fits) - (type == JGL_PRIM_LINE_LOOP ? 1 : 0));
            // Queries and trees over it end with the fitting count's answers.
            meshtest::WideBounds(*huge);
            meshtest::WideBounds(*exact);
            std::vector<uint32_t> hits, expected;
            huge->GetPrimsForPoint({1, 0, 0}, false, 0, UINT32_MAX, hits);
            exact->GetPrimsForPoint({1, 0, 0}, false, 0, UINT32_MAX, expected);
            EXPECT_EQ(hits, expected);
            huge->BuildQuadTree(0);
            huge->BuildTernaryTree(0, RUDOMesh::AXIS_MASK_ALL, 1);
        }
    }
    // A range of primitives past the mesh's reads none: not the first ones
    // again through the wrapped elements, and not four billion of them.
    std::vector<float> square = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 0, 0, 4, 4, 0, 0, 4, 0};
    square.insert(square.end(), square.begin(), square.end());  // vertices for 12 elements
    JBStrongPtr<RUDOMesh> two = MakeMesh(square, nullptr, JGL_PRIM_TRIANGLES, 6);
    for (uint32_t count : {5u, UINT32_MAX}) {
        JBMemStream coords;
        two->ReadPrimCoords(coords, 0, count);
        EXPECT_EQ(coords.GetLength(), 72u) << count;
        JBMemStream past;
        two->ReadPrimCoords(past, 2, count);
        EXPECT_EQ(past.GetLength(), 0u) << count;
        RUDORegion region;
        two->GetRegionForPrims(UINT32_MAX, count, region);  // first + i would wrap round to 0
        EXPECT_EQ(region.GetSize(), 0u) << count;
    }
}

TEST_F(MeshTest, OutlinesCoordinatesAndTrees) {
    // A 2x1 rectangle of two triangles, and one more triangle overlapping it.
    const std::vector<float> xyz = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 0, 0, 2, 1, 0, 0, 1, 0, 1, 0, 0, 3, 0, 0, 3, 1, 0};
    JBStrongPtr<RUDOMesh> mesh = MakeMesh(xyz, nullptr, JGL_PRIM_TRIANGLES, 9);
    RUDORegion region;
    mesh->GetRegionForPrims(0, 2, region);
    ASSERT_EQ(region.GetSize(), 1u);
    EXPECT_NEAR(vectest::RegionArea(region), 2.0, 1e-5);
    mesh->GetRegionForPrims(0, 3, region);
    EXPECT_NEAR(vectest::RegionArea(region), 2.75, 1e-5);

    JBMemStream s;
    mesh->ReadPrimCoords(s, 1, 1);
    ASSERT_EQ(s.GetLength(), 36u);
    float f[9];
    s.SetCursor(0);
    s.ReadBytes(f, sizeof(f));
    EXPECT_EQ(std::vector<float>(f, f + 9), std::vector<float>(xyz.begin() + 9, xyz.begin() + 18));
    for (uint32_t type : {uint32_t(JGL_PRIM_LINES), uint32_t(JGL_PRIM_POINTS)}) {
        mesh->mPrimType = type;
        JBMemStream line;
        mesh->ReadPrimCoords(line, 0, 1);
        EXPECT_EQ(line.GetLength(), type == JGL_PRIM_LINES ? 24u : 12u);
    }
    mesh->mPrimType = JGL_PRIM_TRIANGLES;

    ASSERT_TRUE(mesh->BuildQuadTree(0));
    auto* quad = dynamic_cast<RUDOMeshSparseQuadTree*>(mesh->GetPartition());
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->mLeaves.size(), 3u);
    testing::internal::CaptureStdout();
    mesh->PrintPartition();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("RUDOMeshSparseQuadTree"), std::string::npos);
    ASSERT_TRUE(mesh->BuildTernaryTree(0, RUDOMesh::X_AXIS_MASK, 1));
    EXPECT_NE(dynamic_cast<RUDOMeshTernaryTree*>(mesh->GetPartition()), nullptr);
    testing::internal::CaptureStdout();
    mesh->PrintPartition();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A slot that cannot be read keeps the tree.
    EXPECT_FALSE(mesh->BuildQuadTree(3));
    EXPECT_NE(dynamic_cast<RUDOMeshTernaryTree*>(mesh->GetPartition()), nullptr);
}
