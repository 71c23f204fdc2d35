// Cost of ease drivers per simulation step: 10k drivers with three plain
// links each, all on transforms, beside a plain loop that eases the same
// number of floats with the same curve in the same run.
// Usage: rudo-sim_ease_bench [drivers, default 10000] [steps, default 120]
// (JB_BENCH_SMOKE set: defaults 200 drivers, 5 steps, a run check only)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-math/JBInterpolate.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTransform.h"
#include "testing/JBBenchTiming.h"

namespace {

using jbbench::Clock;
using jbbench::Seconds;

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    size_t n = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : smoke ? 200 : 10000;
    int steps = argc > 2 ? std::atoi(argv[2]) : smoke ? 5 : 120;
    if (n < 1) n = 1;
    if (steps <= 0) steps = 1;
    JBContext* context = JBContextMgr::Create();
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOActionTree* tree = new RUDOActionTree;
    tree->Retain();
    RUDOAction* root = tree->AffirmRoot();
    const double step = 1.0 / 60.0;
    const float length = static_cast<float>(steps * step * 2);  // still running at the end

    std::vector<RUDOTransform*> transforms(n);
    std::vector<RUDOEaseDriver*> drivers(n);
    const uint32_t ids[3] = {RUDOTransform::Attr(RUDOTransform::ATTR_X_LOC),
                             RUDOTransform::Attr(RUDOTransform::ATTR_Y_LOC),
                             RUDOTransform::Attr(RUDOTransform::ATTR_Z_ROT)};
    for (size_t i = 0; i < n; ++i) {
        transforms[i] = new RUDOTransform;
        transforms[i]->Retain();
        RUDOEaseDriver* d = RUDOEaseDriver::Create();
        d->Retain();
        const float deltas[3] = {10.0f, -5.0f, 90.0f};
        d->SetLinksFromDeltas(transforms[i], JBInterpolate::SMOOTH, ids, deltas, 3);
        d->SetSpan(length);
        d->Attach(root, false);
        drivers[i] = d;
    }
    RUDOActionStackMgr* stack = RUDOActionStackMgr::Get();
    RUDONodeGroup* group = RUDONodeMgr::Get()->GetUpdateGroup();

    // Drivers alone (the action tree's walk included), then with the
    // transforms' updates that they schedule.
    auto a = Clock::now();
    for (int s = 0; s < steps; ++s) {
        root->Update(stack, tree, step);
        group->Update();
    }
    auto b = Clock::now();
    double engine = Seconds(a, b) * 1e9 / (static_cast<double>(n) * steps);

    // The reference: the same increments on plain floats.
    std::vector<float> values(n * 3, 0.0f), deltas = {10.0f, -5.0f, 90.0f};
    std::vector<float> times(n, 0.0f);
    a = Clock::now();
    for (int s = 0; s < steps; ++s) {
        for (size_t i = 0; i < n; ++i) {
            float p0 = times[i] / length;
            times[i] += static_cast<float>(step);
            float p1 = times[i] / length;
            for (int k = 0; k < 3; ++k) {
                float d = deltas[k];
                values[i * 3 + k] += JBInterpolate::Interpolate(JBInterpolate::SMOOTH, 0, d, p1) -
                                     JBInterpolate::Interpolate(JBInterpolate::SMOOTH, 0, d, p0);
            }
        }
    }
    b = Clock::now();
    double plain = Seconds(a, b) * 1e9 / (static_cast<double>(n) * steps);

    std::printf("%zu drivers x 3 links, %d steps; per driver per step\n", n, steps);
    std::printf("%-46s %9.1f ns\n", "engine: driver step + transform update", engine);
    std::printf("%-46s %9.1f ns   ratio %5.1f\n", "plain loop: same eased increments", plain, engine / plain);
    std::printf("(checksum %g %g)\n", static_cast<double>(transforms[n - 1]->mLoc.x),
                static_cast<double>(values[n * 3 - 3]));

    for (RUDOEaseDriver* d : drivers) {
        d->Stop();
        d->Release();
    }
    for (RUDOTransform* t : transforms) t->Release();
    tree->Release();
    JBContextMgr::Delete(context);
    return 0;
}
