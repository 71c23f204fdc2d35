// The metaball mesher: its cube cases checked as a whole (every case uses
// exactly the edges the surface crosses; random sign grids polygonised
// with them give closed surfaces whose triangles face out), and its builds
// against mc_oracle.py, which finds the surface's crossings with numpy over
// the whole grid (the flood must reach every one and make no other), with
// the vertex and index limits kept.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "kesp-fx/DQMarchingCubes.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "testing/JBTestSupport.h"

namespace {

const int kMcOffsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
const int kMcEdges[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};

using Tri = std::array<int, 3>;

std::vector<Tri> CaseTris(uint32_t cubeCase) {
    std::vector<Tri> out;
    const int8_t* t = DQMarchingCubes::CaseTriangles(cubeCase);
    for (int i = 0; i < 15 && t[i] >= 0; i += 3) out.push_back({t[i], t[i + 1], t[i + 2]});
    return out;
}

// The triangle turned so that its lowest edge comes first.
Tri Rotated(Tri t) {
    while (t[0] != std::min({t[0], t[1], t[2]})) t = {t[1], t[2], t[0]};
    return t;
}

class MarchingCubesTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDOGfxMgr::Affirm();
    }
};

}  // namespace

TEST(MarchingCubesCases, EachCaseUsesExactlyTheCrossedEdges) {
    uint32_t total = 0;
    for (uint32_t c = 0; c < 256; ++c) {
        std::set<int> crossed, used;
        for (int e = 0; e < 12; ++e)
            if (((c >> kMcEdges[e][0]) & 1u) != ((c >> kMcEdges[e][1]) & 1u)) crossed.insert(e);
        const std::vector<Tri> tris = CaseTris(c);
        EXPECT_LE(tris.size(), 5u) << c;
        for (const Tri& t : tris) {
            used.insert(t.begin(), t.end());
            EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) << c;
        }
        EXPECT_EQ(used, crossed) << "case " << c;
        total += uint32_t(tris.size());
        // The face bits: the faces whose four corners are not all on one side.
        static const uint8_t masks[6] = {0x66, 0x99, 0xF0, 0x0F, 0xCC, 0x33};
        uint8_t faces = 0;
        for (int f = 0; f < 6; ++f)
            if ((c & masks[f]) != 0 && (c & masks[f]) != masks[f]) faces |= uint8_t(1 << f);
        EXPECT_EQ(DQMarchingCubes::CaseFaces(c), faces) << c;
    }
    EXPECT_EQ(total, 820u);
    // Three cases as the mesher's numbering gives them (turns of a triangle
    // are the same triangle).
    const std::vector<std::pair<uint32_t, std::vector<Tri>>> known = {
        {1, {{3, 0, 8}}}, {3, {{3, 1, 8}, {1, 9, 8}}}, {4, {{11, 1, 2}}}};
    for (const auto& [c, want] : known) {
        std::set<Tri> a, b;
        for (const Tri& t : CaseTris(c)) a.insert(Rotated(t));
        for (const Tri& t : want) b.insert(Rotated(t));
        EXPECT_EQ(a, b) << "case " << c;
    }
}

