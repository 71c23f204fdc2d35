// Bezier paths and the path stepper: segments, evaluation, flattened length
// against a dense numpy sampling, and the stepper's equal steps.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "rudo-anim/RUDOPathStepper.h"
#include "testing/JBTestSupport.h"

namespace {

using Vec = JBMetaVec2D<float>;

void SetPoints(RUDOPath& path, const std::vector<Vec>& points) {
    path.Reserve(static_cast<uint32_t>(points.size()));
    for (uint32_t i = 0; i < points.size(); ++i) path.SetPoint(i, points[i].x, points[i].y);
}

std::vector<Vec> Walk(RUDOPathStepper& stepper, size_t limit = 10000) {
    std::vector<Vec> out;
    while (stepper.More() && out.size() < limit) out.push_back(stepper.Next());
    return out;
}

// A straight run as a Bezier segment with its handles on the line.
void Line(std::vector<Vec>& pts, Vec a, Vec b) {
    if (pts.empty()) pts.push_back(a);
    pts.push_back(a + (b - a) * (1.0f / 3));
    pts.push_back(a + (b - a) * (2.0f / 3));
    pts.push_back(b);
}

TEST_F(AnimTest, SegmentsAndEvaluation) {
    Owned<RUDOPath> path;
    const struct {
        uint32_t points, segments;
    } counts[] = {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {10, 3}};
    for (const auto& c : counts) {
        path->Reserve(c.points);
        EXPECT_EQ(path->GetSegmentCount(), c.segments) << c.points;
    }
    SetPoints(*path, {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, -2}, {7, -2}, {8, 0}, {99, 99}});
    Vec p = path->Evaluate(0.0f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    p = path->Evaluate(0.5f);
    EXPECT_EQ(p.x, 4.0f) << "the joint of two segments";
    EXPECT_EQ(p.y, 0.0f);
    p = path->Evaluate(1.0f);
    EXPECT_EQ(p.x, 8.0f) << "the end of the last whole segment, not the extra point";
    EXPECT_EQ(p.y, 0.0f);
    // A quarter is the middle of the first segment: (P0 + 3P1 + 3P2 + P3) / 8.
    p = path->Evaluate(0.25f);
    EXPECT_NEAR(p.x, 2.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.5f, 1e-6f);
    // Limited to 0..1; a t that is not a number reads as 0.
    EXPECT_EQ(path->Evaluate(7.0f).x, 8.0f);
    EXPECT_EQ(path->Evaluate(-3.0f).x, 0.0f);
    EXPECT_EQ(path->Evaluate(std::numeric_limits<float>::quiet_NaN()).x, 0.0f);

    // Setting outside the points changes nothing; no segment: the first point.
    path->Reserve(2);
    path->SetPoint(2, 5, 5);
    EXPECT_EQ(path->mPoints.Size(), 2u);
    EXPECT_EQ(path->Evaluate(0.7f).x, 0.0f);
    path->Reserve(0);
    EXPECT_EQ(path->Evaluate(0.7f).x, 0.0f);
}

TEST_F(AnimTest, FlattenedLengthMatchesDenseNumpySampling) {
    JBTEST_REQUIRE_PYTHON("numpy");
    const std::vector<Vec> pts = {{0, 0}, {30, 80}, {70, -40}, {100, 20}, {130, 80}, {160, 100}, {200, 0}};
    Owned<RUDOPath> path;
    SetPoints(*path, pts);
    std::ostringstream args;
    for (const Vec& v : pts) args << v.x << " " << v.y << " ";
    const char* code = R"(
import sys, numpy as np
v = np.array([float(a) for a in sys.argv[1].split()]).reshape(-1, 2)
u = np.linspace(0.0, 1.0, 200001)[:, None]
total = 0.0
for s in range((len(v) - 1) // 3):
    p0, p1, p2, p3 = v[3*s:3*s+4]
    c = (1-u)**3*p0 + 3*u*(1-u)**2*p1 + 3*u*u*(1-u)*p2 + u**3*p3
    total += np.sum(np.hypot(*np.diff(c, axis=0).T))
print('%.6f' % total)
)";
    std::string out;
    ASSERT_EQ(jbtest::RunPythonCode(code, {args.str()}, &out), 0);
    const double truth = std::stod(out);

    path->Bless();
    EXPECT_EQ(path->mSegmentLengths.Size(), 2u);
    EXPECT_NEAR(path->mSegmentLengths[0] + path->mSegmentLengths[1], path->mLength, 1e-3f);
    EXPECT_LE(path->mLength, truth + 1e-3) << "a chord is never longer than its arc";
    EXPECT_NEAR(path->mLength, truth, truth * 2e-3);
    const float defaultLength = path->mLength;

    path->mFlatness = 0.001f;
    path->mAngle = 2.0f;
    path->Bless();
    EXPECT_NEAR(path->mLength, truth, truth * 1e-4);
    path->mFlatness = 20.0f;
    path->mAngle = 90.0f;
    path->Bless();
    EXPECT_LT(path->mLength, defaultLength) << "coarser thresholds measure a shorter polyline";
}

TEST_F(AnimTest, StepperWorkedExamples) {
    std::vector<Vec> pts;
    Line(pts, {0, 0}, {10, 0});
    Owned<RUDOPath> path;
    SetPoints(*path, pts);
    Owned<RUDOPathStepper> stepper;

    // Never blessed: length 0, one point.
    stepper->Start(path.p, 3.0f);
    std::vector<Vec> walked = Walk(*stepper);
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].x, 0.0f);

    path->Bless();
    ASSERT_NEAR(path->mLength, 10.0f, 1e-4f);
    stepper->Start(path.p, 3.0f);
    EXPECT_EQ(stepper->mPathLength, path->mLength);
    walked = Walk(*stepper);
    ASSERT_EQ(walked.size(), 4u);
    for (size_t i = 0; i < walked.size(); ++i) {
        EXPECT_NEAR(walked[i].x, 3.0f * i, 1e-4f);
        EXPECT_EQ(walked[i].y, 0.0f);
    }

    // A step of 0 or less (or not a number) gives one point, never an endless walk.
    for (float step : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        stepper->Start(path.p, step);
        EXPECT_EQ(stepper->mStepCount, 0u);
        EXPECT_EQ(Walk(*stepper).size(), 1u) << step;
    }
    // A tiny step is bounded: the count stays below the largest index.
    stepper->Start(path.p, 1e-30f);
    EXPECT_LT(stepper->mStepCount, 0xFFFFFFFFu);
}

