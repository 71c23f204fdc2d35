// Walks a path in steps of equal length along its flattened polyline,
// handing out one point per step: step count + 1 points at distances 0, s,
// 2s, ... (a distance past the end gives the end of the last edge).
//
//     stepper->Start(path, 3.0f);         // path length 10: 4 points
//     while (stepper->More()) Use(stepper->Next());
#pragma once

#include "rudo-anim/RUDOPath.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOPathStepper : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOPathStepper)
    RUDOPathStepper() { JB_RTTI_INIT(RUDOLuaObject); }

    // Takes the path's segment count and length as they are now (its last
    // "bless"). A step length of 0 or less, or one that is not a number,
    // gives a single point.
    void Start(RUDOPath* path, float stepLength);
    bool More() const { return mStepIndex <= mStepCount; }
    JBMetaVec2D<float> Next();
    // The next point of the flattened polyline, moving to the next segment
    // when this one runs out.
    JBMetaVec2D<float> NextPoint();

    uint32_t mStepIndex = 0;
    uint32_t mStepCount = 0;
    float mStepLength = 0.0f;
    float mWalked = 0.0f;
    float mEdgeLength = 0.0f;
    JBMetaVec2D<float> mEdgeStart{0, 0}, mEdgeEnd{0, 0}, mNextPoint{0, 0};
    RUDOLuaSharedPtr<RUDOPath> mPath;
    JBCubicBezierFlattener2D mFlattener;
    uint64_t mSegmentIndex = 0;
    uint64_t mSegmentCount = 0;
    float mPathLength = 0.0f;

private:
    // The flattener on a segment with the stepper's fixed tolerances; false
    // when the path no longer has that segment.
    bool StartSegment(uint64_t index);
    void MoveEdge(const JBMetaVec2D<float>& next);
};
