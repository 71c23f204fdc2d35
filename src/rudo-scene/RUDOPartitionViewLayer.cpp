#include "rudo-scene/RUDOPartitionViewLayer.h"

#include "jb-util/JBDeviceTime.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/frame/RUDOViewProj.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-scene/RUDOGraphicsPropBase.h"
#include "rudo-scene/RUDOPartitionHull.h"

void RUDOPartitionViewLayer::DrawContent() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) {
        // What the hand-over found; the partition may change meanwhile.
        if (mRenderCount == 0) return;
        DrawResults(mRenderResults);
        RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
        if (!mRenderView.mDebugLines || !lines) return;
        // The partition's own debug replay (a collision world's): the copy
        // the hand-over made.
        mRenderPartition->DrawDebugBack();
        if (lines->AnyStyleShown()) DrawResultsDebug(mRenderResults);
        mRenderPartition->DrawDebugFront();
        return;
    }
    if (RUDOPartition* partition = RUDOPartitionHolder::mPartition.Get()) DrawPartition(*partition);
}

uint32_t RUDOPartitionViewLayer::GatherAndSort(RUDOPartition& partition, RUDOPartitionResultBuffer& buffer,
                                               const JBFrustum& frustum, const JBMatrix4x4& view, uint32_t mode,
                                               bool viewSpace, const float scale[4]) const {
    uint32_t mask = partition.GetInterfaceMask(RUDOGraphicsPropBase::GetTypeID());
    uint32_t n = mPartitionCull2D ? partition.GatherHullsInBox(buffer, frustum.mAABB, mask, 0xFFFFFFFFu)
                                  : partition.GatherHullsInFrustum(buffer, frustum, mask, 0xFFFFFFFFu);
    if (n == 0) return 0;
    if (viewSpace) buffer.TransformResults(view, false);
    buffer.GenerateKeys(mode, scale[0], scale[1], scale[2], scale[3]);
    return buffer.Sort(mode);
}

void RUDOPartitionViewLayer::DrawPartition(RUDOPartition& partition) {
    if (partition.GetInterfaceMask(RUDOGraphicsPropBase::GetTypeID()) == 0) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDORenderMgr* render = RUDORenderMgr::Get();
    uint32_t rc = render ? render->GetRenderCount() : 0;
    if (!(mKeepResultBuffer && mLastRenderCount == rc && mResultBuffer.GetCount() > 0)) {
        RUDOGfxState& state = gfx->GetGfxState();
        const JBFrustum& frustum = state.GetViewVolume();
        ++mGatherCount;
        double start = JBDeviceTime::GetTimeInSeconds();
        uint32_t n =
            GatherAndSort(partition, mResultBuffer, frustum, state.GetMtx(RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX),
                          mSortMode, mSortInViewSpace, mSortScale);
        mGatherSeconds += JBDeviceTime::GetTimeInSeconds() - start;
        if (n == 0) return;
    }
    // The layer's material batch is on the stack already (its pass pushed it).
    DrawResults(mResultBuffer);
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    if (mShowDebugLines && lines && lines->IsVisible()) {
        partition.DrawDebugBack();
        // A second walk over every result touches each prop again: with no
        // style shown it would draw nothing, so it is left out.
        if (lines->AnyStyleShown()) DrawResultsDebug(mResultBuffer);
        partition.DrawDebugFront();
    }
    mLastRenderCount = rc;
}

namespace {

// The result's hull as a drawable. The results are mostly of one class, so
// the ancestor slot that answered last is tried first.
RUDODrawable* PartitionViewDrawable(RUDOPartitionHull* hull, uint32_t& hint) {
    if (!hull) return nullptr;
    const RTTIBase* base = hull;
    return static_cast<RUDODrawable*>(
        base->typeRecord->AsTypeHinted(RTTITypeRecord::Get<RUDODrawable>(), base->self, hint));
}

// The same for the graphics prop base, whose draw state lies outside it.
const RUDOGraphicsPropBase* PartitionViewProp(RUDOPartitionHull* hull, uint32_t& hint) {
    if (!hull) return nullptr;
    const RTTIBase* base = hull;
    return static_cast<const RUDOGraphicsPropBase*>(
        base->typeRecord->AsTypeHinted(RTTITypeRecord::Get<RUDOGraphicsPropBase>(), base->self, hint));
}

}  // namespace

