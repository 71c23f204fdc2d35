// RUDOStretchPatchEx: a stretch patch whose stretching rows and columns may
// repeat their piece of the texture instead of stretching it (a panel whose
// border keeps its size while the middle fills with whole copies of a
// pattern, the last copy cut to fit and taking the leading part of its
// piece). Spans tile only when the patch is drawn at or above its model
// size along their direction; drawn smaller, every span shrinks alike.
// Item i uses UV rect i % count (the whole texture without UV rects) and
// material i.
//
// As with the plain patch, a zero-width (or zero-height) rect lays that
// direction's spans at width 0, and a patch that must grow while none of a
// direction's spans can stretch grows all of them alike; spans added by a
// reserve read (0, fixed, no tiling) until set.
#pragma once

#include "rudo-deck/RUDOStretchPatchOf.h"

struct RUDOStretchPatchExSpan {
    float mPercent;
    bool mCanStretch;
    bool mTile;
};
inline bool RUDOStretchSpanTiles(const RUDOStretchPatchExSpan& span) { return span.mTile; }

class RUDOStretchPatchEx : public RUDOStretchPatchOf<RUDOStretchPatchExSpan> {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOStretchPatchEx)
    RUDOStretchPatchEx() { JB_RTTI_INIT(RUDOStretchDeck, RUDOMaterialBatchHolder); }

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOStretchPatchEx(); }
};
