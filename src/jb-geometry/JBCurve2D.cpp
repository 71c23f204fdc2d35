// Sections: JBCubicBezier2D (evaluation, splitting, inflections, flattening
// front ends); JBCubicBezierFlattener2D (plan, stepping).
#include "jb-geometry/JBCurve2D.h"

#include <algorithm>
#include <cmath>

namespace {

using Vec = JBMetaVec2D<float>;

Vec Lerp(const Vec& a, const Vec& b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

float Cross(const Vec& a, const Vec& b) { return a.x * b.y - a.y * b.x; }

// Distance of p from the segment a-b.
double SegmentDistance(const Vec& a, const Vec& b, const Vec& p) {
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
    const double l2 = ex * ex + ey * ey;
    double t = l2 > 0.0 ? (px * ex + py * ey) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return std::hypot(px - t * ex, py - t * ey);
}

// True when the chord p0 -> p3 stays within tol of the curve. When p1 and p2
// project inside the chord, so does the whole curve (it lies in their convex
// hull), and its distance from the chord is exactly
// |3t(1-t)((1-t) d1 + t d2)| for the signed control point distances d1, d2,
// maximised where its derivative vanishes. Otherwise the hull bounds it: no
// curve point lies farther from the chord than p1 or p2.
bool StepWithin(const JBCubicBezier2D& c, float tol) {
    const double ex = double(c.mP3.x) - c.mP0.x, ey = double(c.mP3.y) - c.mP0.y;
    const double l2 = ex * ex + ey * ey;
    const double x1 = double(c.mP1.x) - c.mP0.x, y1 = double(c.mP1.y) - c.mP0.y;
    const double x2 = double(c.mP2.x) - c.mP0.x, y2 = double(c.mP2.y) - c.mP0.y;
    const double a1 = x1 * ex + y1 * ey, a2 = x2 * ex + y2 * ey;
    if (l2 == 0.0 || a1 < 0.0 || a1 > l2 || a2 < 0.0 || a2 > l2)
        return std::max(SegmentDistance(c.mP0, c.mP3, c.mP1), SegmentDistance(c.mP0, c.mP3, c.mP2)) <= tol;
    const double len = std::sqrt(l2);
    const double d1 = (ex * y1 - ey * x1) / len, d2 = (ex * y2 - ey * x2) / len;
    auto f = [&](double t) { return std::fabs(3.0 * t * (1.0 - t) * ((1.0 - t) * d1 + t * d2)); };
    double worst = 0.0;
    const double A = 3.0 * (d1 - d2), B = 2.0 * d2 - 4.0 * d1, C = d1;
    if (A == 0.0) {
        if (B != 0.0) worst = std::max(worst, f(std::min(1.0, std::max(0.0, -C / B))));
    } else {
        const double disc = B * B - 4.0 * A * C;
        if (disc >= 0.0) {
            const double r = std::sqrt(disc);
            for (double t : {(-B - r) / (2.0 * A), (-B + r) / (2.0 * A)})
                if (t >= 0.0 && t <= 1.0) worst = std::max(worst, f(t));
        }
    }
    return worst <= tol;
}

// Angle between the first leg and the last leg.
float TangentTurn(const JBCubicBezier2D& c) {
    const Vec a = c.mP1 - c.mP0, b = c.mP3 - c.mP2;
    return atan2f(std::fabs(Cross(a, b)), a.Dot(b));
}

}  // namespace

//----------------------------------------------------------------------------
// JBCubicBezier2D
//----------------------------------------------------------------------------

void JBCubicBezier2D::Init(const Vec& p0, const Vec& p1, const Vec& p2, const Vec& p3) {
    mP0 = p0;
    mP1 = p1;
    mP2 = p2;
    mP3 = p3;
}

Vec JBCubicBezier2D::Evaluate(float t) const {
    const float u = 1.0f - t;
    const float b0 = u * u * u, b1 = 3.0f * t * u * u, b2 = 3.0f * t * t * u, b3 = t * t * t;
    return {b0 * mP0.x + b1 * mP1.x + b2 * mP2.x + b3 * mP3.x, b0 * mP0.y + b1 * mP1.y + b2 * mP2.y + b3 * mP3.y};
}

void JBCubicBezier2D::Split(float t, JBCubicBezier2D& left, JBCubicBezier2D& right) const {
    const Vec p01 = Lerp(mP0, mP1, t), p12 = Lerp(mP1, mP2, t), p23 = Lerp(mP2, mP3, t);
    const Vec p012 = Lerp(p01, p12, t), p123 = Lerp(p12, p23, t);
    const Vec mid = Lerp(p012, p123, t);
    const Vec p0 = mP0, p3 = mP3;  // left or right may alias this
    left.Init(p0, p01, p012, mid);
    right.Init(mid, p123, p23, p3);
}

void JBCubicBezier2D::GetSegment(JBCubicBezier2D& out, float t0, float t1) const {
    const Vec qa = Lerp(Lerp(mP0, mP1, t0), Lerp(mP1, mP2, t0), t0);
    const Vec qb = Lerp(Lerp(mP0, mP1, t1), Lerp(mP1, mP2, t1), t1);
    const Vec ra = Lerp(Lerp(mP1, mP2, t0), Lerp(mP2, mP3, t0), t0);
    const Vec rb = Lerp(Lerp(mP1, mP2, t1), Lerp(mP2, mP3, t1), t1);
    const Vec q0 = qa * (1.0f - t0) + ra * t0;
    const Vec q1 = qa * (1.0f - t1) + ra * t1;
    const Vec q2 = qb * (1.0f - t0) + rb * t0;
    const Vec q3 = qb * (1.0f - t1) + rb * t1;
    out.Init(q0, q1, q2, q3);
}

int JBCubicBezier2D::FindInflections(float& t1, float& t2) const {
    const float ax = 3.0f * (mP1.x - mP0.x), ay = 3.0f * (mP1.y - mP0.y);
    const float bx = 3.0f * mP0.x - 6.0f * mP1.x + 3.0f * mP2.x;
    const float by = 3.0f * mP0.y - 6.0f * mP1.y + 3.0f * mP2.y;
    const float cx = 3.0f * mP1.x - mP0.x - 3.0f * mP2.x + mP3.x;
    const float cy = 3.0f * mP1.y - mP0.y - 3.0f * mP2.y + mP3.y;
    const float o = ax * by - ay * bx;
    const float m = bx * cy - by * cx;
    const float n = ax * cy - ay * cx;
    if (ax == 0.0f || ay == 0.0f) return INFLECTIONS_NONE;
    if (n == 0.0f || o == 0.0f) return INFLECTIONS_DEGENERATE;
    if (m == 0.0f) {
        t1 = o / (-3.0f * n);
        return INFLECTIONS_ONE;
    }
    const float h = -0.5f * n / m;
    const float q = h * h - o / (3.0f * m);
    if (q > 0.0f) {
        const float r = std::sqrt(q);
        t1 = h - r;
        t2 = h + r;
        return INFLECTIONS_TWO;
    }
    if (q == 0.0f) {
        t1 = h;
        return INFLECTIONS_CUSP;
    }
    return INFLECTIONS_NONE;
}

void JBCubicBezier2D::GetInflectionRange(float t, float& t1, float& t2, float tolerance) const {
    t1 = t;
    t2 = 1.0f;
    const bool atEnd = !(std::fabs(double(t) - 1.0) > 1e-5);
    JBCubicBezier2D piece;
    if (!atEnd) {
        JBCubicBezier2D left;
        Split(t, left, piece);
    } else {
        GetSegment(piece, 1.0f, 2.0f);
    }
    const Vec leg = piece.mP1 - piece.mP0;
    const float L = leg.Length();
    if (L == 0.0f) return;
    const float s = std::fabs(Cross(mP3 - mP0, leg)) / L;
    const float r = powf(tolerance / s, 0.33333334f);
    if (!atEnd) {
        t1 = t - (1.0f - t) * r;
        t2 = t + (1.0f - t) * r;
    } else {
        t1 = 1.0f - r * 1e-5f;
        t2 = 1.0f + r * 1e-5f;
    }
}

void JBCubicBezier2D::Flatten(JBAbstractVertexWriter2D& writer, float tolerance, float angle) const {
    JBCubicBezierFlattener2D f;
    f.Init(*this, tolerance, angle);
    while (f.More()) writer.WriteVertex(f.Next());
}

float JBCubicBezier2D::GetFlattenedLength(float tolerance, float angle) const {
    JBCubicBezierFlattener2D f;
    f.Init(*this, tolerance, angle);
    if (!f.More()) return 0.0f;
    float length = 0.0f;
    Vec prev = f.Next();
    while (f.More()) {
        const Vec p = f.Next();
        length += (p - prev).Length();
        prev = p;
    }
    return length;
}

//----------------------------------------------------------------------------
// JBCubicBezierFlattener2D
//----------------------------------------------------------------------------

JBCubicBezierFlattener2D::JBCubicBezierFlattener2D()
    : mPlan(),
      mPlanLength(0),
      mPointIdx(0),
      mPieceIdx(0),
      mPlanIdx(0),
      mPointCount(0),
      mPieceCount(0),
      mTolerance(0.0f),
      mAngle(0.0f),
      mInPiece(false),
      mSteps(0),
      mLast{0, 0} {}

void JBCubicBezierFlattener2D::AddPoint(const Vec& p, float t) {
    mPointParams[mPointCount] = t;
    mPoints[mPointCount++] = p;
    mPlan[mPlanLength++] = STEP_POINT;
}

void JBCubicBezierFlattener2D::AddPiece(const JBCubicBezier2D& c, float t0, float t1) {
    mPieceParams[mPieceCount][0] = t0;
    mPieceParams[mPieceCount][1] = t1;
    c.GetSegment(mPieces[mPieceCount++], t0, t1);
    mPlan[mPlanLength++] = STEP_PIECE;
}

void JBCubicBezierFlattener2D::Init(const JBCubicBezier2D& c, float tolerance, float angle) {
    mTolerance = tolerance;
    mAngle = float(double(angle) * 0.017453292519943295);
    mPlanLength = mPointCount = mPieceCount = 0;
    mPointIdx = mPieceIdx = mPlanIdx = 0;
    mInPiece = false;
    mLast = c.mP0;

    float t1 = 0.0f, t2 = 0.0f;
    const int code = c.FindInflections(t1, t2);
    Plan(c, code, t1, t2, tolerance);
    if (!PlanIsSound(c, tolerance)) {
        // The inflection estimates do not hold for this curve (close or
        // overlapping inflections, a straight-line verdict for a curved
        // outline): subdividing the whole curve keeps the tolerance.
        mPlanLength = mPointCount = mPieceCount = 0;
        AddPoint(c.mP0, 0.0f);
        AddPiece(c, 0.0f, 1.0f);
        AddPoint(c.mP3, 1.0f);
    }
}

bool JBCubicBezierFlattener2D::PlanIsSound(const JBCubicBezier2D& c, float tolerance) const {
    int point = 0, piece = 0;
    bool prevPoint = false;
    float prevT = 0.0f;
    for (int i = 0; i < mPlanLength; ++i) {
        if (mPlan[i] == STEP_POINT) {
            const float t = mPointParams[point++];
            if (prevPoint) {
                // A straight span between two planned points.
                if (t < prevT) return false;
                JBCubicBezier2D span;
                c.GetSegment(span, prevT, t);
                if (!StepWithin(span, tolerance)) return false;
            }
            prevPoint = true;
            prevT = t;
        } else {
            if (mPieceParams[piece][0] > mPieceParams[piece][1]) return false;
            ++piece;
            prevPoint = false;
        }
    }
    return true;
}

void JBCubicBezierFlattener2D::Plan(const JBCubicBezier2D& c, int code, float t1, float t2, float tolerance) {
    AddPoint(c.mP0, 0.0f);
    if (code == JBCubicBezier2D::INFLECTIONS_DEGENERATE) {
        AddPoint(c.mP3, 1.0f);
        return;
    }
    if (code == JBCubicBezier2D::INFLECTIONS_CUSP) {
        AddPiece(c, 0.0f, t1);
        AddPoint(c.Evaluate(t1), t1);
        AddPiece(c, t1, 1.0f);
        AddPoint(c.mP3, 1.0f);
        return;
    }

    float v = -1.0f, u = -1.0f, C = 2.0f, w = 2.0f;
    if (code == JBCubicBezier2D::INFLECTIONS_ONE) {
        c.GetInflectionRange(t1, v, u, tolerance);
    } else if (code == JBCubicBezier2D::INFLECTIONS_TWO) {
        c.GetInflectionRange(t1, v, u, tolerance);
        c.GetInflectionRange(t2, C, w, tolerance);
        if (C > v && C < u) u = C;
    }
    const bool firstOut = u < 0.0f || v > 1.0f;
    const bool secondOut = w < 0.0f || C > 1.0f;

    if (firstOut && secondOut) {
        AddPiece(c, 0.0f, 1.0f);
        AddPoint(c.mP3, 1.0f);
        return;
    }
    const float l = firstOut ? C : v;
    const float f = firstOut ? w : u;
    const float h = firstOut ? 2.0f : C;
    const float g = firstOut ? 2.0f : w;

    const bool inside = 0.0f < l && l < f && f < 1.0f;
    const bool startsBefore = l < 0.0f && 0.0f < f && f < 1.0f;
    const bool endsAfter = 0.0f < l && l < 1.0f && 1.0f < f;
    if (inside || startsBefore || endsAfter) {
        if (firstOut || secondOut) {
            if (!(l < 0.0f)) {
                AddPiece(c, 0.0f, l);
                AddPoint(c.Evaluate(l), l);
            }
            if (!(f > 1.0f)) {
                AddPoint(c.Evaluate(f), f);
                AddPiece(c, f, 1.0f);
            }
        } else if (!endsAfter) {
            const bool secondInside = 0.0f < h && h < g && g < 1.0f;
            const bool secondEndsAfter = 0.0f < h && h < 1.0f && 1.0f < g;
            if (secondInside || secondEndsAfter) {
                if (!(l < 0.0f)) {
                    AddPiece(c, 0.0f, l);
                    AddPoint(c.Evaluate(l), l);
                }
                if (u > C) {
                    AddPoint(c.Evaluate(C), C);
                    AddPoint(c.Evaluate(u), u);
                } else {
                    AddPoint(c.Evaluate(f), f);
                    AddPiece(c, f, C);
                    AddPoint(c.Evaluate(C), C);
                }
                if (secondInside) {
                    AddPoint(c.Evaluate(g), g);
                    AddPiece(c, g, 1.0f);
                }
            }
        }
    }
    AddPoint(c.mP3, 1.0f);
}

Vec JBCubicBezierFlattener2D::Next() {
    if (!More() && !mInPiece) return mLast;
    if (!mInPiece) {
        const uint32_t step = mPlan[mPlanIdx++];
        if (step == STEP_POINT) {
            mLast = mPoints[mPointIdx++];
            return mLast;
        }
        mWorking = mPieces[mPieceIdx++];
        mInPiece = true;
        mSteps = 0;
        // Coincident control points are left as they are: moving one would
        // flatten a different curve. A zero first leg reads as "no
        // curvature" below and the piece is halved until it is flat.
    }

    JBCubicBezier2D& w = mWorking;
    const Vec leg = w.mP1 - w.mP0;
    const float d = leg.Length();
    const float s2 = d != 0.0f ? std::fabs(Cross(w.mP2 - w.mP0, leg)) / d : 0.0f;
    float t = s2 != 0.0f ? 2.0f * std::sqrt(mTolerance / (3.0f * s2)) : 2.0f;

    // The step formula reads the piece as a parabola. Where that fails (p2 on
    // the first leg's line, loops, the cubic term near an inflection) the
    // chord of a step can leave the tolerance, so every chord is also held
    // to the control-polygon bound: a piece that is not yet flat is halved,
    // a step that is too long is shortened like one that turns too far.
    if (t > 1.0f && (!StepWithin(w, mTolerance) || TangentTurn(w) > mAngle)) t = 0.5f;
    // A zero or invalid tolerance would never let a piece finish.
    if (++mSteps > kMaxStepsPerPiece) t = 2.0f;

    if (t <= 1.0f) {
        JBCubicBezier2D left, right;
        for (int i = 0; i < 50; ++i) {
            w.Split(t, left, right);
            if (!(TangentTurn(left) > mAngle) && StepWithin(left, mTolerance)) break;
            t /= 1.75f;
        }
        mWorking = right;
        mLast = mWorking.mP0;
        return mLast;
    }
    mInPiece = false;
    mLast = w.mP3;
    return mLast;
}
