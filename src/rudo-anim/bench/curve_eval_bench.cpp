// Curve evaluations per second: the float curve and the quaternion curve
// with 64 keys at random times, each beside a plain binary search over the
// same key times followed by a lerp (floats) or a normalised lerp
// (quaternions), in C++ over plain arrays.
// Usage: rudo-anim_curve_eval_bench [evaluations, default 2000000]
// (JB_BENCH_SMOKE set: default 10000 evaluations, a run check only)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurve.h"
#include "rudo-anim/RUDOAnimCurveQuat.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeys = 64;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Both rates are evaluations per second, scaled to millions for printing. A ratio above 1 means
// the plain reference is faster: 10 M/s for the engine against 20 M/s prints 2.00. An engine rate
// of 0 prints a ratio of 0 instead of dividing by it.
void Report(const char* what, double engine, const char* reference, double ref) {
    std::printf("%-28s %8.2f M/s   %-34s %8.2f M/s   ratio (reference / engine) %5.2f\n", what, engine / 1e6, reference,
                ref / 1e6, engine > 0 ? ref / engine : 0.0);
}

// The reference: first key at or before t by std::upper_bound, then lerp.
float PlainFloat(const std::vector<float>& times, const std::vector<float>& values, float t) {
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // The two end checks above leave t strictly between the first and last key, so upper_bound
    // returns neither begin nor end and both i and i + 1 are valid. With times 0, 1, 2 and t = 1
    // it points at 2, giving i = 1 and u = 0.
    size_t i = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    float u = (t - times[i]) / (times[i + 1] - times[i]);
    return values[i] + (values[i + 1] - values[i]) * u;
}

void PlainQuat(const std::vector<float>& times, const std::vector<JBQuaternion>& values, float t, JBQuaternion& out) {
    size_t i = 0;
    float u = 0;
    if (t >= times.back()) i = times.size() - 1;
    else if (t > times.front()) {
        i = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
        u = (t - times[i]) / (times[i + 1] - times[i]);
    }
    // This also covers the last key, where i + 1 would be past the end: u stays 0 there, so the
    // function returns before reading it.
    if (u == 0) {
        out = values[i];
        return;
    }
    const JBQuaternion &a = values[i], &b = values[i + 1];
    float len = 0;
    for (int k = 0; k < 4; ++k) {
        out.e[k] = a.e[k] + (b.e[k] - a.e[k]) * u;
        len += out.e[k] * out.e[k];
    }
    // A component-wise lerp between two unit quaternions falls short of unit length, so the result
    // is scaled back to 1.
    len = 1.0f / std::sqrt(len);
    for (float& e : out.e) e *= len;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    // A count on the command line wins over the smoke setting. Text that atoi cannot read gives 0,
    // which is raised to 1 so that the rates are never worked out for an empty run.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : smoke ? 10000 : 2000000;
    JBContext* context = JBContextMgr::Create();

    // The fixed seed gives repeated runs of one build the same keys and sample times.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> times(kKeys), values(kKeys);
    std::vector<JBQuaternion> quats(kKeys);
    float t = 0;
    for (int i = 0; i < kKeys; ++i) {
        times[i] = t;
        // Each gap is at least 0.1, so key times strictly rise and the references never divide by
        // a zero interval.
        t += 0.1f + unit(rng);
        values[i] = unit(rng) * 100.0f;
        quats[i].SetEuler(unit(rng) * 90.0f, unit(rng) * 90.0f, unit(rng) * 90.0f);
    }
    std::vector<float> samples(n);
    // Samples stay between the first and last key time, so the timings cover lookup and blending,
    // not times outside the keys.
    for (float& s : samples) s = unit(rng) * times.back();

    RUDOAnimCurve* curve = new RUDOAnimCurve;
    RUDOAnimCurveQuat* qcurve = new RUDOAnimCurveQuat;
    curve->Retain();
    qcurve->Retain();
    curve->ReserveKeys(kKeys);
    qcurve->ReserveKeys(kKeys);
    for (int i = 0; i < kKeys; ++i) {
        curve->SetKey(i, times[i], JBInterpolate::LINEAR, 1.0f);
        curve->SetSample(i, values[i]);
        qcurve->SetKey(i, times[i], JBInterpolate::LINEAR, 1.0f);
        qcurve->SetSample(i, quats[i]);
    }

    // Storing each total in a volatile keeps the optimiser from dropping the timed loops as unused
    // work.
    volatile float sink = 0;
    float acc = 0;
    auto t0 = Clock::now();
    for (float s : samples) acc += curve->GetValueAtTime(s);
    auto t1 = Clock::now();
    sink = acc;
    acc = 0;
    for (float s : samples) acc += PlainFloat(times, values, s);
    auto t2 = Clock::now();
    sink = acc;
    Report("float curve, 64 keys", n / Seconds(t0, t1), "binary search + lerp", n / Seconds(t1, t2));

    acc = 0;
    t0 = Clock::now();
    // One component is enough to make the result count as used, and the reference loop below sums
    // the same one.
    for (float s : samples) acc += qcurve->GetValueAtTime(s).e[1];
    t1 = Clock::now();
    sink = acc;
    acc = 0;
    JBQuaternion q;
    for (float s : samples) {
        PlainQuat(times, quats, s, q);
        acc += q.e[1];
    }
    t2 = Clock::now();
    sink = acc;
    Report("quaternion curve, 64 keys", n / Seconds(t0, t1), "binary search + normalised lerp", n / Seconds(t1, t2));
    (void)sink;

    curve->Release();
    qcurve->Release();
    JBContextMgr::Delete(context);
    return 0;
}
