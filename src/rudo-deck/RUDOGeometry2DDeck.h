// RUDOGeometry2DDeck: a deck whose items are simple vector primitives
// (circles and axis-aligned rectangles, filled or outlined, each with its
// own colour and pen width) drawn through the immediate shape drawer rather
// than from a texture: selection rings, range circles, debug boxes. Item i
// is primitive i % count; an empty entry draws nothing and has empty bounds.
// The deck owns its primitives. The whole-deck bounds are the rect set for
// it, not the union of the items.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-deck/RUDODeck.h"

class RUDODrawShapeImmediate;

class RUDOGeometry2DDeckPrim {
public:
    virtual ~RUDOGeometry2DDeckPrim() = default;
    // A copy of the same kind (the two-thread loop's drawn copy of a deck).
    virtual RUDOGeometry2DDeckPrim* Clone() const { return new RUDOGeometry2DDeckPrim(*this); }
    virtual JBBounds GetBounds() const { return JBBounds(); }
    // With the pen colour already multiplied by the item's colour.
    virtual void Draw(RUDODrawShapeImmediate& draw) const { (void)draw; }
    virtual bool Contains(const JBMetaVec2D<float>& point) const {
        (void)point;
        return true;
    }

    JBColorVec mColor;
    float mPenWidth = 1.0f;
    bool mFilled = false;
};

class RUDOGeometry2DDeckPrimCircle : public RUDOGeometry2DDeckPrim {
public:
    JBBounds GetBounds() const override;
    void Draw(RUDODrawShapeImmediate& draw) const override;
    bool Contains(const JBMetaVec2D<float>& point) const override;
    RUDOGeometry2DDeckPrim* Clone() const override { return new RUDOGeometry2DDeckPrimCircle(*this); }

    float mX = 0.0f, mY = 0.0f, mRadius = 0.0f;
};

class RUDOGeometry2DDeckPrimRect : public RUDOGeometry2DDeckPrim {
public:
    JBBounds GetBounds() const override;
    void Draw(RUDODrawShapeImmediate& draw) const override;
    RUDOGeometry2DDeckPrim* Clone() const override { return new RUDOGeometry2DDeckPrimRect(*this); }

    JBMetaRect<float> mRect;
};

class RUDOGeometry2DDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOGeometry2DDeck)
    RUDOGeometry2DDeck();
    ~RUDOGeometry2DDeck() override;

    // RUDODeck
    JBBounds GetBounds() override;
    void Draw(uint32_t index) override;
    JBBounds GetBounds(uint32_t index) override;
    using RUDODeck::GetBounds;

    // `count` empty entries (the previous primitives freed).
    bool Reserve(uint64_t count);
    uint64_t GetItemCount() const { return mItems.Size(); }
    // Entry `index` (0-based) takes `prim` (freeing the one there); outside
    // the items the primitive is freed and nothing changes.
    void SetItem(uint64_t index, RUDOGeometry2DDeckPrim* prim);
    RUDOGeometry2DDeckPrim* GetItem(uint64_t index) const { return index < mItems.Size() ? mItems[index] : nullptr; }

    JBMetaRect<float> mRect;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOGeometry2DDeck(); }
    // Copies of the items.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;

private:
    void FreeItems();

    JBLeanArray<RUDOGeometry2DDeckPrim*> mItems;
};
