// The view layers' part of the render-state hand-over. In the two-thread
// loop the render thread draws while the update thread changes the scene,
// so everything a view layer's pass reads is made here, while the update
// thread waits: the view (matrices, window rectangle, tint, debug switch)
// and, for a partition view layer, the query of its partition through that
// view with the props it found, each of them captured and counted until the
// next hand-over. The frame then reads neither the partition nor a camera.
#include "jb-util/JBDeviceTime.h"
#include "rudo-gfx/state/RUDOGfxState.h"
#include "rudo-gfx/frame/RUDOViewProj.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-scene/RUDOGraphicsPropBase.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"

void RUDOTableViewLayerView::Load(RUDOGfxState& state) const {
    state.SetMtx(RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX, mView);
    state.SetMtx(RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX, mProj);
    state.SetMtx(RUDOGfxStateCPUCache::CLIP_TO_WINDOW_MTX, mClipToWnd);
    state.SetMtx(RUDOGfxStateCPUCache::WORLD_TO_DISPLAY_MTX, mDisplay);
}

void RUDOTableViewLayer::MakeView(RUDOTableViewLayerView& view) const {
    const RUDOViewport* viewport = mViewport.Get();
    view.mShown = mEnabled && IsVisible() && viewport && !IsClear();
    if (!view.mShown) return;
    view.mViewRect = GetViewRect();
    // As the graphics state's SetViewProj builds them.
    const RUDOCamera* camera = mCamera.Get();
    const RUDOCamera* display = mDebugCamera.Get();
    view.mView = RUDOViewProj::MakeViewMtx(camera, mParallax);
    view.mProj = RUDOViewProj::MakeProjMtx(viewport, camera);
    view.mClipToWnd = viewport->MakeWorldToClipMtx();
    if (display)
        JBMatrix4x4::Multiply(view.mDisplay, RUDOViewProj::MakeViewMtx(display),
                              RUDOViewProj::MakeProjMtx(viewport, display));
    else JBMatrix4x4::Multiply(view.mDisplay, view.mView, view.mProj);
    view.mAmbient = GetFinalColor();
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    view.mDebugLines = mShowDebugLines && lines && lines->IsVisible();
    view.mCameraLines = view.mDebugLines && camera;
}

void RUDOTableViewLayer::CaptureRenderTable() {
    RUDOGraphicsPropBase::CaptureRenderTable();
    RUDOTableLayer::CaptureRenderTable();
    MakeView(mRenderView);
}

void RUDOPartitionViewLayer::ReleaseCapture() {
    RUDOTableViewLayer::ReleaseCapture();
    mRenderHolds.Release();
    mRenderCount = 0;
    mRenderPartition = nullptr;
}

void RUDOPartitionViewLayer::CaptureRenderTable() {
    RUDOTableViewLayer::CaptureRenderTable();
    // The last frame is drawn: its props' counts go back (given back at
    // the hand-over's start already when the layer was in that frame).
    mRenderHolds.Reset();
    mRenderCount = 0;
    mRenderPartition = nullptr;
    RUDOPartition* partition = RUDOPartitionHolder::mPartition.Get();
    if (!mRenderView.mShown || !partition || partition->GetInterfaceMask(RUDOGraphicsPropBase::GetTypeID()) == 0)
        return;
    // Counted too: its debug lines are drawn from it.
    if (!mRenderHolds.Push(nullptr, partition)) return;
    mRenderPartition = partition;
    if (mRenderView.mDebugLines) partition->CaptureDebug();
    // The view volume the pass's graphics state would give.
    JBMatrix4x4 viewProj, clipToWorld;
    JBMatrix4x4::Multiply(viewProj, mRenderView.mView, mRenderView.mProj);
    JBMatrix4x4::Inverse(clipToWorld, viewProj);
    JBFrustum frustum;
    frustum.Init(clipToWorld);
    ++mGatherCount;
    const double start = JBDeviceTime::GetTimeInSeconds();
    mRenderCount =
        GatherAndSort(*partition, mRenderResults, frustum, mRenderView.mView, mSortMode, mSortInViewSpace, mSortScale);
    mGatherSeconds += JBDeviceTime::GetTimeInSeconds() - start;
    RUDOPartitionResult* results = mRenderResults.GetResults();
    for (uint32_t i = 0; i < mRenderCount; ++i) {
        RUDOPartitionHull* hull = results[i].mHull;
        RUDODrawable* drawable = AsType<RUDODrawable>(hull);
        if (!drawable) continue;
        // A prop met again (another of its parts) is captured once.
        if (i > 0 && results[i - 1].mHull == hull) continue;
        if (!mRenderHolds.Push(drawable, hull)) {
            // Not counted, a prop could go while drawn: nothing is drawn.
            mRenderCount = 0;
            return;
        }
        drawable->CaptureRenderTable();
    }
}
