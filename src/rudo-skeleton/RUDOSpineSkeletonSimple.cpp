// Drawing the whole skeleton: each slot's attachment as triangles with the
// slot's blend mode and colour.
#include "rudo-skeleton/RUDOSpineSkeletonSimple.h"

#include "rudo-gfx/RUDOBlendMode.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOGfxState.h"
#include "rudo-gfx/RUDORenderMgr.h"
#include "rudo-gfx/RUDOVertexFormatMgr.h"
#include "rudo-skeleton/RUDOSpineDraw.h"
#include "skeleton-runtime/SkRuntime.h"

void RUDOSpineSkeletonSimple::Draw(int32_t) {
    if (!IsVisible() || !mSkeleton) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    LoadGfxState();
    LoadVertexTransform();
    LoadUVTransform();
    RUDOSpineLoadMaterial();
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_DISPLAY_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    skSkeleton_updateWorldTransform(mSkeleton);
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const JBColorVec color = render && render->UsesCapturedState() ? mRenderRecord.mColor : GetFinalColor();
    for (int i = 0; i < mSkeleton->slotsCount; ++i) {
        skSlot* slot = mSkeleton->drawOrder[i];
        if (slot->attachment) DrawSlot(slot, color);
    }
    PopGfxState();
}

void RUDOSpineSkeletonSimple::DrawSlot(skSlot* slot, const JBColorVec& propColor) {
    RUDOSpineSlotGeometry geometry;
    if (!RUDOSpineComputeSlotGeometry(slot, false, &geometry)) return;
    RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
    RUDOBlendMode blend;
    if (RUDOSpineBlendMode(slot->data->blendMode, &blend)) state.SetBlendMode(blend);
    state.SetPenColor(propColor.mR * slot->r, propColor.mG * slot->g, propColor.mB * slot->b, propColor.mA * slot->a);
    RUDOSpineWriteTriangles(state, geometry, state.GetFinalColor32());
}
