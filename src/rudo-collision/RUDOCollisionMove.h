// The move solver's two primitive-pair visitors. The constraint accumulator
// turns two touching or overlapping quads (the mover's and an obstacle's,
// both in world space) into move constraints: contact points with the
// surface's tangent and normal and how far the contact reaches along it.
// The overlap resolver sums the pushes that move one quad out of another
// along the axis of least depth.
//
//     RUDOMoveConstraint2D constraints[8];
//     RUDOMoveConstraintAccumulator2D acc(constraints, 8);
//     acc.AccumulateConstraints(mover, 4, obstacle, 4);
//
// Quads are expected counter-clockwise, so that (dir.y, -dir.x) of an edge
// of direction dir points outwards. RUDOCollisionProp::CollisionMove drives
// both (RUDOCollisionMove.cpp).
#pragma once

#include <cstdint>

#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-collision/RUDOCollisionPrimVisitor.h"

class RUDOAbstractDrawShape;

struct RUDOMoveConstraint2D {
    enum : uint32_t { LEAVING = 0, CROSSING = 1, PARALLEL = 2, CORNER = 3 };
    uint32_t mKind;
    JBMetaVec2D<float> mPoint;
    JBMetaVec2D<float> mTangent;
    JBMetaVec2D<float> mNormal;
    JBMetaVec2D<float> mCornerEdgeNormal;
    JBMetaVec2D<float> mCornerTangent;
    float mReachBack;
    float mReachForward;
};

class RUDOMoveConstraintAccumulator2D : public RUDOCollisionPrimVisitor {
public:
    RUDOMoveConstraintAccumulator2D(RUDOMoveConstraint2D* constraints, uint32_t capacity)
        : mConstraints(constraints), mCapacity(capacity) {}

    bool Visit(const RUDOCollisionPrim& a, const RUDOCollisionPrim& b, const JBMetaAffine3D<float>& mtxA,
               const JBMetaAffine3D<float>& mtxB) override;
    // Mover a (n >= 3 corners) against obstacle b (m >= 2 corners).
    void AccumulateConstraints(const JBMetaVec2D<float>* a, uint32_t n, const JBMetaVec2D<float>* b, uint32_t m);
    void PushConstraint(const JBMetaVec2D<float>& point, const JBMetaVec2D<float>& tangent,
                        const JBMetaVec2D<float>& normal, const JBMetaVec2D<float>& e0, const JBMetaVec2D<float>& e1,
                        uint32_t kind);
    void PushCornerConstraint(const JBMetaVec2D<float>& point, const JBMetaVec2D<float>& tangent,
                              const JBMetaVec2D<float>& normal, const JBMetaVec2D<float>& e0,
                              const JBMetaVec2D<float>& e1, const JBMetaVec2D<float>& cornerEdgeNormal,
                              const JBMetaVec2D<float>& cornerTangent);
    void Clear() { mCount = 0; }
    uint32_t GetCount() const { return mCount; }
    const RUDOMoveConstraint2D* GetConstraints() const { return mConstraints; }

private:
    RUDOMoveConstraint2D* mConstraints;
    uint32_t mCount = 0;
    uint32_t mCapacity;
};

class RUDOOverlapResolver : public RUDOCollisionPrimVisitor {
public:
    bool Visit(const RUDOCollisionPrim& a, const RUDOCollisionPrim& b, const JBMetaAffine3D<float>& mtxA,
               const JBMetaAffine3D<float>& mtxB) override;
    // Adds the push that moves polygon a out of polygon b, when they overlap.
    void ResolvePolygons(const JBMetaVec2D<float>* a, uint32_t n, const JBMetaVec2D<float>* b, uint32_t m);
    // Whether p and q overlap on every edge axis of p; the axis and signed
    // depth of least magnitude.
    static bool FindSeparation(const JBMetaVec2D<float>* p, uint32_t n, const JBMetaVec2D<float>* q, uint32_t m,
                               JBMetaVec2D<float>& axis, float& depth);
    static void ProjectPolygon(const JBMetaVec2D<float>& axis, const JBMetaVec2D<float>* p, uint32_t n, float& lo,
                               float& hi);
    void AddPush(float x, float y, float z);
    JBMetaVec3D<float> GetResult() const;

    JBMetaVec3D<float> mSum{0, 0, 0};
    float mCount = 0.0f;
};

// The constraints' debug lines, when the collision prop's styles are on.
void RUDOCollisionDrawConstraints(RUDOAbstractDrawShape& shape, const RUDOMoveConstraint2D* constraints,
                                  uint32_t count);