TEST_F(AnimTest, StepperCrossesSegmentJoints) {
    std::vector<Vec> pts;
    Line(pts, {0, 0}, {4, 0});
    Line(pts, {4, 0}, {4, 3});
    Owned<RUDOPath> path;
    SetPoints(*path, pts);
    path->Bless();
    Owned<RUDOPathStepper> stepper;
    stepper->Start(path.p, 1.0f);
    std::vector<Vec> walked = Walk(*stepper);
    const Vec expected[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}};
    ASSERT_EQ(walked.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(walked[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(walked[i].y, expected[i].y, 1e-4f) << i;
    }
    // A distance past the end gives the end of the last edge.
    stepper->Start(path.p, 1.0f);
    stepper->mStepCount = 20;
    walked = Walk(*stepper);
    EXPECT_NEAR(walked.back().x, 4.0f, 1e-4f);
    EXPECT_NEAR(walked.back().y, 3.0f, 1e-4f);
}

TEST_F(AnimTest, StepperIgnoresThePathThresholdsAndSurvivesACutPath) {
    const std::vector<Vec> pts = {{0, 0}, {30, 80}, {70, -40}, {100, 20}, {130, 80}, {160, 100}, {200, 0}};
    Owned<RUDOPath> path;
    SetPoints(*path, pts);
    path->Bless();
    Owned<RUDOPathStepper> stepper;
    stepper->Start(path.p, 5.0f);
    std::vector<Vec> first = Walk(*stepper);
    // Consecutive points are one step apart along the polyline: as chords,
    // never further than a step, and close to it.
    for (size_t i = 1; i < first.size(); ++i) {
        float d = (first[i] - first[i - 1]).Length();
        EXPECT_LE(d, 5.0f + 1e-3f) << i;
        EXPECT_GT(d, 4.0f) << i;
    }
    // The walk reaches the last edge: seven steps just short of the length
    // end just short of the end point.
    stepper->Start(path.p, path->mLength / 7.0f * 0.999f);
    std::vector<Vec> seven = Walk(*stepper);
    ASSERT_EQ(seven.size(), 8u);
    EXPECT_LT((seven.back() - pts.back()).Length(), 0.5f);
    EXPECT_GT((seven.back() - pts.back()).Length(), 0.0f);

    path->mFlatness = 5.0f;
    path->mAngle = 60.0f;
    path->Bless();
    stepper->Start(path.p, 5.0f);
    std::vector<Vec> second = Walk(*stepper);
    ASSERT_GT(second.size(), 10u);
    for (size_t i = 0; i < second.size() && i < first.size(); ++i) {
        EXPECT_EQ(second[i].x, first[i].x) << i;
        EXPECT_EQ(second[i].y, first[i].y) << i;
    }

    // The path cut down under a running stepper: it stays on what it has.
    stepper->Start(path.p, 5.0f);
    path->Reserve(4);
    std::vector<Vec> cut = Walk(*stepper);
    EXPECT_EQ(cut.size(), stepper->mStepCount + 1u);
    // Never started: one point at the origin is all "next" can say.
    Owned<RUDOPathStepper> idle;
    EXPECT_TRUE(idle->More());
    EXPECT_EQ(idle->Next().x, 0.0f);
    EXPECT_FALSE(idle->More());
}

}  // namespace
