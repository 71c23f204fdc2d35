// A 2D path of joined cubic Bezier segments, built point by point: segment i
// runs through control points 3i .. 3i + 3, so neighbours share an end point
// and points past the last whole segment are ignored. "Bless" measures each
// segment's flattened length for the stepper.
#pragma once

#include "jb-core/JBLeanArray.h"
#include "jb-geometry/JBCurve2D.h"
#include "jb-math/JBMetaVec2D.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOPath : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOPath)
    RUDOPath() { JB_RTTI_INIT(RUDOLuaObject); }

    uint32_t GetSegmentCount() const {
        return mPoints.Size() == 0 ? 0u : static_cast<uint32_t>((mPoints.Size() - 1) / 3);
    }
    // Segment i; i must be below the segment count.
    JBCubicBezier2D GetSegment(uint32_t i) const;
    void Bless();
    // t in 0..1, spread evenly over the segments whatever their lengths. A
    // path without a segment gives its first point, or the origin.
    JBMetaVec2D<float> Evaluate(float t) const;
    // Keeps the first points that still fit; new ones are the origin.
    // The most points a path holds (32 MiB of them).
    static constexpr uint32_t kMaxPoints = 1u << 22;
    bool Reserve(uint32_t count);
    void SetPoint(uint32_t index, float x, float y) {
        if (index < mPoints.Size()) mPoints[index] = JBMetaVec2D<float>{x, y};
    }

    JBLeanArray<JBMetaVec2D<float>> mPoints;
    JBLeanArray<float> mSegmentLengths;
    float mFlatness = 0.125f;
    float mAngle = 15.0f;
    float mLength = 0.0f;
};
