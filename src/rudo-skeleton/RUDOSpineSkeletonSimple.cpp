// Drawing the whole skeleton: each slot's attachment as triangles with the
// slot's blend mode and colour.
#include "rudo-skeleton/RUDOSpineSkeletonSimple.h"

#include "rudo-gfx/state/RUDOBlendMode.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxState.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-skeleton/RUDOSpineDraw.h"
#include "skeleton-runtime/SkRuntime.h"

void RUDOSpineSkeletonSimple::Draw(int32_t) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    // The captured slots are the prop's own: drawing them reads nothing of
    // the runtime skeleton, which the update thread may be changing or have
    // unloaded meanwhile.
    if (!IsDrawnVisible() || (!captured && !mSkeleton)) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    LoadGfxState();
    // The slots change the blend mode from one to the next: a draw state
    // frozen from the settings of its first draw (as the default backend
    // freezes them) would draw every slot with the first slot's blend, so
    // they draw under none, each with the settings made for it.
    state.SetDrawStateHandle(JBGfxHandle());
    LoadVertexTransform();
    LoadUVTransform();
    RUDOSpineLoadMaterial();
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_DISPLAY_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    if (captured) {
        for (size_t i = 0; i < mCapturedCount; ++i) {
            const RUDOSpineCapturedSlot& slot = mCaptured[i];
            DrawSlot(slot.Geometry(), slot.blendMode, slot.color, RenderRecord().mColor);
        }
    } else {
        skSkeleton_updateWorldTransform(mSkeleton);
        const JBColorVec color = GetFinalColor();
        RUDOSpineSlotGeometry geometry;
        for (int i = 0; i < mSkeleton->slotsCount; ++i) {
            skSlot* slot = mSkeleton->drawOrder[i];
            if (!slot->attachment || !RUDOSpineComputeSlotGeometry(slot, false, &geometry)) continue;
            const float slotColor[4] = {slot->r, slot->g, slot->b, slot->a};
            DrawSlot(geometry, slot->data->blendMode, slotColor, color);
        }
    }
    PopGfxState();
}

void RUDOSpineSkeletonSimple::CaptureRenderState() {
    RUDOSpineSkeletonBase::CaptureRenderState();
    mCapturedCount = 0;
    if (!mSkeleton) return;
    skSkeleton_updateWorldTransform(mSkeleton);
    if (mCaptured.size() < static_cast<size_t>(mSkeleton->slotsCount)) mCaptured.resize(mSkeleton->slotsCount);
    RUDOSpineSlotGeometry geometry;
    for (int i = 0; i < mSkeleton->slotsCount; ++i) {
        skSlot* slot = mSkeleton->drawOrder[i];
        if (!slot->attachment || !RUDOSpineComputeSlotGeometry(slot, false, &geometry)) continue;
        RUDOSpineCapturedSlot& out = mCaptured[mCapturedCount++];
        out.Take(geometry);
        out.blendMode = slot->data->blendMode;
        out.color[0] = slot->r;
        out.color[1] = slot->g;
        out.color[2] = slot->b;
        out.color[3] = slot->a;
    }
}

void RUDOSpineSkeletonSimple::UpdateSpine() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->IsAsync()) ScheduleUpdate();
}

void RUDOSpineSkeletonSimple::OnUnload() {
    // The next capture finds nothing to draw.
    UpdateSpine();
}

void RUDOSpineSkeletonSimple::DrawSlot(const RUDOSpineSlotGeometry& geometry, int blendMode, const float* slotColor,
                                       const JBColorVec& propColor) {
    RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
    RUDOBlendMode blend;
    if (RUDOSpineBlendMode(blendMode, &blend)) state.SetBlendMode(blend);
    state.SetPenColor(propColor.mR * slotColor[0], propColor.mG * slotColor[1], propColor.mB * slotColor[2],
                      propColor.mA * slotColor[3]);
    RUDOSpineWriteTriangles(state, geometry, state.GetFinalColor32());
}
