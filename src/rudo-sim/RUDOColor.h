// The node that carries a colour through the dependency graph: its own
// colour (the JBColorVec base), and a final colour recomputed at each
// update as the own colour times an inherited colour plus an added colour,
// both taken through attribute links. Drawable props derive from it and
// draw with the final colour.
//
//     child->SetParent(parent);          // INHERIT_COLOR from the parent's final colour
//     child->Set(1, 0.5f, 1, 1);
//     child->ScheduleUpdate();
//     child->ProcessUpdate();            // GetFinalColor(): own × parent's final
//
// The four component attributes are stored clamped to 0..1 after every
// attribute operation; the direct setters store what they are given.
#pragma once

#include <cstdint>

#include "jb-math/JBColorVec.h"
#include "rudo-sim/RUDONode.h"

class RUDOEaseDriver;

class RUDOColor : public JBColorVec, public virtual RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOColor)

    enum : uint32_t {
        ATTR_R_COL = 0,
        ATTR_G_COL = 1,
        ATTR_B_COL = 2,
        ATTR_A_COL = 3,
        ADD_COLOR = 4,
        INHERIT_COLOR = 5,
        COLOR_TRAIT = 6,
    };

    RUDOColor();

    static uint32_t Attr(uint32_t index) { return RUDOAttribute::Pack(GetTypeID(), index); }

    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override;

    // All four final components exactly 0 (props skip drawing then).
    bool IsClear() const { return mColor.mR == 0.0f && mColor.mG == 0.0f && mColor.mB == 0.0f && mColor.mA == 0.0f; }
    JBColorVec GetFinalColor() const { return mColor; }
    // Links INHERIT_COLOR to `parent`'s final colour; a parent that is no
    // colour (or none) removes the link.
    void SetParent(RUDONode* parent);
    // The colour moved by `delta` at once; nothing (no update) when every
    // part of it is 0 or NaN.
    void MoveColorBy(const JBColorVec& delta);
    // The colour set to `color` at once; nothing when it is that already.
    void SeekColorTo(const JBColorVec& color);
    // MoveColorBy and SeekColorTo eased over `length` seconds by a new ease
    // driver, started under the default parent and returned, when `length`
    // is above 0 (channels that do not change get no link); else at once,
    // returning null.
    RUDOEaseDriver* MoveColor(const JBColorVec& delta, float length, uint32_t mode);
    RUDOEaseDriver* SeekColor(const JBColorVec& color, float length, uint32_t mode);

    // The final colour, as of the last update.
    JBColorVec mColor;
};