// Random inside/outside corners on grids whose outer layer is outside,
// polygonised cell by cell with vertices at the edges' midpoints shared
// between cells: every directed triangle edge must be met as often by its
// reverse (closed, consistently wound; a fan's chord that lies in a cube
// face may be shared by the cells on both sides) and every connected piece
// must wind once around each inside corner and not around the outside
// ones (wound outwards).
TEST(MarchingCubesCases, RandomGridsGiveClosedSurfacesFacingOut) {
    std::mt19937 rng(20261216);
    const int g = 5;  // cells per axis
    auto corner = [&](int a, int b, int c) { return (c * (g + 1) + b) * (g + 1) + a; };
    for (int trial = 0; trial < 80; ++trial) {
        const double density = 0.15 + 0.7 * double(trial % 7) / 6.0;
        std::bernoulli_distribution draw(density);
        std::vector<bool> inside(size_t((g + 1) * (g + 1) * (g + 1)), false);
        for (int c = 1; c < g; ++c)
            for (int b = 1; b < g; ++b)
                for (int a = 1; a < g; ++a) inside[size_t(corner(a, b, c))] = draw(rng);
        std::map<std::pair<int, int>, int> vertexIds;  // grid edge (corner pair) -> vertex
        std::vector<std::array<double, 3>> points;
        std::vector<Tri> tris;
        for (int c = 0; c < g; ++c)
            for (int b = 0; b < g; ++b)
                for (int a = 0; a < g; ++a) {
                    uint32_t cubeCase = 0;
                    int ids[8];
                    for (int k = 0; k < 8; ++k) {
                        ids[k] = corner(a + kMcOffsets[k][0], b + kMcOffsets[k][1], c + kMcOffsets[k][2]);
                        if (inside[size_t(ids[k])]) cubeCase |= 1u << k;
                    }
                    for (const Tri& t : CaseTris(cubeCase)) {
                        Tri v;
                        for (int i = 0; i < 3; ++i) {
                            const int p = kMcEdges[t[i]][0], q = kMcEdges[t[i]][1];
                            const auto key = std::make_pair(std::min(ids[p], ids[q]), std::max(ids[p], ids[q]));
                            auto found = vertexIds.find(key);
                            if (found == vertexIds.end()) {
                                found = vertexIds.emplace(key, int(points.size())).first;
                                points.push_back({a + 0.5 * (kMcOffsets[p][0] + kMcOffsets[q][0]),
                                                  b + 0.5 * (kMcOffsets[p][1] + kMcOffsets[q][1]),
                                                  c + 0.5 * (kMcOffsets[p][2] + kMcOffsets[q][2])});
                            }
                            v[i] = found->second;
                        }
                        tris.push_back(v);
                    }
                }
        std::map<std::pair<int, int>, int> directed;
        for (const Tri& t : tris)
            for (int i = 0; i < 3; ++i) ++directed[{t[i], t[(i + 1) % 3]}];
        int bad = 0;
        for (const auto& [edge, count] : directed)
            if (directed.count({edge.second, edge.first}) == 0 || directed.at({edge.second, edge.first}) != count)
                ++bad;
        ASSERT_EQ(bad, 0) << "trial " << trial << ": open or inconsistently wound";
        // Facing out: the surface winds once around every inside corner and
        // not at all around an outside one (solid angles summed).
        for (int c = 0; c <= g; ++c)
            for (int b = 0; b <= g; ++b)
                for (int a = 0; a <= g; ++a) {
                    double omega = 0.0;
                    for (const Tri& t : tris) {
                        double v[3][3], len[3];
                        for (int i = 0; i < 3; ++i) {
                            const auto& p = points[size_t(t[i])];
                            v[i][0] = p[0] - a, v[i][1] = p[1] - b, v[i][2] = p[2] - c;
                            len[i] = std::sqrt(v[i][0] * v[i][0] + v[i][1] * v[i][1] + v[i][2] * v[i][2]);
                        }
                        auto dot = [&](int i, int j) { return v[i][0] * v[j][0] + v[i][1] * v[j][1] + v[i][2] * v[j][2]; };
                        const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                                           v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                                           v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
                        omega += 2.0 * std::atan2(det, len[0] * len[1] * len[2] + dot(0, 1) * len[2] +
                                                           dot(0, 2) * len[1] + dot(1, 2) * len[0]);
                    }
                    const double winding = omega / (4.0 * 3.14159265358979323846);
                    ASSERT_NEAR(winding, inside[size_t(corner(a, b, c))] ? 1.0 : 0.0, 1e-6)
                        << "trial " << trial << " corner " << a << "," << b << "," << c;
                }
    }
}

TEST_F(MarchingCubesTest, SetupTakesTheRadiiOfItsFirstResolution) {
    struct Case {
        int32_t n;
        int32_t resolution;
        float inner, outer;
    };
    for (const Case& c : std::vector<Case>{{10, 10, 0.1f, 0.3f}, {20, 20, 0.05f, 0.15f}, {2, 2, 0.5f, 1.0f},
                                           {1, 1, 1.0f, 1.0f}, {0, 1, 1.0f, 1.0f}, {-5, 1, 1.0f, 1.0f},
                                           {100000, DQMarchingCubes::MAX_RESOLUTION, 1.0f / 128, 3.0f / 128}}) {
        DQMarchingCubes mesher;
        mesher.Setup(c.n);
        EXPECT_EQ(mesher.GetResolution(), c.resolution) << c.n;
        EXPECT_FLOAT_EQ(mesher.GetInnerRadius(), c.inner) << c.n;
        EXPECT_FLOAT_EQ(mesher.GetOuterRadius(), c.outer) << c.n;
        mesher.AddBall(0, 0, 0, 1);
        mesher.Build();  // any resolution builds without reading outside its arrays
    }
    // A second set-up keeps the radii of the first.
    DQMarchingCubes mesher;
    mesher.Setup(10);
    mesher.Setup(20);
    EXPECT_EQ(mesher.GetResolution(), 20);
    EXPECT_FLOAT_EQ(mesher.GetInnerRadius(), 0.1f);
}

