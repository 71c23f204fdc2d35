// RUDOStretchPatch2D: a patch of rows and columns over one rectangle (the
// nine-patch is three of each). Drawn stretched, fixed spans keep their
// share of the model size and stretching spans share the rest of the scaled
// size in proportion to their percents; drawn smaller than the model size,
// every span shrinks alike. Item i uses UV rect i % count (the whole texture
// without UV rects) and material i.
//
// A zero-width (or zero-height) rect lays every span of that direction at
// width 0; a patch that must grow while no span of a direction can stretch
// grows all of that direction's spans alike.
#pragma once

#include "rudo-deck/RUDOStretchPatchOf.h"

struct RUDOStretchPatchSpan {
    float mPercent;
    bool mCanStretch;
};
// The plain patch's spans stretch; none tiles.
inline bool RUDOStretchSpanTiles(const RUDOStretchPatchSpan&) { return false; }

class RUDOStretchPatch2D : public RUDOStretchPatchOf<RUDOStretchPatchSpan> {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOStretchPatch2D)
    RUDOStretchPatch2D() { JB_RTTI_INIT(RUDOStretchDeck, RUDOMaterialBatchHolder); }

    // Three spans each way: 0.25 fixed, 0.5 stretching, 0.25 fixed.
    void NinePatch();

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOStretchPatch2D(); }
};
