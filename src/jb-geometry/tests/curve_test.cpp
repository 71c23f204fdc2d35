/*
 * Tests cubic Bezier evaluation, splitting, inflection search and flattening into polylines.
 * Flattening is driven in two ways: Flatten() pushes the vertices into a Collect, while a
 * JBCubicBezierFlattener2D is set up with Init() and then either inspected through its plan or
 * stepped with Next(). Accuracy is judged independently of the flattener, by sampling the curve in
 * double precision and measuring how far the samples lie from the polyline. Random curves come
 * from fixed seeds, and counters make sure that enough of the interesting shapes turned up.
 */
#include "jb-geometry/JBCurve2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Vec = JBMetaVec2D<float>;

// Keeps vertices in the order they are written, so the front and back of pts can be compared with
// the curve's end points.
struct Collect : JBAbstractVertexWriter2D {
    std::vector<Vec> pts;
    void WriteVertex(const Vec& v) override { pts.push_back(v); }
};

JBCubicBezier2D Curve(Vec a, Vec b, Vec c, Vec d) {
    JBCubicBezier2D k;
    k.Init(a, b, c, d);
    return k;
}

// Projects the point onto the segment's line and clamps the parameter to 0..1, so a point past an
// end is measured to that end. From (0,0) to (2,0) with the point (5,4), t is 10/4 = 2.5, clamped
// to 1, and the distance is 5. A zero-length segment uses t = 0, which gives the distance to a.
double SegDist(const Vec& a, const Vec& b, double px, double py) {
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    const double l2 = ex * ex + ey * ey;
    double t = l2 > 0 ? ((px - a.x) * ex + (py - a.y) * ey) / l2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    const double dx = a.x + t * ex - px, dy = a.y + t * ey - py;
    return std::sqrt(dx * dx + dy * dy);
}

// Largest distance from the true curve (sampled densely, in double) to the polyline.
double Deviation(const JBCubicBezier2D& c, const std::vector<Vec>& poly) {
    // The measure runs one way, from curve to polyline. A polyline with fewer than two points has
    // no segment, so best stays at 1e300 and any tolerance check fails.
    double worst = 0;
    for (int i = 0; i <= 2000; ++i) {
        const double t = i / 2000.0, u = 1 - t;
        const double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
        const double x = b0 * c.mP0.x + b1 * c.mP1.x + b2 * c.mP2.x + b3 * c.mP3.x;
        const double y = b0 * c.mP0.y + b1 * c.mP1.y + b2 * c.mP2.y + b3 * c.mP3.y;
        double best = 1e300;
        for (size_t k = 0; k + 1 < poly.size(); ++k) best = std::min(best, SegDist(poly[k], poly[k + 1], x, y));
        worst = std::max(worst, best);
    }
    return worst;
}

void ExpectNear(const Vec& a, const Vec& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

}  // namespace