TEST_F(MarchingCubesTest, OneBallMakesAClosedSphereOfRadiusPointFour) {
    DQMarchingCubes mesher;
    mesher.Setup(10);
    mesher.AddBall(0, 0, 0, 1);
    EXPECT_FLOAT_EQ(mesher.FieldAt(0.4f, 0, 0), 0.5f);  // d = 0.2, halfway between 0.1 and 0.3
    mesher.Build();
    const auto& v = mesher.GetVertices();
    const auto& idx = mesher.GetIndices();
    ASSERT_GT(v.size(), 100u);
    ASSERT_EQ(idx.size() % 3, 0u);
    EXPECT_EQ(mesher.GetMesh()->mTotalElements, idx.size());
    for (const auto& p : v) {
        const float r = std::sqrt(p.pos[0] * p.pos[0] + p.pos[1] * p.pos[1] + p.pos[2] * p.pos[2]);
        // Linear interpolation between corners 0.2 apart stays near the sphere.
        EXPECT_NEAR(r, 0.4f, 0.03f);
        const float along = (p.normal[0] * p.pos[0] + p.normal[1] * p.pos[1] + p.normal[2] * p.pos[2]) / r;
        EXPECT_NEAR(along, 1.0f, 1e-4f);  // the gradient of one ball points straight out
        EXPECT_EQ(p.color[0], 255);
        EXPECT_EQ(p.color[3], 0);
    }
    // Facing out: every triangle's right-hand normal points away from the centre.
    for (size_t t = 0; t < idx.size(); t += 3) {
        const auto &a = v[idx[t]].pos, &b = v[idx[t + 1]].pos, &c = v[idx[t + 2]].pos;
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        EXPECT_GT(n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) + n[2] * (a[2] + b[2] + c[2]), 0.0f) << t;
    }
    // Seed (5, 5, 5) and (5, 5, 4) are wholly inside: the descent polygonises
    // them before the flood starts at (5, 5, 3).
    uint32_t crossed = 0;
    for (int c = 0; c < 10; ++c)
        for (int b = 0; b < 10; ++b)
            for (int a = 0; a < 10; ++a) {
                int in = 0;
                for (int k = 0; k < 8; ++k) {
                    const int ca = a + kMcOffsets[k][0], cb = b + kMcOffsets[k][1], cc = c + kMcOffsets[k][2];
                    const bool live = ca > 1 && ca < 10 && cb > 1 && cb < 10 && cc > 1 && cc < 10;
                    if (live && mesher.FieldAt(ca * 0.2f - 1, cb * 0.2f - 1, cc * 0.2f - 1) > 0.5f) ++in;
                }
                if (in > 0 && in < 8) ++crossed;
            }
    EXPECT_EQ(mesher.CountPolygonisedCells(), crossed + 2u);
}

