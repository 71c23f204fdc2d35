// RUDOSectionDeck: a section of a ring (an annulus sector) around the deck's
// origin, drawn as one textured triangle strip: U from the inner edge
// (uv xMin) to the outer (uv xMax), V from uv yMax at angle 0 to uv yMin at
// angle 1. Angles are degrees counter-clockwise from +x. The two angles are
// node attributes, so links and seek drivers move them; every draw reads
// them afresh. Every item index draws the same section.
//
// The step only decides how many equal segments the sweep gets (the sweep
// truncated to whole degrees over the step, truncated again); a sweep
// shorter than one step draws nothing, and so does a step that gives no
// finite count or more segments than one draw can hold.
//
// It draws with the material of the prop that draws it (texture, blend, a
// shader of its own, else the deck shader).
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-sim/RUDONode.h"

class RUDOSectionDeck : public RUDODeck, public RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSectionDeck)
    enum : uint32_t { ATTR_ANGLE0 = 0, ATTR_ANGLE1 = 1 };
    static uint32_t Attr(uint32_t index);

    RUDOSectionDeck();

    // RUDODeck
    void Draw(uint32_t index) override;
    // The box of the whole ring (outer radius about the origin), whatever
    // section of it the angles leave drawn.
    JBBounds GetBounds() override { return GetItemZeroBounds(); }
    JBBounds GetBounds(uint32_t index) override;
    using RUDODeck::GetBounds;
    // RUDONode
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override {}

    // The signed segment count of the current sweep (0: nothing to draw).
    int64_t GetSegmentCount() const;

    float mStep = 10.0f;
    float mRadius = 100.0f;
    float mWidth = 50.0f;
    float mAngle0 = 0.0f;
    float mAngle1 = 90.0f;
    JBMetaRect<float> mUVRect;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOSectionDeck(); }
    // A few values, set straight and animated as attributes: copied at
    // every hand-over.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;
};