// Results come in cell or sort order, not in the order the props were made,
// so each draw would wait on memory for a prop the caches have not seen
// since the last frame. The props a few results ahead are asked for while
// the current one draws: first the hull's record, then, once that has
// arrived, the prop's own fields its draw reads, and last what those lead
// to (see RUDOGraphicsPropBase::PrefetchOwnFields). A drawable of another
// kind is asked for whole, up to kPropBytes. Only the lines a draw reads
// are asked for: more requests than the core can keep in flight would
// stall each request until an earlier one has arrived.
void RUDOPartitionViewLayer::DrawResults(RUDOPartitionResultBuffer& buffer) {
    constexpr uint32_t kRecordAhead = 8, kPropAhead = 4, kLinkedAhead = 2, kPropBytes = 1024;
    RUDOPartitionResult* r = buffer.GetResults();
    const uint32_t count = buffer.GetCount();
    uint32_t hint = 0, propHint = 0, linkedHint = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (i + kRecordAhead < count) __builtin_prefetch(r[i + kRecordAhead].mHull);
        if (i + kPropAhead < count) {
            RUDOPartitionHull* hull = r[i + kPropAhead].mHull;
            if (const RUDOGraphicsPropBase* prop = PartitionViewProp(hull, propHint)) {
                prop->PrefetchOwnFields();
            } else if (hull) {
                const char* self = static_cast<const char*>(static_cast<const RTTIBase*>(hull)->self);
                for (uint32_t at = 0; at < kPropBytes; at += 64) __builtin_prefetch(self + at);
            }
        }
        if (i + kLinkedAhead < count) {
            if (const RUDOGraphicsPropBase* prop = PartitionViewProp(r[i + kLinkedAhead].mHull, linkedHint))
                prop->PrefetchLinkedFields();
        }
        if (RUDODrawable* drawable = PartitionViewDrawable(r[i].mHull, hint))
            drawable->Draw(static_cast<int32_t>(r[i].mSubPrimID));
    }
}

void RUDOPartitionViewLayer::DrawResultsDebug(RUDOPartitionResultBuffer& buffer) {
    RUDOPartitionResult* r = buffer.GetResults();
    uint32_t hint = 0;
    for (uint32_t i = 0; i < buffer.GetCount(); ++i)
        if (RUDODrawable* drawable = PartitionViewDrawable(r[i].mHull, hint))
            drawable->DrawDebug(static_cast<int32_t>(r[i].mSubPrimID));
}

bool RUDOPartitionViewLayer::GetViewFrustum(JBFrustum& frustum, JBMatrix4x4& view) const {
    const RUDOViewport* viewport = mViewport.Get();
    if (!viewport) return false;
    view = RUDOViewProj::MakeViewMtx(mCamera.Get(), mParallax);
    JBMatrix4x4 proj = RUDOViewProj::MakeProjMtx(viewport, mCamera.Get());
    JBMatrix4x4 viewProj, inverse;
    JBMatrix4x4::Multiply(viewProj, view, proj);
    JBMatrix4x4::Inverse(inverse, viewProj);
    frustum.Init(inverse);
    return true;
}

void RUDOPartitionViewLayer::GatherPropView(RUDOPartitionResultBuffer& buffer, uint32_t mode, bool viewSpace,
                                            const float scale[4]) const {
    buffer.Reset();
    RUDOPartition* partition = RUDOPartitionHolder::mPartition.Get();
    JBFrustum frustum;
    JBMatrix4x4 view;
    if (partition && partition->GetInterfaceMask(RUDOGraphicsPropBase::GetTypeID()) != 0 &&
        GetViewFrustum(frustum, view))
        GatherAndSort(*partition, buffer, frustum, view, mode, viewSpace, scale);
}