TEST_F(MarchingCubesTest, BuildsMeetEveryCrossingTheOracleFinds) {
    struct Case {
        const char* name;
        int n;
        std::vector<DQMarchingCubes::Ball> balls;
        bool all;  // every crossing reachable from a seed
    };
    const std::vector<Case> cases = {
        // Off the grid's symmetry, so that no corner has the iso value itself.
        {"one ball", 10, {{0.0123f, -0.0071f, 0.0047f, 1}}, true},
        {"two touching balls", 16, {{-0.2537f, 0.0113f, 0.0071f, 1}, {0.2419f, 0.0613f, -0.0093f, 0.8f}}, true},
        {"three weights",
         24,
         {{-0.4031f, -0.2977f, 0.1043f, 0.6f}, {0.3017f, 0.2969f, 0.0061f, 1}, {0.3527f, -0.4013f, -0.0987f, 0.3f}},
         true},
        {"blob seeded from outside the grid", 12, {{1.1f, 0, 0, 1}}, true},
        {"one seed outside, one inside", 12, {{0.0123f, -0.0071f, 0.0047f, 1}, {1.1f, 0.5f, 0, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jbtest::TempDir dir;
        {
            std::ofstream in(dir.file("balls.txt"));
            in << c.n << "\n";
            for (const auto& b : c.balls) in << b.x << " " << b.y << " " << b.z << " " << b.w << "\n";
        }
        const std::string cmd = "/usr/bin/python3 '" + std::string(JB_TEST_DIR) + "/mc_oracle.py' '" +
                                dir.file("balls.txt") + "' '" + dir.file("out.txt") + "'";
        // (The oracle refuses a case with a corner at the iso value itself,
        // where single and double precision may disagree.)
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream out(dir.file("out.txt"));
        uint32_t crossedCells = 0;
        out >> crossedCells;
        std::vector<std::array<float, 3>> want;
        for (std::array<float, 3> p; out >> p[0] >> p[1] >> p[2];) want.push_back(p);

        DQMarchingCubes mesher;
        mesher.Setup(c.n);
        for (const auto& b : c.balls) mesher.AddBall(b.x, b.y, b.z, b.w);
        mesher.Build();
        // A seed outside the grid seeds nothing (the first ball there is its only one).
        if (c.balls[0].x > 1.0f) {
            EXPECT_EQ(mesher.GetVertices().size(), 0u);
            EXPECT_EQ(mesher.GetMesh()->mTotalElements, 0u);
            EXPECT_GT(want.size(), 0u);  // though the field has a surface
            continue;
        }
        // Every vertex lies on a crossing the oracle found, and (when every
        // blob has a seed) every crossing has a vertex.
        std::vector<bool> met(want.size(), false);
        for (const auto& v : mesher.GetVertices()) {
            bool found = false;
            for (size_t i = 0; i < want.size(); ++i)
                if (std::fabs(v.pos[0] - want[i][0]) < 1e-4f && std::fabs(v.pos[1] - want[i][1]) < 1e-4f &&
                    std::fabs(v.pos[2] - want[i][2]) < 1e-4f) {
                    met[i] = found = true;
                    break;
                }
            ASSERT_TRUE(found) << v.pos[0] << " " << v.pos[1] << " " << v.pos[2];
        }
        size_t missed = 0;
        for (bool m : met) missed += m ? 0 : 1;
        if (c.all) {
            EXPECT_EQ(missed, 0u);
            EXPECT_GE(mesher.CountPolygonisedCells(), crossedCells);
        } else {
            EXPECT_GT(missed, 0u);  // the blob without a seed is not meshed
        }
    }
}

TEST_F(MarchingCubesTest, TouchingBlobsAreOneSurfaceReachedFromTheFirstSeed) {
    DQMarchingCubes one, both;
    for (DQMarchingCubes* m : {&one, &both}) m->Setup(16);
    one.AddBall(-0.25f, 0, 0, 1);
    one.AddBall(0.25f, 0, 0, 1);
    one.Build();
    // With the second seed alone the same surface comes out.
    both.AddBall(0.25f, 0, 0, 1);
    both.AddBall(-0.25f, 0, 0, 1);
    both.Build();
    EXPECT_EQ(one.GetVertices().size(), both.GetVertices().size());
    EXPECT_EQ(one.GetIndices().size(), both.GetIndices().size());
    EXPECT_EQ(one.CountPolygonisedCells(), both.CountPolygonisedCells());
}

TEST_F(MarchingCubesTest, TheLimitsKeepWholeTrianglesOfWrittenVertices) {
    DQMarchingCubes mesher;
    mesher.Setup(96);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(-0.8f, 0.8f);
    // Many small separate blobs: far more surface than the limits allow.
    for (int i = 0; i < 400; ++i) mesher.AddBall(at(rng), at(rng), at(rng), 0.5f);
    mesher.Build();
    const auto& v = mesher.GetVertices();
    const auto& idx = mesher.GetIndices();
    EXPECT_LE(v.size(), size_t(DQMarchingCubes::MAX_VERTICES));
    EXPECT_LE(idx.size(), size_t(DQMarchingCubes::MAX_INDICES));
    EXPECT_GE(v.size() + 3u, size_t(DQMarchingCubes::MAX_VERTICES) - 20u);  // the limit was met
    EXPECT_EQ(idx.size() % 3, 0u);
    for (uint32_t i : idx) ASSERT_LT(i, v.size());
    EXPECT_EQ(mesher.GetMesh()->mTotalElements, idx.size());
    // The upload holds what was written.
    EXPECT_EQ(mesher.mVertexBuffer->GetCursor(), v.size() * DQMarchingCubes::VERTEX_SIZE);
    EXPECT_EQ(mesher.mIndexBuffer->GetCursor(), idx.size() * 4u);
}

TEST_F(MarchingCubesTest, NoBallsOrOnlyWeightlessOnesMeshNothing) {
    DQMarchingCubes mesher;
    mesher.Setup(10);
    mesher.Build();
    EXPECT_EQ(mesher.GetMesh()->mTotalElements, 0u);
    mesher.AddBall(0, 0, 0, 0);
    mesher.AddBall(0.1f, 0, 0, -1);
    mesher.Build();
    EXPECT_EQ(mesher.GetMesh()->mTotalElements, 0u);
    EXPECT_EQ(mesher.GetMesh()->mPrimType, uint32_t(JGL_PRIM_TRIANGLES));
    EXPECT_EQ(mesher.mIndexBuffer->GetIndexSize(), 4u);
}
