// Cost of one transform update (local matrix from pivot, location, three
// angles, scale and shear; composition with a parent; the inverse) through
// the engine's node update, beside the same math written with GLM and with
// Eigen in the same run; also the engine's figure when every angle changes
// on every pass (GLM and Eigen compute the sines each time anyway).
// Usage: rudo-sim_xform_bench [transforms, default 10000] [passes a round, default 40]
//        [rounds, default 9]
// The rows take turns in each round; each prints min / median / max over the
// rounds, and the ratios are those of the medians.
// (JB_BENCH_SMOKE set: defaults 200 transforms, 5 passes, 1 round, a run check only)
#include <Eigen/Geometry>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTransform.h"
#include "testing/JBBenchTiming.h"

namespace {

using jbbench::Clock;
using jbbench::Seconds;

struct Params {
    float piv[3], loc[3], rot[3], scl[3], shear[6];
};

Params MakeParams(size_t i) {
    float f = static_cast<float>(i % 97);
    return {{0.1f * f, 0.2f, 0},
            {f, 2 * f, 0.5f},
            {10 + f, 20, 30 + f},
            {1.5f, 0.5f + 0.01f * f, 1},
            {0.1f, 0, 0.05f, 0, 0, 0.02f}};
}

struct Spread {
    double min, median, max;
};
Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

float Sink(const float* m, int n) {
    float s = 0;
    for (int i = 0; i < n; ++i) s += m[i];
    return s;
}

glm::mat4 GlmLocal(const Params& p) {
    const float r = 0.017453292f;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(p.loc[0], p.loc[1], p.loc[2]));
    m = glm::rotate(m, p.rot[2] * r, glm::vec3(0, 0, 1));
    m = glm::rotate(m, p.rot[1] * r, glm::vec3(0, 1, 0));
    m = glm::rotate(m, p.rot[0] * r, glm::vec3(1, 0, 0));
    m = glm::scale(m, glm::vec3(p.scl[0], p.scl[1], p.scl[2]));
    glm::mat4 h(1.0f);
    h[0][1] = p.shear[0];
    h[0][2] = p.shear[1];
    h[1][0] = p.shear[2];
    h[1][2] = p.shear[3];
    h[2][0] = p.shear[4];
    h[2][1] = p.shear[5];
    m = m * h;
    return glm::translate(m, glm::vec3(-p.piv[0], -p.piv[1], -p.piv[2]));
}

