// RUDOSpineSkeletonSimple: the skeleton prop drawn whole, all slots in draw
// order with the prop's material (one texture). Never culled: its bounds
// are global. Its world transform is computed when it is drawn.
#pragma once

#include "rudo-skeleton/RUDOSpineSkeletonBase.h"

class RUDOSpineSkeletonSimple : public virtual RUDOSpineSkeletonBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineSkeletonSimple)
    RUDOSpineSkeletonSimple() { JB_RTTI_INIT(RUDOSpineSkeletonBase); }
    ~RUDOSpineSkeletonSimple() override { Unload(); }

    void Draw(int32_t subPrimID) override;
    JBBounds GetModelBounds() override { return JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL)); }

private:
    void DrawSlot(skSlot* slot, const JBColorVec& propColor);
};
