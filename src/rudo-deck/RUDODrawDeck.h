// RUDODrawDeck: a deck whose items a script draws. Its draw callback gets
// the 1-based item and the prop's stretch (stretching is off on a new deck);
// its bounds come from a bounds callback returning six numbers, or from
// bounds set once (global until set).
#pragma once

#include "rudo-deck/RUDOStretchDeck.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDODrawDeck : public RUDOStretchDeck {
public:
    RUDO_LUA_FACTORY_CLASS(RUDODrawDeck)
    RUDODrawDeck();

    // RUDODeck
    JBBounds GetBounds() override { return mBounds; }
    void Draw(uint32_t index) override;
    JBBounds GetBounds(uint32_t index) override;
    bool Inside(uint32_t, const JBMetaVec3D<float>&, uint32_t, float) override { return false; }
    bool Inside(uint32_t, const JBMetaVec2D<float>&, uint32_t, float) override { return false; }
    using RUDODeck::GetBounds;

    // The bounds of every item: a box, or with none global (to be asked of
    // the bounds callback's).
    void SetBounds(const JBBox* box);

    JBBounds mBounds;
    RUDOLuaOwnedRef mOnBounds;
    RUDOLuaOwnedRef mOnDraw;
};
