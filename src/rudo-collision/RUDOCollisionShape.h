// RUDOCollisionShape: what a collision prop collides with, a list of
// primitives (boxes, quads, rects) in the prop's model space with their
// joint bounds. Collision decks hold one shape per item and write primitive
// 0 of it; the shape owns its primitives.
//
//     JBStrongPtr<RUDOCollisionShape> shape = new RUDOCollisionShape;
//     JBQuad quad;
//     quad.Init(-1, -1, 1, 1);
//     shape->SetQuad(0, quad);                // bounds: -1..1, z 0..0
//
// Only quad pairs report overlaps (RUDOOverlap); boxes answer whether they
// overlap without reporting, and rects and circles take part in nothing.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-core/JBRefCounted.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBQuad.h"

struct RUDOCollisionCircle {
    float x, y, radius;
};

// One primitive: the common part, then its data. `mData` points at the
// member of the union that the kind names.
struct RUDOCollisionPrim {
    enum : uint32_t { BOX = 0, CIRCLE = 1, QUAD = 5, RECT = 6 };

    uint32_t mKind = BOX;
    void* mData = nullptr;
    JBBox mBounds{};
    union {
        JBBox mBox;
        JBQuad mQuad;
        JBMetaRect<float> mRect;
        RUDOCollisionCircle mCircle;
    };

    RUDOCollisionPrim() : mBox() { mData = &mBox; }
    static RUDOCollisionPrim* MakeBox(const JBBox& box);
    static RUDOCollisionPrim* MakeQuad(const JBQuad& quad);
    static RUDOCollisionPrim* MakeRect(const JBMetaRect<float>& rect);
    // The pair code the overlap test dispatches on.
    static constexpr uint32_t PairCode(uint32_t kindA, uint32_t kindB) { return (1u << kindA) | (0x10000u << kindB); }
};

class RUDOCollisionShape : public JBRefCountedObject {
public:
    RUDOCollisionShape() = default;
    ~RUDOCollisionShape() override;
    RUDOCollisionShape(const RUDOCollisionShape&) = delete;
    RUDOCollisionShape& operator=(const RUDOCollisionShape&) = delete;

    // Each makes the primitive array exactly i + 1 long, replaces entry i
    // and recomputes the bounds.
    void SetBox(uint32_t i, const JBBox& box);
    void SetQuad(uint32_t i, const JBQuad& quad);
    void SetRect(uint32_t i, const JBMetaRect<float>& rect);

    // Debug lines of every primitive with the current pen; the caller has
    // set the local-to-world matrix as the model-to-world matrix.
    void DrawDebug(const JBMetaAffine3D<float>& localToWorld);

    uint64_t GetCount() const { return mPrims.Size(); }
    RUDOCollisionPrim* GetPrim(uint64_t i) const { return mPrims[i]; }
    const JBBounds& GetBounds() const { return mBounds; }

private:
    void Store(uint32_t i, RUDOCollisionPrim* prim);

    JBBounds mBounds;
    JBLeanArray<RUDOCollisionPrim*> mPrims;
};
