// Path stepper: walking the flattened polyline in equal steps.
#include "rudo-anim/RUDOPathStepper.h"

namespace {
// The stepper's own tolerances, whatever thresholds the path has.
constexpr float kFlatness = 0.125f;
constexpr float kAngle = 15.0f;
// Step counts stay below the largest index so that "more" ends.
constexpr double kMaxStepCount = 4294967294.0;
}  // namespace

bool RUDOPathStepper::StartSegment(uint64_t index) {
    // The path may have been cut down since "start": never read past it.
    RUDOPath* path = mPath.Get();
    if (!path || index >= path->GetSegmentCount()) {
        mFlattener = JBCubicBezierFlattener2D();
        return false;
    }
    mFlattener.Init(path->GetSegment(static_cast<uint32_t>(index)), kFlatness, kAngle);
    return true;
}

void RUDOPathStepper::Start(RUDOPath* path, float stepLength) {
    mPath.Set(this, path);
    mSegmentCount = path ? path->GetSegmentCount() : 0;
    mPathLength = path ? path->mLength : 0.0f;
    mSegmentIndex = 0;
    StartSegment(0);
    mStepIndex = 0;
    const double count = double(mPathLength) / double(stepLength);
    // A step of 0 or less (or a length that is not a number) is one point,
    // never an endless walk or an undefined conversion.
    if (!(stepLength > 0.0f) || !(count >= 0.0)) mStepCount = 0;
    else mStepCount = static_cast<uint32_t>(count < kMaxStepCount ? count : kMaxStepCount);
    mStepLength = stepLength;
    mWalked = 0.0f;
    mEdgeLength = 0.0f;
    mEdgeStart = mEdgeEnd = mNextPoint = JBMetaVec2D<float>{0, 0};
    if (mFlattener.More()) {
        mEdgeStart = NextPoint();
        mEdgeEnd = NextPoint();
        mNextPoint = NextPoint();
        mEdgeLength = (mEdgeEnd - mEdgeStart).Length();
    }
}

JBMetaVec2D<float> RUDOPathStepper::NextPoint() {
    const JBMetaVec2D<float> point = mFlattener.Next();
    if (mFlattener.More()) return point;
    if (mSegmentIndex + 1 < mSegmentCount) {
        ++mSegmentIndex;
        // The new segment's first point is the joint already handed out.
        if (StartSegment(mSegmentIndex) && mFlattener.More()) mFlattener.Next();
    }
    return point;
}

void RUDOPathStepper::MoveEdge(const JBMetaVec2D<float>& next) {
    mEdgeStart = mEdgeEnd;
    mEdgeEnd = mNextPoint;
    mNextPoint = next;
    mWalked += mEdgeLength;
    mEdgeLength = (mEdgeEnd - mEdgeStart).Length();
}

JBMetaVec2D<float> RUDOPathStepper::Next() {
    const float d = float(mStepIndex) * mStepLength;
    while (d > mWalked + mEdgeLength && mFlattener.More()) {
        MoveEdge(NextPoint());
        if (d > mWalked + mEdgeLength && !mFlattener.More()) MoveEdge(mNextPoint);
    }
    float u = mEdgeLength > 0.0f ? (d - mWalked) / mEdgeLength : 0.0f;
    if (!(u > 0.0f)) u = 0.0f;
    if (u > 1.0f) u = 1.0f;
    ++mStepIndex;
    return mEdgeStart + (mEdgeEnd - mEdgeStart) * u;
}