TEST(Bezier, EvaluateSplitAndSegment) {
    const JBCubicBezier2D c = Curve({0, 0}, {1, 3}, {4, 3}, {5, -1});
    ExpectNear(c.Evaluate(0), c.mP0);
    ExpectNear(c.Evaluate(1), c.mP3);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8: x = (3 + 12 + 5) / 8 = 2.5 and y = (9 + 9 -
    // 1) / 8 = 2.125.
    ExpectNear(c.Evaluate(0.5f), {2.5f, 2.125f});
    JBCubicBezier2D l, r;
    c.Split(0.3f, l, r);
    // Each half has its own 0..1 parameter: s on the left is 0.3 s on the whole curve, and s on
    // the right is 0.3 + 0.7 s.
    for (float s : {0.0f, 0.25f, 0.7f, 1.0f}) {
        ExpectNear(l.Evaluate(s), c.Evaluate(0.3f * s));
        ExpectNear(r.Evaluate(s), c.Evaluate(0.3f + 0.7f * s));
    }
    JBCubicBezier2D seg;
    c.GetSegment(seg, 0, 1);
    ExpectNear(seg.mP0, c.mP0);
    ExpectNear(seg.mP1, c.mP1);
    ExpectNear(seg.mP2, c.mP2);
    ExpectNear(seg.mP3, c.mP3);
    c.Split(0.5f, l, r);
    c.GetSegment(seg, 0.5f, 1);
    ExpectNear(seg.mP0, r.mP0);
    ExpectNear(seg.mP1, r.mP1);
    ExpectNear(seg.mP2, r.mP2);
    ExpectNear(seg.mP3, r.mP3);
    // Outside 0..1 the segment extends the curve.
    c.GetSegment(seg, 1, 2);
    // Halfway through 1..2 is t = 1.5. The weights there are as large as 3.375 and differ in sign,
    // so rounding counts for more and the tolerance is wider.
    ExpectNear(seg.Evaluate(0.5f), c.Evaluate(1.5f), 1e-4f);
}

TEST(Bezier, InflectionTable) {
    struct Case {
        JBCubicBezier2D c;
        int code;
        float t1;
    } cases[] = {
        {Curve({0, 0}, {1, 2}, {2, -1}, {3, 1}), 1, 0.5f}, {Curve({0, 0}, {1, 1}, {0, 1}, {1, 0}), 3, 0.5f},
        {Curve({0, 0}, {0, 1}, {1, 1}, {1, 0}), 0, 0},  // axis-parallel first leg
        {Curve({0, 0}, {1, 1}, {2, 2}, {3, 3}), 4, 0},  // straight line
        {Curve({0, 0}, {1, 1}, {2, 1}, {3, 0}), 4, 0},  // n == 0: symmetric arch
    };
    for (const auto& c : cases) {
        // The -9 start values cannot pass for a valid result, so a search that returns code 1 or 3
        // without setting t1 fails the check.
        float t1 = -9, t2 = -9;
        EXPECT_EQ(c.code, c.c.FindInflections(t1, t2));
        if (c.code == 1 || c.code == 3) {
            EXPECT_NEAR(t1, c.t1, 1e-6f);
        }
    }
    // Two inflections, at 0.35505 and 0.84495 (roots of a quadratic).
    float t1, t2;
    // Setting the cross product of the first and second derivatives to zero gives 10t^2 - 12t + 3
    // = 0 here, so t = (12 -+ sqrt(24)) / 20. The smaller root is expected in t1.
    ASSERT_EQ(2, Curve({0, 0}, {-3, -3}, {-3, -2}, {-2, -3}).FindInflections(t1, t2));
    EXPECT_NEAR(t1, 0.3550510f, 1e-5f);
    EXPECT_NEAR(t2, 0.8449490f, 1e-5f);
}

TEST(Bezier, PlansForTheSpecialCurves) {
    JBCubicBezierFlattener2D f;
    // Cusp: p0, piece [0, 0.5], B(0.5), piece [0.5, 1], p3.
    const JBCubicBezier2D cusp = Curve({0, 0}, {1, 1}, {0, 1}, {1, 0});
    f.Init(cusp, 0.01f, 15);
    ASSERT_EQ(5, f.GetPlanLength());
    // A step of 1 emits a stored point and 0 flattens a piece. Points and pieces are indexed
    // separately, so GetPoint(1) is the cusp between GetPiece(0) and GetPiece(1).
    const uint32_t want[] = {1, 0, 1, 0, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(want[i], f.GetPlanStep(i));
    ExpectNear(f.GetPoint(1), cusp.Evaluate(0.5f));
    ExpectNear(f.GetPiece(0).mP3, cusp.Evaluate(0.5f));
    ExpectNear(f.GetPiece(1).mP0, cusp.Evaluate(0.5f));

    // Axis-parallel first leg: one piece.
    f.Init(Curve({0, 0}, {0, 1}, {1, 1}, {1, 0}), 0.01f, 15);
    ASSERT_EQ(3, f.GetPlanLength());
    EXPECT_EQ(0u, f.GetPlanStep(1));

    // A straight line: exactly p0 and p3.
    Collect line;
    Curve({0, 0}, {1, 2}, {2, 4}, {3, 6}).Flatten(line, 0.01f, 15);
    ASSERT_EQ(2u, line.pts.size());
    ExpectNear(line.pts[1], {3, 6});
    EXPECT_NEAR(Curve({0, 0}, {1, 2}, {2, 4}, {3, 6}).GetFlattenedLength(0.01f, 15), std::sqrt(45.0f), 1e-5f);
}

TEST(Bezier, FirstStepOfAPlainPieceWithoutAngleLimit) {
    // Axis-parallel first leg: no inflection search, one piece; at 180
    // degrees the first step splits exactly at t = 2 sqrt(tol / (3 s2)).
    const JBCubicBezier2D c = Curve({0, 0}, {0, 2}, {3, 2}, {3, 0});
    const float tol = 0.05f;
    // The distance of mP2 from the line through the first leg: |cross| = 6 over a leg length of 2
    // gives 3. The step is then t = 2 sqrt(0.05 / 9), about 0.149.
    const float s2 = std::fabs((c.mP2 - c.mP0).Cross(c.mP1 - c.mP0)) / (c.mP1 - c.mP0).Length();
    const float t = 2 * std::sqrt(tol / (3 * s2));
    JBCubicBezierFlattener2D f;
    f.Init(c, tol, 180);
    ExpectNear(f.Next(), c.mP0);
    ExpectNear(f.Next(), c.Evaluate(t), 1e-5f);
}

// The flattened polyline stays within the distance tolerance of the true
// curve, sampled densely (2001 parameters, in double), on random curves of
// every plan shape, loops and close inflection pairs included.
TEST(Bezier, FlatteningStaysWithinTolerance) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> u(-10, 10);
    int longPlans = 0, inflected = 0;
    for (int i = 0; i < 150; ++i) {
        const JBCubicBezier2D c = Curve({u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)});
        for (float tol : {0.01f, 0.1f, 0.5f}) {
            for (float angle : {10.0f, 180.0f}) {
                Collect out;
                c.Flatten(out, tol, angle);
                ASSERT_GE(out.pts.size(), 2u);
                // The end points must match exactly, not just within the tolerance, so that joined
                // curves leave no gaps.
                EXPECT_EQ(out.pts.front(), c.mP0);
                EXPECT_EQ(out.pts.back(), c.mP3);
                const double dev = Deviation(c, out.pts);
                // The extra 1e-4 leaves room for float rounding in the emitted vertices.
                EXPECT_LE(dev, tol * 1.0 + 1e-4) << "curve " << i << " tol " << tol << " angle " << angle;
            }
        }
        JBCubicBezierFlattener2D f;
        f.Init(c, 0.1f, 10);
        longPlans += f.GetPlanLength() > 6;
        float t1, t2;
        const int code = c.FindInflections(t1, t2);
        inflected += code == 1 || code == 2;
    }
    // Guards the sample itself: without enough inflected curves, the tolerance checks above would
    // say little about plans with several pieces.
    EXPECT_GT(inflected, 25);
    RecordProperty("long_plans", longPlans);
}

