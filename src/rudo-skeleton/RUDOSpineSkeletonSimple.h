// RUDOSpineSkeletonSimple: the skeleton prop drawn whole, all slots in draw
// order with the prop's material (one texture). Never culled: its bounds
// are global. Its world transform is computed when it is drawn; in the
// two-thread loop the slots to draw are taken at the render-state hand-over
// (the prop's node update there, in the render group) and the render thread
// draws that copy until the next one.
#pragma once

#include <vector>

#include "rudo-skeleton/RUDOSpineDraw.h"
#include "rudo-skeleton/RUDOSpineSkeletonBase.h"

class RUDOSpineSkeletonSimple : public virtual RUDOSpineSkeletonBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineSkeletonSimple)
    RUDOSpineSkeletonSimple() { JB_RTTI_INIT(RUDOSpineSkeletonBase); }
    ~RUDOSpineSkeletonSimple() override { Unload(); }

    void Draw(int32_t subPrimID) override;
    JBBounds GetModelBounds() override { return JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL)); }
    void CaptureRenderState() override;
    // In the two-thread loop a changed pose asks for a node update, which
    // the render group runs (and captures) at the next hand-over.
    void UpdateSpine() override;
    void OnUnload() override;

    // The slots of the last capture (for tests and diagnostics).
    size_t GetCapturedSlotCount() const { return mCapturedCount; }

private:
    void DrawSlot(const RUDOSpineSlotGeometry& geometry, int blendMode, const float* slotColor,
                  const JBColorVec& propColor);

    std::vector<RUDOSpineCapturedSlot> mCaptured;
    size_t mCapturedCount = 0;
};
