// RUDOVectorStyle: how a vector shape is filled, stroked, extruded and lit,
// and the drawing transform that places it; a plain record copied by value
// into every shape. RUDOVectorLineJoin and the outline operations below turn
// one contour into the offset outline of one side of a stroke.
#pragma once

#include <cstdint>

#include "jb-math/JBColorVec.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-math/JBMetaVec2D.h"

// One record per contour vertex: the point, the unit direction to the next
// vertex, the unit (right-hand) normal of the edge leaving it, the unit
// vector the outline corner is pushed along, and whether it ends a polyline.
struct RUDOVectorLineJoin {
    JBMetaVec2D<float> mVertex;
    JBMetaVec2D<float> mDirection;
    JBMetaVec2D<float> mNormal;
    JBMetaVec2D<float> mJoinNormal;
    bool mIsCap;

    // Fills `count` records (count >= 2, >= 3 when closed), in the given
    // order or reversed, with normals flipped to the left when `flip`.
    static void ComputeJoins(RUDOVectorLineJoin* joins, const JBMetaVec2D<float>* vertices, uint32_t count, bool open,
                             bool forward, bool flip);
    // The angle of a unit vector in [0, 2 pi).
    static float GetAngle(const JBMetaVec2D<float>& v);
};

struct RUDOVectorStyle {
    enum : uint8_t { FILL_NONE = 0, FILL_SOLID = 1 };
    enum : uint8_t { LINE_NONE = 0, LINE_VECTOR = 1 };
    enum : uint8_t { STROKE_NONE = 0, STROKE_CENTER = 1, STROKE_INTERIOR = 2, STROKE_EXTERIOR = 3 };
    enum : uint8_t { JOIN_BEVEL = 0, JOIN_MITER = 1, JOIN_ROUND = 2 };
    enum : uint8_t { CAP_BUTT = 0, CAP_POINTY = 1, CAP_ROUND = 2, CAP_SQUARE = 3 };

    uint8_t mFillStyle;
    JBColorVec mFillColor;
    uint8_t mLineStyle;
    JBColorVec mLineColor;
    float mLineWidth;
    uint8_t mStrokeStyle;
    JBColorVec mStrokeColor;
    float mStrokeWidth;
    float mStrokeDepthBias;
    uint8_t mJoinStyle;
    uint8_t mCapStyle;
    float mMiterLimit;
    uint8_t mWindingRule;
    uint16_t mCircleResolution;
    float mExtrude;
    float mZOffset;  // extrude base: z of the wall bottoms
    float mLightVec[3];
    JBColorVec mLightColor;
    uint8_t mLightCurve;
    JBColorVec mShadowColor;
    uint8_t mShadowCurve;
    JBMetaAffine2D<float> mDrawingToWorld;
    JBMetaAffine2D<float> mWorldToDrawing;
    int32_t mFillExtraID;
    int32_t mStrokeExtraID;
    float mMergeNormals;

    RUDOVectorStyle() { Init(); }
    void Init();
    float GetMergeCosine() const;
    // Sets the drawing transform and recomputes its inverse (a singular
    // transform is its own inverse).
    void SetDrawingToWorld(const JBMetaAffine2D<float>& mtx);
    void UpdateInverse();

    // Points of the offset outline of the records at width `width`
    // (`exact`: the vertices themselves); counts only when `out` is null.
    uint32_t OffsetOutline(JBMetaVec2D<float>* out, const RUDOVectorLineJoin* joins, uint32_t count, float width,
                           bool exact) const;
    // The counter-clockwise arc from unit direction `from` to `to` around
    // `center`; writes through and advances `cursor` when it is set.
    uint32_t AppendArc(JBMetaVec2D<float>** cursor, const JBMetaVec2D<float>& center, const JBMetaVec2D<float>& from,
                       const JBMetaVec2D<float>& to, float radius) const;
    uint32_t GetArcSteps(float angle) const;
};
