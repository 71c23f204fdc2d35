// Metaball particles per frame at 60 fps.
//
// For resolutions n in {10, 20, 40} and 10, 100 and 500 particles spread
// over the mesher's cube, the time of one step's rebuild (balls from the
// sprites, the seeded flood, vertex placement, normals and the write into
// the buffers) beside the 16.7 ms frame budget and its share of it, and
// beside the reference measured in the same run: the same field
// polygonised by sweeping every cell of the grid with the same cases (no
// flood), the form the full-grid meshers take. Then the largest particle
// count whose rebuild fits the budget at n = 20. The GPU upload and the
// draw are not in these figures.
//
//   kesp-fx_metaball_bench        (JB_BENCH_SMOKE: n = 10, 10 particles, one run)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "jb-core/JBContext.h"
#include "kesp-fx/DQMetaballParticleSystem.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBBenchTiming.h"

namespace {

constexpr double kFrameBudget = 1.0 / 60.0;

// The reference: every cell of the grid polygonised with the same field
// and cases, vertices by linear interpolation, no normals' balls loop
// skipped (the same per-vertex work as the mesher).
size_t SweepGrid(const DQMarchingCubes& mesher, std::vector<float>& corners, std::vector<float>& out) {
    static const int off[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    static const int edges[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                     {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
    const int n = mesher.GetResolution(), s = n + 1;
    const float cell = 2.0f / float(n);
    corners.resize(size_t(s) * s * s);
    for (int c = 0; c <= n; ++c)
        for (int b = 0; b <= n; ++b)
            for (int a = 0; a <= n; ++a) {
                const bool live = a > 1 && a < n && b > 1 && b < n && c > 1 && c < n;
                corners[(size_t(c) * s + b) * s + a] =
                    live ? mesher.FieldAt(a * cell - 1, b * cell - 1, c * cell - 1) : 0.0f;
            }
    out.clear();
    for (int c = 0; c < n; ++c)
        for (int b = 0; b < n; ++b)
            for (int a = 0; a < n; ++a) {
                float v[8];
                uint32_t cubeCase = 0;
                for (int k = 0; k < 8; ++k) {
                    v[k] = corners[(size_t(c + off[k][2]) * s + (b + off[k][1])) * s + (a + off[k][0])];
                    if (v[k] > 0.5f) cubeCase |= 1u << k;
                }
                const int8_t* tri = DQMarchingCubes::CaseTriangles(cubeCase);
                for (int t = 0; t < 15 && tri[t] >= 0; ++t) {
                    const int p = edges[tri[t]][0], q = edges[tri[t]][1];
                    const float f = (0.5f - v[p]) / (v[q] - v[p]);
                    for (int i = 0; i < 3; ++i)
                        out.push_back(((i == 0 ? a : i == 1 ? b : c) + off[p][i] + f * (off[q][i] - off[p][i])) * cell -
                                      1.0f);
                    float g[3] = {0, 0, 0};
                    const float* x = &out[out.size() - 3];
                    for (const auto& ball : mesher.GetBalls()) {
                        const float d[3] = {x[0] - ball.x, x[1] - ball.y, x[2] - ball.z};
                        const float l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                        if (l2 > 0) {
                            const float k = 2 * ball.w / (l2 * l2);
                            for (int i = 0; i < 3; ++i) g[i] += k * d[i];
                        }
                    }
                    out.insert(out.end(), g, g + 3);
                }
            }
    return out.size() / 6;
}

}  // namespace

int main() {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    JBContext* context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState opened;
        runtime->Open(opened);
    }
    RUDONodeMgr::Affirm();
    RUDOGfxMgr::Affirm();
    const std::vector<int> resolutions = smoke ? std::vector<int>{10} : std::vector<int>{10, 20, 40};
    const std::vector<int> counts = smoke ? std::vector<int>{10} : std::vector<int>{10, 100, 500};
    const int runs = smoke ? 1 : 15;
    std::printf("metaball rebuild per step beside the 60 fps budget (%.1f ms) and a full-grid sweep\n",
                kFrameBudget * 1000);
    std::printf("%4s %9s %10s %10s %9s %11s %9s\n", "n", "particles", "vertices", "engine ms", "budget", "sweep ms",
                "sweep/eng");
    std::mt19937 rng(61);
    auto spread = [&](DQMetaballParticleSystem& system, int count) {
        std::uniform_real_distribution<float> at(-60.0f, 60.0f);
        system.mSpriteCount = 0;
        for (int i = 0; i < count; ++i) {
            YUTParticleSprite s;
            s.SetDefaults();
            s.mLoc[0] = at(rng);
            s.mLoc[1] = at(rng);
            s.mColor[3] = 0.35f;  // weight: blobs of about a tenth of the cube
            system.PushSprite(s);
        }
    };
    std::vector<float> corners, swept;
    for (int n : resolutions)
        for (int count : counts) {
            JBStrongPtr<DQMetaballParticleSystem> system(new DQMetaballParticleSystem());
            system->ReserveSprites(uint32_t(count));
            system->Init(n);
            spread(*system, count);
            double engine = 0, sweep = 0;
            jbbench::BestPair(
                runs, [&] { system->RebuildMesh(); }, [&] { SweepGrid(*system->GetMesher(), corners, swept); },
                &engine, &sweep);
            std::printf("%4d %9d %10zu %10.3f %8.1f%% %11.3f %9.2f\n", n, count,
                        system->GetMesher()->GetVertices().size(), engine * 1000, 100 * engine / kFrameBudget,
                        sweep * 1000, sweep / engine);
        }
    if (!smoke) {
        // The most particles whose rebuild fits one frame at n = 20.
        JBStrongPtr<DQMetaballParticleSystem> system(new DQMetaballParticleSystem());
        system->ReserveSprites(8192);
        system->Init(20);
        int fits = 0;
        double at = 0;
        for (int count = 250; count <= 8192; count += 250) {
            spread(*system, count);
            const double t = jbbench::BestSeconds(5, [&] { system->RebuildMesh(); });
            if (t > kFrameBudget) break;
            fits = count;
            at = t;
        }
        std::printf("n = 20: %d particles rebuild in %.2f ms, %.0f%% of the frame budget\n", fits, at * 1000,
                    100 * at / kFrameBudget);
    }
    runtime->Close();
    JBContextMgr::Delete(context);
    return 0;
}
