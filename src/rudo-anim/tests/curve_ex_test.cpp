// Extended curve: span modes, Bezier spans against numpy's polynomial roots,
// the root solvers, and what the float curve's own storage yields.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "rudo-anim/RUDOAnimCurveEX.h"
#include "testing/JBTestSupport.h"

namespace {

// Two keys at times 0 and 2, values v and w, with the given span mode.
void TwoKeys(RUDOAnimCurveEX& c, float v, float w, uint32_t mode, RUDOAnimCurveEXKeyParam out = {},
             RUDOAnimCurveEXKeyParam in = {}) {
    c.ReserveKeys(2);
    c.SetKey(0, 0, mode, 1);
    c.SetKey(1, 2, RUDOAnimCurveEX::SPAN_MODE_LINEAR, 1);
    c.SetSampleEX(0, v);
    c.SetSampleEX(1, w);
    c.mParams[0] = out;
    c.mParams[1] = in;
}

TEST_F(AnimTest, ConstantAndLinearSpans) {
    Owned<RUDOAnimCurveEX> c;
    TwoKeys(*c, 1, 5, RUDOAnimCurveEX::SPAN_MODE_CONSTANT);
    EXPECT_EQ(c->GetValueAtTimeEX(0.0f), 1.0f);
    EXPECT_EQ(c->GetValueAtTimeEX(1.999f), 1.0f);
    EXPECT_EQ(c->GetValueAtTimeEX(2.0f), 5.0f);
    c->mKeys[0].mMode = RUDOAnimCurveEX::SPAN_MODE_LINEAR;
    EXPECT_NEAR(c->GetValueAtTimeEX(0.5f), 2.0f, 1e-6f);
    // APPEND carries on by last - first, like the float curve.
    c->mWrapMode = RUDOAnimCurveBase::APPEND;
    EXPECT_NEAR(c->GetValueAtTimeEX(4.5f), 2.0f + 8.0f, 1e-5f);
    // The node's value, the sampled value and the timer's keys are its own.
    RUDOAttribute attr;
    attr.Clear();
    c->RUDOAnimCurveBase::GetValue(attr, 1.0f);
    EXPECT_NEAR(attr.GetFloat(0), 3.0f, 1e-6f);
    c->SetTime(1.0f);
    mgr->Update();
    EXPECT_NEAR(c->mValueEX, 3.0f, 1e-6f);
    EXPECT_EQ(static_cast<RUDOTimerCurve*>(c.p)->GetKeyValue(1), 5.0f);
    // The float curve's storage stays empty and reads as 0, never outside.
    EXPECT_EQ(c->GetValueAtTime(1.0f), 0.0f);
    float min = 1, max = 1;
    c->GetValueRange(0, 2, min, max);
    EXPECT_EQ(min, 0.0f);
}

TEST_F(AnimTest, ZeroHandleBezierIsLinearAndEndsAreExact) {
    Owned<RUDOAnimCurveEX> bezier, linear, thirds;
    TwoKeys(*bezier, -3, 7, RUDOAnimCurveEX::SPAN_MODE_BEZIER);
    TwoKeys(*linear, -3, 7, RUDOAnimCurveEX::SPAN_MODE_LINEAR);
    // Handles a third of the way along: x(u) = u, no cubic or square term.
    TwoKeys(*thirds, -3, 7, RUDOAnimCurveEX::SPAN_MODE_BEZIER, {0, 0, 1.0f / 3, 10.0f / 3},
            {-1.0f / 3, -10.0f / 3, 0, 0});
    for (int i = 1; i < 200; ++i) {
        float t = 2.0f * i / 200.0f;
        EXPECT_NEAR(bezier->GetValueAtTimeEX(t), linear->GetValueAtTimeEX(t), 2e-4f) << t;
        EXPECT_NEAR(thirds->GetValueAtTimeEX(t), linear->GetValueAtTimeEX(t), 2e-4f) << t;
    }
    // Within 0.00001 of a span's ends the key values come back exactly.
    EXPECT_EQ(bezier->GetValueAtTimeEX(0.00001f), -3.0f);
    EXPECT_EQ(bezier->GetValueAtTimeEX(2.0f - 0.00001f), 7.0f);
    EXPECT_EQ(bezier->GetValueAtTimeEX(2.0f), 7.0f);
}

TEST_F(AnimTest, BezierSpansMatchNumpyRoots) {
    JBTEST_REQUIRE_PYTHON("numpy");
    struct Handles {
        float outTime, outValue, inTime, inValue;
    } handles[] = {
        {0.3f, 1.0f, -0.3f, 1.0f}, {0.5f, -1.0f, -0.1f, 3.0f}, {0.05f, 4.0f, -0.9f, -2.0f},
        {0.9f, 0.0f, -0.9f, 0.0f}, {0.0f, 2.0f, 0.0f, 2.0f},
    };
    const float v = 1, w = 4;
    std::vector<float> ts;
    for (int i = 1; i < 40; ++i) ts.push_back(2.0f * i / 40.0f);
    std::ostringstream hs, times;
    for (const Handles& h : handles) hs << h.outTime << " " << h.outValue << " " << h.inTime << " " << h.inValue << " ";
    for (float t : ts) times << t << " ";
    const char* code = R"(
import sys, numpy as np
h = [float(a) for a in sys.argv[1].split()]
ts = [float(a) for a in sys.argv[2].split()]
v, w = 1.0, 4.0
for i in range(len(h)//4):
    ot, ov, it, iv = h[i*4:i*4+4]
    x = [0.0, ot, 1.0 + it, 1.0]; y = [v, v + ov, w + iv, w]
    for t in ts:
        s = t / 2.0
        a = x[3] - 3*x[2] + 3*x[1] - x[0]; b = 3*x[0] - 6*x[1] + 3*x[2]; c = 3*x[1] - 3*x[0]; d = x[0] - s
        r = [z.real for z in np.roots([a, b, c, d]) if abs(z.imag) < 1e-7 and -1e-6 <= z.real <= 1 + 1e-6]
        u = min(max(r[0], 0.0), 1.0)
        print('%.9f' % ((1-u)**3*y[0] + 3*u*(1-u)**2*y[1] + 3*u*u*(1-u)*y[2] + u**3*y[3]))
)";
    std::string out;
    ASSERT_EQ(jbtest::RunPythonCode(code, {hs.str(), times.str()}, &out), 0);
    std::istringstream expected(out);
    for (const Handles& h : handles) {
        Owned<RUDOAnimCurveEX> c;
        TwoKeys(*c, v, w, RUDOAnimCurveEX::SPAN_MODE_BEZIER, {0, 0, h.outTime, h.outValue},
                {h.inTime, h.inValue, 0, 0});
        for (float t : ts) {
            double e;
            ASSERT_TRUE(expected >> e);
            EXPECT_NEAR(c->GetValueAtTimeEX(t), e, 2e-3) << "handles " << h.outTime << "," << h.outValue << " t " << t;
        }
    }
}

TEST_F(AnimTest, RaisedHandlesLiftTheMiddleOfTheSpan) {
    Owned<RUDOAnimCurveEX> c;
    TwoKeys(*c, 0, 2, RUDOAnimCurveEX::SPAN_MODE_BEZIER, {0, 0, 0, 1}, {0, 1, 0, 0});
    EXPECT_GT(c->GetValueAtTimeEX(1.0f), 1.0f + 0.5f);
}

TEST_F(AnimTest, RootSolvers) {
    const float none = RUDOAnimCurveEX::NO_ROOT;
    struct {
        float a, b, c, d, root;
    } cubics[] = {
        {1, 0, 0, -0.125f, 0.5f},          // one real root
        {1, -1.5f, 0.56f, -0.06f, 1.0f},   // roots 0.2, 0.3 and 1: the first candidate is the largest
        {1, 0, 0, 1, none},                // root -1
        {1, -9, 26, -24, none},            // roots 2, 3, 4
        {2, 0, 0, 0, 0.0f},                // d = 0 gives 0
        {1, -1.5f, 0.75f, -0.125f, 0.5f},  // a triple root
        {0, 1, 0, -0.25f, 0.5f},           // no cube: the quadratic
        {0, 0, 2, -1, 0.5f},               // no square either: linear
        {0, 0, 0, 1, none},                // no equation at all
    };
    for (const auto& c : cubics) {
        float r = RUDOAnimCurveEX::SolveCubic(c.a, c.b, c.c, c.d);
        if (c.root == none) {
            EXPECT_EQ(r, none) << c.a << " " << c.b << " " << c.c << " " << c.d;
        } else {
            EXPECT_NEAR(r, c.root, 2e-3f) << c.a << " " << c.b << " " << c.c << " " << c.d;
        }
    }
    // The three-root case yields one of its roots in 0..1.
    float r = RUDOAnimCurveEX::SolveCubic(1, -1.5f, 0.56f, -0.06f);
    EXPECT_TRUE(std::fabs(r - 0.2f) < 1e-3f || std::fabs(r - 0.3f) < 1e-3f || std::fabs(r - 1.0f) < 1e-3f) << r;
    EXPECT_EQ(RUDOAnimCurveEX::SolveQuadratic(1, 0, -4), none);
    EXPECT_NEAR(RUDOAnimCurveEX::SolveQuadratic(1, 0, -0.25f), 0.5f, 1e-6f);
    EXPECT_EQ(RUDOAnimCurveEX::EvalBezier(0, 1, 0, 1, 1, 2, 1, 2, 0), 1.0f);
    EXPECT_EQ(RUDOAnimCurveEX::EvalBezier(0, 1, 0, 1, 1, 2, 1, 2, 1), 2.0f);
    // A Bezier whose x never reaches the asked x gives the marker.
    EXPECT_EQ(RUDOAnimCurveEX::EvalBezier(0, 0, 0.2f, 0, 0.4f, 0, 0.5f, 0, 0.75f), none);
}

}  // namespace
