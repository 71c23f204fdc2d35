/*
 * Keeps a stack of saved graphics states, closes a frame and builds the matrices to window
 * coordinates. The batch is drawn before a push, a pop or the end of a frame, so it goes out under
 * the state it was written in. mFrameCount is the live depth, while popped frames stay in mFrames
 * for later pushes.
 */
#include "rudo-gfx/state/RUDOGfxState.h"

#include <cmath>

RUDOGfxState::~RUDOGfxState() { mFrames.clear(); }

uint64_t RUDOGfxState::GetFramesMade() const {
    uint64_t n = 0;
    for (const auto& f : mFrames) n += f ? 1 : 0;
    return n;
}

void RUDOGfxState::PushState() {
    FlushToGPU();
    if (mFrames.size() < mFrameCount + 1) mFrames.resize(mFrameCount + 1);
    std::unique_ptr<RUDOGfxStateFrame>& slot = mFrames[mFrameCount];
    if (!slot) slot.reset(new RUDOGfxStateFrame());
    ++mFrameCount;
    RUDOGfxStateCPUCache::SaveState(slot->mCPU);
    RUDOGfxStateGPUCache::SaveState(slot->mGPU);
}

void RUDOGfxState::PopState() {
    // A script can pop without having pushed: nothing is restored and the
    // stack stays usable.
    if (mFrameCount == 0) return;
    FlushToGPU();
    --mFrameCount;
    RUDOGfxStateFrame& frame = *mFrames[mFrameCount];
    RUDOGfxStateCPUCache::RestoreState(frame.mCPU);
    RUDOGfxStateGPUCache::RestoreState(frame.mGPU);
}

void RUDOGfxState::FinishFrame() {
    FlushToGPU();
    UnbindAll();
    ResetBuffers();
}

// For a rectangle 0..200 by 0..100, x -1 maps to 0 and x 1 to 200, while y 1 maps to 0, the top.
JBMatrix4x4 RUDOGfxState::GetNormToWndMtx(const JBMetaRect<float>& rect) {
    const float w = std::fabs(rect.xMax - rect.xMin);
    const float h = std::fabs(rect.yMax - rect.yMin);
    JBMatrix4x4 m;
    m.Ident();
    m.At(0, 0) = w * 0.5f;
    m.At(1, 1) = -h * 0.5f;
    m.At(0, 3) = rect.xMin + w * 0.5f;
    m.At(1, 3) = rect.yMin + h * 0.5f;
    return m;
}

JBMatrix4x4 RUDOGfxState::GetWorldToWndMtx(const JBMetaRect<float>& rect) {
    JBMatrix4x4 out;
    JBMatrix4x4::Multiply(out, GetMtx(WORLD_TO_CLIP_MTX), GetNormToWndMtx(rect));
    return out;
}
