// The primitive-pair visitors: every primitive of one collision prop
// against every primitive of another, each with its prop's local-to-world
// matrix. RUDOOverlap is the overlap test of two primitives; its OnOverlap
// hears of each quad pair found overlapping.
//
//     MyOverlap visitor;                     // derives from RUDOOverlap
//     RUDOCollisionPrimVisitor::VisitProps(visitor, propA, propB);
#pragma once

#include <cstdint>

#include "jb-math/JBBox.h"
#include "jb-math/JBMetaAffine3D.h"

class RUDOCollisionProp;
struct RUDOCollisionPrim;

class RUDOCollisionPrimVisitor {
public:
    RUDOCollisionPrimVisitor() = default;
    virtual ~RUDOCollisionPrimVisitor() = default;

    // One pair; the base does nothing. Answers whether the pair overlaps as
    // far as the visitor tells.
    virtual bool Visit(const RUDOCollisionPrim& a, const RUDOCollisionPrim& b, const JBMetaAffine3D<float>& mtxA,
                       const JBMetaAffine3D<float>& mtxB);

    // Sets both props, then visits their primitive pairs. A prop without a
    // shape takes part as one box made of its model bounds.
    static void VisitProps(RUDOCollisionPrimVisitor& visitor, RUDOCollisionProp& propA, RUDOCollisionProp& propB);

    RUDOCollisionProp* mPropA = nullptr;
    RUDOCollisionProp* mPropB = nullptr;
};

class RUDOOverlap : public RUDOCollisionPrimVisitor {
public:
    // Box and box: whether the stored boxes overlap (no report). Quad and
    // quad: in world space; OnOverlap with the rect around the intersection
    // points when bounds are asked for, else with the empty bounds. Every
    // other pairing: no overlap.
    bool Visit(const RUDOCollisionPrim& a, const RUDOCollisionPrim& b, const JBMetaAffine3D<float>& mtxA,
               const JBMetaAffine3D<float>& mtxB) override;
    virtual void OnOverlap(const JBBounds& bounds) { (void)bounds; }

    bool mCalculateBounds = false;
};
