// The slot prop: binding, locks, bounds and drawing its slot's attachment in
// world space through its skeleton's transform.
#include "rudo-skeleton/RUDOSpineSlot.h"

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxState.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-skeleton/RUDOSpineDraw.h"
#include "rudo-skeleton/RUDOSpineSkeleton.h"
#include "skeleton-runtime/SkRuntime.h"

// Both pointers are plain and unowned, so the prop must be bound anew or detached before the
// runtime slot goes away. A null slot also gives up the held texture; the lock flags stay as they
// are.
void RUDOSpineSlot::Bind(RUDOSpineSkeleton* skeleton, skSlot* slot) {
    mSkeleton = skeleton;
    mSlot = slot;
    if (!slot) mTexture.Set(this, nullptr);
}

skBone* RUDOSpineSlot::GetBone() const { return mSlot ? mSlot->bone : nullptr; }

void RUDOSpineSlot::SetLock(uint32_t flags, bool on) {
    if (on) mLockFlags |= flags;
    else mLockFlags &= ~flags;
    // The lock word is rebuilt from both bits, so clearing one lock keeps the other: with
    // mLockFlags at 6, clearing LOCK_ATTACHMENT leaves 4 and the word becomes SK_LOCK_COLOR.
    if (mSlot && (flags & (LOCK_ATTACHMENT | LOCK_COLOR)))
        mSlot->lock = ((mLockFlags & LOCK_COLOR) ? SK_LOCK_COLOR : 0u) |
                      ((mLockFlags & LOCK_ATTACHMENT) ? SK_LOCK_ATTACHMENT : 0u);
}

void RUDOSpineSlot::RefreshTexture() {
    skAtlasRegion* region = mSlot ? skAttachment_region(mSlot->attachment) : nullptr;
    // A region's own texture wins over its page's; with neither, the result is null and the held
    // texture is dropped.
    void* texture = region ? (region->texture ? region->texture
                              : region->page  ? region->page->rendererObject
                                              : nullptr)
                           : nullptr;
    RUDOTextureBase* held = static_cast<RUDOTextureBase*>(texture);
    if (held != mTexture.Get()) mTexture.Set(this, held);
}

JBBounds RUDOSpineSlot::GetModelBounds() {
    if (GetDeck()) return RUDOGraphicsProp::GetModelBounds();
    const bool shown = mSlot && mSlot->attachment;
    // Without a deck the vertices come from the skeleton, not from this prop's own space, so a
    // shown slot reports global bounds.
    return JBBounds(static_cast<uint32_t>(shown ? JBBounds::BOUNDS_GLOBAL : JBBounds::BOUNDS_EMPTY));
}

void RUDOSpineSlot::CaptureRenderState() {
    RUDOGraphicsProp::CaptureRenderState();
    RUDOSpineSlotGeometry geometry;
    // The tests stop at the first failure, so mSkeleton is known to be set when its matrix is read
    // below.
    mCapturedShown = mSlot && mSlot->attachment && mSkeleton && RUDOSpineComputeSlotGeometry(mSlot, true, &geometry);
    if (!mCapturedShown) return;
    // The texture is held here, where Lua may be touched, not on the render thread.
    RefreshTexture();
    mCaptured.Take(geometry);
    mCapturedSkeletonToWorld = mSkeleton->GetLocalToWorldMtx();
}

void RUDOSpineSlot::Draw(int32_t subPrimID) {
    if (GetDrawingDeck()) {
        RUDOGraphicsProp::Draw(subPrimID);
        return;
    }
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    if (!IsDrawnVisible()) return;
    // A captured draw looks at the capture's flag alone; a direct draw must check the live
    // pointers it is about to use.
    if (captured ? !mCapturedShown : (!mSlot || !mSlot->attachment || !mSkeleton)) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOSpineSlotGeometry geometry;
    if (captured) {
        geometry = mCaptured.Geometry();
    } else {
        RefreshTexture();
        if (!RUDOSpineComputeSlotGeometry(mSlot, true, &geometry)) return;
    }
    RUDOGfxState& state = gfx->GetGfxState();
    LoadGfxState();
    LoadVertexTransform();
    LoadUVTransform();
    RUDOSpineLoadMaterial();
    // The vertices are in skeleton space: the skeleton's transform takes them
    // into the world, and the view on from there.
    JBMatrix4x4 skeletonToWorld;
    // The matrix must come from the same moment as the vertices: captured with captured, live with
    // live.
    skeletonToWorld.Init(captured ? mCapturedSkeletonToWorld : mSkeleton->GetDrawingLocalToWorldMtx());
    state.SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, skeletonToWorld);
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_DISPLAY_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    RUDOSpineWriteTriangles(state, geometry, state.GetFinalColor32());
    // Each early return lies before LoadGfxState, so this pop has its load on every path.
    PopGfxState();
}