TEST(Bezier, AngleToleranceLimitsTheTurnPerStep) {
    const JBCubicBezier2D c = Curve({0, 0}, {0, 10}, {10, 10}, {10, 0});
    Collect out;
    c.Flatten(out, 1.0f, 5);  // a loose distance, a tight angle
    for (size_t k = 0; k + 2 < out.pts.size(); ++k) {
        const Vec a = out.pts[k + 1] - out.pts[k], b = out.pts[k + 2] - out.pts[k + 1];
        // Very short steps have no reliable direction in float, so they are left out of the turn
        // check.
        if (a.Length() < 1e-4f || b.Length() < 1e-4f) continue;
        // atan2 of |cross| and dot gives the unsigned turn from 0 to 180 degrees, left or right
        // alike; 57.29578 converts from radians.
        const float turn = std::atan2(std::fabs(a.Cross(b)), a.Dot(b)) * 57.29578f;
        EXPECT_LE(turn, 5.5f) << k;
    }
    Collect loose;
    c.Flatten(loose, 1.0f, 180);
    // With the same distance tolerance, more points here can only come from the angle limit.
    EXPECT_GT(out.pts.size(), loose.pts.size());
}

// Curves whose first three control points are collinear used to collapse to
// their chord (the step formula sees no curvature). They now subdivide.
TEST(Bezier, CollinearLeadingControlPointsStillFollowTheCurve) {
    const JBCubicBezier2D cases[] = {
        Curve({0, 0}, {1, 1}, {2, 2}, {3, 0}),                                            // degenerate code, yet curved
        Curve({0, 0}, {1, 0.5f}, {2, 1}, {0, 3}), Curve({0, 0}, {0, 0}, {2, 3}, {4, 0}),  // p0 == p1
    };
    for (const auto& c : cases) {
        Collect out;
        c.Flatten(out, 0.05f, 15);
        EXPECT_LE(Deviation(c, out.pts), 0.05 + 1e-4) << out.pts.size();
        // Staying near the curve is not enough: at least four points show that the curve was
        // really subdivided.
        EXPECT_GT(out.pts.size(), 3u);
    }
}

TEST(Bezier, ExhaustedFlattenerRepeatsItsLastPoint) {
    JBCubicBezierFlattener2D f;
    const JBCubicBezier2D c = Curve({0, 0}, {1, 3}, {4, 3}, {5, -1});
    f.Init(c, 0.1f, 15);
    while (f.More()) f.Next();
    // Next() may be called after More() turns false; it must keep returning the end point, so two
    // calls are checked.
    ExpectNear(f.Next(), c.mP3);
    ExpectNear(f.Next(), c.mP3);
}

TEST(Bezier, ZeroToleranceStillTerminates) {
    Collect out;
    Curve({0, 0}, {1, 3}, {4, 3}, {5, -1}).Flatten(out, 0.0f, 15);
    EXPECT_EQ(out.pts.back(), (Vec{5, -1}));
    Collect nan;
    // Every ordered comparison with NaN is false, so a step or loop test on the tolerance could
    // behave unexpectedly. The flattening must still end, and exactly on the last control point.
    Curve({0, 0}, {1, 3}, {4, 3}, {5, -1}).Flatten(nan, std::nanf(""), 15);
    EXPECT_EQ(nan.pts.back(), (Vec{5, -1}));
}

TEST(Bezier, CloseInflectionsKeepTheTolerance) {
    // Two inflections so close that their straight-line ranges overlap.
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> u(-10, 10);
    int found = 0;
    for (int i = 0; i < 3000 && found < 20; ++i) {
        const JBCubicBezier2D c = Curve({u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)});
        float t1, t2;
        // The code is tested first, so t1 and t2 are read only when two inflections were reported.
        // Both must lie inside the curve and be less than 0.15 apart.
        if (c.FindInflections(t1, t2) != 2 || !(t1 > 0 && t2 < 1 && t2 - t1 < 0.15f)) continue;
        ++found;
        Collect out;
        c.Flatten(out, 0.05f, 30);
        EXPECT_LE(Deviation(c, out.pts), 0.05 + 1e-4) << "curve " << i;
    }
    // Fails if the random search found too few such curves, since the loop would otherwise pass
    // having checked almost nothing.
    EXPECT_GT(found, 3);
}