Eigen::Affine3f EigenLocal(const Params& p) {
    const float r = 0.017453292f;
    Eigen::Matrix3f h = Eigen::Matrix3f::Identity();
    h(1, 0) = p.shear[0];
    h(2, 0) = p.shear[1];
    h(0, 1) = p.shear[2];
    h(2, 1) = p.shear[3];
    h(0, 2) = p.shear[4];
    h(1, 2) = p.shear[5];
    Eigen::Affine3f m =
        Eigen::Translation3f(p.loc[0], p.loc[1], p.loc[2]) * Eigen::AngleAxisf(p.rot[2] * r, Eigen::Vector3f::UnitZ()) *
        Eigen::AngleAxisf(p.rot[1] * r, Eigen::Vector3f::UnitY()) *
        Eigen::AngleAxisf(p.rot[0] * r, Eigen::Vector3f::UnitX()) * Eigen::Scaling(p.scl[0], p.scl[1], p.scl[2]);
    m.linear() = m.linear() * h;
    return m * Eigen::Translation3f(-p.piv[0], -p.piv[1], -p.piv[2]);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    size_t n = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : smoke ? 200 : 10000;
    int passes = argc > 2 ? std::atoi(argv[2]) : smoke ? 5 : 40;
    int rounds = argc > 3 ? std::atoi(argv[3]) : smoke ? 1 : 9;
    if (rounds <= 0) rounds = 1;
    if (n < 2) n = 2;
    if (passes <= 0) passes = 1;
    JBContext* context = JBContextMgr::Create();
    RUDONodeMgr::Affirm();
    RUDONodeGroup* group = RUDONodeMgr::Get()->GetUpdateGroup();

    // Pairs: a parent and a child that inherits its whole matrix.
    std::vector<Params> params(n);
    std::vector<RUDOTransform*> nodes(n);
    for (size_t i = 0; i < n; ++i) {
        params[i] = MakeParams(i);
        RUDOTransform* t = new RUDOTransform;
        t->Retain();
        const Params& p = params[i];
        t->SetPiv(p.piv[0], p.piv[1], p.piv[2]);
        t->SetLoc(p.loc[0], p.loc[1], p.loc[2]);
        t->SetRot(p.rot[0], p.rot[1], p.rot[2]);
        t->SetScl(p.scl[0], p.scl[1], p.scl[2]);
        for (int k = 0; k < 6; ++k) t->mShear[k] = p.shear[k];
        if (i % 2) t->SetParent(nodes[i - 1]);
        nodes[i] = t;
    }

    float sink = 0;
    // Each row's passes, timed as one sample.
    auto engineRow = [&] {
        auto a = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            for (RUDOTransform* t : nodes) t->ScheduleUpdate();
            group->Update();
            sink += nodes[n - 1]->GetWorldToLocalMtx().m[9];
        }
        return Seconds(a, Clock::now()) * 1e9 / (static_cast<double>(n) * passes);
    };
    // The same with every angle new on every pass: nodes keep the cosines
    // and sines of unchanged angles, so this is the price when all rotate.
    int turns = 0;
    auto rotatingRow = [&] {
        auto a = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            const float turn = static_cast<float>(turns++ % 200 + 1);
            for (size_t i = 0; i < n; ++i) {
                const Params& p = params[i];
                nodes[i]->SetRot(p.rot[0] + turn, p.rot[1] + turn, p.rot[2] + turn);
                nodes[i]->ScheduleUpdate();
            }
            group->Update();
            sink += nodes[n - 1]->GetWorldToLocalMtx().m[9];
        }
        double ns = Seconds(a, Clock::now()) * 1e9 / (static_cast<double>(n) * passes);
        for (size_t i = 0; i < n; ++i) {
            const Params& p = params[i];
            nodes[i]->SetRot(p.rot[0], p.rot[1], p.rot[2]);
        }
        return ns;
    };
    std::vector<glm::mat4> gWorld(n), gInverse(n);
    auto glmRow = [&] {
        auto a = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            for (size_t i = 0; i < n; ++i) {
                glm::mat4 local = GlmLocal(params[i]);
                gWorld[i] = (i % 2) ? gWorld[i - 1] * local : local;
                gInverse[i] = glm::affineInverse(gWorld[i]);
            }
            sink += gInverse[n - 1][3][0];
        }
        return Seconds(a, Clock::now()) * 1e9 / (static_cast<double>(n) * passes);
    };
    std::vector<Eigen::Affine3f> eWorld(n), eInverse(n);
    auto eigenRow = [&] {
        auto a = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            for (size_t i = 0; i < n; ++i) {
                Eigen::Affine3f local = EigenLocal(params[i]);
                eWorld[i] = (i % 2) ? eWorld[i - 1] * local : local;
                eInverse[i] = eWorld[i].inverse(Eigen::Affine);
            }
            sink += eInverse[n - 1].translation().x();
        }
        return Seconds(a, Clock::now()) * 1e9 / (static_cast<double>(n) * passes);
    };

    // The rows take turns, round after round, so that a busy machine slows
    // them alike; each prints min / median / max over the rounds.
    // One untimed round first: first-use costs (lists, stacks, pages) stay out.
    engineRow();
    glmRow();
    rotatingRow();
    eigenRow();
    std::vector<double> engine, rotating, glmNs, eigenNs;
    for (int round = 0; round < rounds; ++round) {
        engine.push_back(engineRow());
        glmNs.push_back(glmRow());
        rotating.push_back(rotatingRow());
        eigenNs.push_back(eigenRow());
    }
    Spread e = SpreadOf(engine), r = SpreadOf(rotating), g = SpreadOf(glmNs), k = SpreadOf(eigenNs);

    std::printf("%zu transforms (half of them children), %d passes a round, %d rounds\n", n, passes, rounds);
    std::printf("ns a node, min / median / max; ratios of the medians\n");
    auto row = [](const char* name, const Spread& s) {
        std::printf("%-40s %7.1f / %7.1f / %7.1f ns", name, s.min, s.median, s.max);
    };
    row("engine: node update (compose + inverse)", e);
    std::printf("\n");
    row("GLM: same math, mat4", g);
    std::printf("   ratio %5.2f (target 1.5)\n", e.median / g.median);
    row("engine: every angle new each pass", r);
    std::printf("   ratio %5.2f (to GLM)\n", r.median / g.median);
    row("Eigen: same math, Affine3f", k);
    std::printf("   ratio %5.2f\n", e.median / k.median);
    std::printf("(checksum %g)\n", static_cast<double>(sink + Sink(nodes[0]->GetLocalToWorldMtx().m, 12)));

    for (RUDOTransform* t : nodes) t->ClearAllLinks(false);
    for (RUDOTransform* t : nodes) t->Release();
    JBContextMgr::Delete(context);
    return 0;
}
