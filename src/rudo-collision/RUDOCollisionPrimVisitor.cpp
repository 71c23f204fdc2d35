/*
 * Pairs up the primitives of two collision props and tests single pairs for overlap. VisitProps
 * walks the pairs and hands each to the visitor's Visit, with the first prop's primitive and
 * matrix always first. RUDOOverlap's Visit then chooses a test by the two kinds and reports
 * overlapping quads through OnOverlap.
 */
#include "rudo-collision/RUDOCollisionPrimVisitor.h"

#include "rudo-collision/RUDOCollisionProp.h"
#include "rudo-collision/RUDOCollisionShape.h"

bool RUDOCollisionPrimVisitor::Visit(const RUDOCollisionPrim&, const RUDOCollisionPrim&, const JBMetaAffine3D<float>&,
                                     const JBMetaAffine3D<float>&) {
    return false;
}

void RUDOCollisionPrimVisitor::VisitProps(RUDOCollisionPrimVisitor& visitor, RUDOCollisionProp& propA,
                                          RUDOCollisionProp& propB) {
    // Set before the first Visit, so that a visitor can tell which props a pair belongs to.
    visitor.mPropA = &propA;
    visitor.mPropB = &propB;
    RUDOCollisionShape* shapeA = propA.GetCollisionShape();
    RUDOCollisionShape* shapeB = propB.GetCollisionShape();
    const JBMetaAffine3D<float>& mtxA = propA.GetLocalToWorldMtx();
    const JBMetaAffine3D<float>& mtxB = propB.GetLocalToWorldMtx();
    if (shapeA && shapeB) {
        for (uint64_t i = 0; i < shapeA->GetCount(); ++i) {
            const RUDOCollisionPrim* a = shapeA->GetPrim(i);
            if (!a) continue;
            for (uint64_t j = 0; j < shapeB->GetCount(); ++j) {
                const RUDOCollisionPrim* b = shapeB->GetPrim(j);
                // The answer is ignored: an overlap doesn't end the walk, and visitors must keep
                // their own results.
                if (b) visitor.Visit(*a, *b, mtxA, mtxB);
            }
        }
        return;
    }
    // A prop without a shape stands in as the box of its model bounds.
    auto boundsBox = [](RUDOCollisionProp& prop) {
        RUDOCollisionPrim box;
        box.mKind = RUDOCollisionPrim::BOX;
        box.mBox = prop.GetBounds().mBox;
        box.mBounds = box.mBox;
        return box;
    };
    if (!shapeA && !shapeB) {
        RUDOCollisionPrim a = boundsBox(propA), b = boundsBox(propB);
        visitor.Visit(a, b, mtxA, mtxB);
        return;
    }
    // Stands in for whichever prop lacks a shape. A shape with no primitives is still a shape, so
    // it gives no visits rather than a box.
    RUDOCollisionPrim stand = boundsBox(shapeA ? propB : propA);
    RUDOCollisionShape* shape = shapeA ? shapeA : shapeB;
    for (uint64_t i = 0; i < shape->GetCount(); ++i) {
        const RUDOCollisionPrim* p = shape->GetPrim(i);
        if (!p) continue;
        // Keeps propA's side first whichever prop has the shape, since visitors may treat a as the
        // mover.
        if (shapeA) visitor.Visit(*p, stand, mtxA, mtxB);
        else visitor.Visit(stand, *p, mtxA, mtxB);
    }
}

bool RUDOOverlap::Visit(const RUDOCollisionPrim& a, const RUDOCollisionPrim& b, const JBMetaAffine3D<float>& mtxA,
                        const JBMetaAffine3D<float>& mtxB) {
    switch (RUDOCollisionPrim::PairCode(a.mKind, b.mKind)) {
        case RUDOCollisionPrim::PairCode(RUDOCollisionPrim::BOX, RUDOCollisionPrim::BOX): return a.mBox.Overlap(b.mBox);
        case RUDOCollisionPrim::PairCode(RUDOCollisionPrim::QUAD, RUDOCollisionPrim::QUAD): {
            // Transform works in place, so copies protect the primitives stored in the shapes.
            JBQuad qa = a.mQuad, qb = b.mQuad;
            qa.Transform(mtxA);
            qb.Transform(mtxB);
            if (mCalculateBounds) {
                JBMetaRect<float> rect;
                // With bounds wanted, this call alone decides the overlap, and a false answer
                // means no report.
                if (!JBQuad::GetIntersectRect(qa, qb, rect)) return false;
                OnOverlap(JBBounds(rect));
                return true;
            }
            if (!JBQuad::Overlap(qa, qb)) return false;
            OnOverlap(JBBounds());
            return true;
        }
        default: return false;
    }
}
