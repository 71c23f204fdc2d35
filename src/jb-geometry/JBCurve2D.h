// Curves with evaluation, and the cubic Bezier flattener that turns a curve
// into a polyline within a distance tolerance and an angle tolerance.
//
// Points leave the flattener through a JBAbstractVertexWriter2D.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaVec2D.h"

class JBAbstractVertexWriter2D {
public:
    virtual void WriteVertex(const JBMetaVec2D<float>& v) = 0;
    virtual ~JBAbstractVertexWriter2D() {}
};

class JBCurve2D {
public:
    virtual JBMetaVec2D<float> Evaluate(float t) const = 0;
    virtual ~JBCurve2D() {}
};

class JBCubicCurve2D : public JBCurve2D {};

class JBCubicBezier2D : public JBCubicCurve2D {
public:
    // Codes of FindInflections.
    enum : int {
        INFLECTIONS_NONE = 0,
        INFLECTIONS_ONE = 1,
        INFLECTIONS_TWO = 2,
        INFLECTIONS_CUSP = 3,
        INFLECTIONS_DEGENERATE = 4,  // the curve is treated as a straight line
    };

    JBMetaVec2D<float> mP0, mP1, mP2, mP3;

    JBCubicBezier2D() : mP0{0, 0}, mP1{0, 0}, mP2{0, 0}, mP3{0, 0} {}
    void Init(const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1, const JBMetaVec2D<float>& p2,
              const JBMetaVec2D<float>& p3);

    // t is not clamped.
    JBMetaVec2D<float> Evaluate(float t) const override;
    // de Casteljau at t.
    void Split(float t, JBCubicBezier2D& left, JBCubicBezier2D& right) const;
    // The curve restricted to [t0, t1]; values outside 0..1 extend it.
    void GetSegment(JBCubicBezier2D& out, float t0, float t1) const;
    int FindInflections(float& t1, float& t2) const;
    // Parameter range around an inflection at t that one line approximates
    // within the tolerance.
    void GetInflectionRange(float t, float& t1, float& t2, float tolerance) const;

    // Writes p0 first and p3 last. angle in degrees.
    void Flatten(JBAbstractVertexWriter2D& writer, float tolerance, float angle) const;
    // Length of the flattened polyline.
    float GetFlattenedLength(float tolerance, float angle) const;
};

class JBCubicBezierFlattener2D {
public:
    enum : uint32_t { STEP_PIECE = 0, STEP_POINT = 1 };
    // Six points and three pieces at most; a plan interleaves them, so it
    // holds up to nine steps.
    static constexpr int kMaxPoints = 6;
    static constexpr int kMaxPieces = 3;
    static constexpr int kMaxSteps = kMaxPoints + kMaxPieces;
    // Bound on the points one piece may produce.
    static constexpr int kMaxStepsPerPiece = 1 << 16;

    JBCubicBezierFlattener2D();

    // angle in degrees.
    void Init(const JBCubicBezier2D& curve, float tolerance, float angle);
    bool More() const { return mPlanIdx < mPlanLength; }
    JBMetaVec2D<float> Next();

    int GetPlanLength() const { return mPlanLength; }
    uint32_t GetPlanStep(int i) const { return mPlan[i]; }
    const JBCubicBezier2D& GetPiece(int i) const { return mPieces[i]; }
    const JBMetaVec2D<float>& GetPoint(int i) const { return mPoints[i]; }

private:
    void Plan(const JBCubicBezier2D& c, int code, float t1, float t2, float tolerance);
    // True when every straight span between planned points stays within the
    // tolerance and every piece runs forwards.
    bool PlanIsSound(const JBCubicBezier2D& c, float tolerance) const;
    void AddPoint(const JBMetaVec2D<float>& p, float t);
    void AddPiece(const JBCubicBezier2D& c, float t0, float t1);

    JBCubicBezier2D mPieces[kMaxPieces];
    JBMetaVec2D<float> mPoints[kMaxPoints];
    float mPointParams[kMaxPoints];
    float mPieceParams[kMaxPieces][2];
    uint32_t mPlan[kMaxSteps];
    int mPlanLength;
    int mPointIdx;
    int mPieceIdx;
    int mPlanIdx;
    // Counts while the plan is written.
    int mPointCount;
    int mPieceCount;
    float mTolerance;
    float mAngle;  // radians
    bool mInPiece;
    int mSteps;
    JBCubicBezier2D mWorking;
    JBMetaVec2D<float> mLast;
};
