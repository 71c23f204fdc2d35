// Steering paths: the curve a path-following behaviour walks along. The
// base class is the interface (its queries give the origin); the line path
// is a polyline of 3D points, open or closed into a loop, measured by the
// Euclidean lengths of its segments. Its segment table is a cache of the
// points and the loop flag, rebuilt on the first query after a change.
//
// Degenerate paths never divide by zero: a path without points answers the
// origin, a one-point path (or one of total length 0) its first point, a
// zero-length segment its end.
#pragma once

#include <vector>

#include "jb-math/JBMetaVec3D.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOSteerPath : public RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerPath)
    RUDOSteerPath() { JB_RTTI_INIT(RUDOLuaObject); }

    // --- virtual operations, in slot order ------------------------------------------------
    virtual bool IsLoop() { return false; }
    virtual float GetLength() { return 0.0f; }
    // The path's point nearest to `position`, and its distance along the path.
    virtual JBMetaVec3D<float> FindNearestPoint(const JBMetaVec3D<float>& position, float& distance) {
        distance = 0.0f;
        return {0.0f, 0.0f, 0.0f};
    }
    virtual JBMetaVec3D<float> FindPointOnPath(float distance) { return {0.0f, 0.0f, 0.0f}; }
    virtual const JBMetaVec3D<float>* GetStartPoint() { return nullptr; }
    virtual const JBMetaVec3D<float>* GetEndPoint() { return nullptr; }
};

class RUDOSteerLinePath : public RUDOSteerPath {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerLinePath)
    RUDOSteerLinePath() { JB_RTTI_INIT(RUDOSteerPath); }

    // Segment i runs from point i to point i + 1 (the last of a loop back to
    // point 0); an open path's last entry is empty (mStart < 0).
    struct Segment {
        int32_t mStart = -1;
        int32_t mEnd = -1;
        float mDistanceAtEnd = 0.0f;
        float mLength = 0.0f;
    };

    bool IsLoop() override { return mLoop; }
    float GetLength() override;
    JBMetaVec3D<float> FindNearestPoint(const JBMetaVec3D<float>& position, float& distance) override;
    JBMetaVec3D<float> FindPointOnPath(float distance) override;
    const JBMetaVec3D<float>* GetStartPoint() override { return mPoints.empty() ? nullptr : &mPoints.front(); }
    const JBMetaVec3D<float>* GetEndPoint() override { return mPoints.empty() ? nullptr : &mPoints.back(); }

    // New points are zero; the kept ones keep their values.
    // More points than a path of a game could use: 16 MiB of points and
    // segments at most.
    static constexpr uint32_t kMaxPoints = 1u << 18;
    void ReservePoints(uint32_t count);
    void SetPoint(uint32_t index, const JBMetaVec3D<float>& point);  // 0-based; others ignored
    void SetLoop(bool loop);
    void UpdateSegments();

    bool mSegmentsStale = false;
    std::vector<JBMetaVec3D<float>> mPoints;
    std::vector<Segment> mSegments;
    float mTotalLength = 0.0f;
    bool mLoop = false;
};
