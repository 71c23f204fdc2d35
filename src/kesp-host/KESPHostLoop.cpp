// The passes of the update and render loops.
#include "kesp-host/KESPHostLoop.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Update thread

void KESPHostLoop::StartUpdate() { mUpdateNext = mHooks.nowMs(); }

KESPHostLoop::UpdateNext KESPHostLoop::UpdatePass() {
    if (!mHooks.isSimRunning()) {
        // Wakes a render thread that waits inside a hand-off.
        mRunning.store(0);
        mSync.PostFrameReady();
        return UPDATE_STOPPED;
    }
    double now = mHooks.nowMs();
    if (now < mUpdateNext) return UPDATE_SLEEP;
    // Whole steps that were missed are dropped: one step per pass at most.
    while (mUpdateNext + kKESPUpdateStepMs < now) mUpdateNext += kKESPUpdateStepMs;
    mHooks.updateModules();
    ++mSteps;
    mUpdateNext += kKESPUpdateStepMs;
    mSync.Lock();
    mFramePending = 1;
    mSync.Unlock();
    mSync.PostFrameReady();
    return UPDATE_HAND_OFF;
}

void KESPHostLoop::EndHandOff() {
    mSync.Lock();
    mFramePending = 0;
    mSync.Unlock();
}

// ---------------------------------------------------------------------------
// Render thread

void KESPHostLoop::StartRender() {
    mRenderNext = mHooks.nowMs();
    mSkipRun = 0;
    mFrameAvailable = false;
}

int KESPHostLoop::RenderPass() {
    if (mRunning.load() == 0) return RENDER_STOPPED;
    double period = 1000.0 / mHooks.frameRate();

    mSync.Lock();
    if (mFramePending) {
        mSync.WaitFrameReady();
        mHooks.pumpEvents();
        mHooks.syncRenderState();
        mFramePending = 0;
        mSync.PostHandOffDone();
        mFrameAvailable = true;
        ++mHandOffs;
    }
    mSync.Unlock();

    if (mHooks.isRenderSkipped()) {
        mRenderNext += period;
        return static_cast<int>(period);
    }
    // A frame is never drawn twice.
    if (!mFrameAvailable) return 1;

    double now = mHooks.nowMs();
    if (now < mRenderNext) return static_cast<int>(std::min(1.0, mRenderNext - now));

    if (mSkipRun < kKESPMaxSkippedFrames && now > mRenderNext + 2.0 * period) {
        // Far behind: catch up to the last period boundary and draw the
        // newest state on a later pass.
        while (mRenderNext + period < now) mRenderNext += period;
        ++mSkipRun;
        ++mSkipped;
        return 1;
    }
    mHooks.prepareFrame();
    mHooks.render();
    mHooks.present();
    mFrameAvailable = false;
    mSkipRun = 0;
    ++mDrawn;
    mRenderNext += period;
    return RENDER_NO_SLEEP;
}
