// Multiple-render-target frame buffers: versions, attaching, creation.
#include "rudo-gfx/textures/RUDOMRTFrameBuffer.h"

#include <algorithm>

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"

// Ties buffers supplied from outside to one native frame buffer and keeps the two in step.
// AffirmBuffers drives this: it compares versions, drops the native object when a buffer has moved
// on, has it made again and lets AttachBuffers connect the slots and record their versions.
// Setting a buffer just stores it and raises mNeedsAttach, so the GPU work waits for the next
// AffirmBuffers. HasNewBufferVersion and AttachBuffers take no lock themselves; AffirmBuffers
// holds mLock around them, and that mutex must not be locked twice by one thread.
RUDOMRTFrameBuffer::~RUDOMRTFrameBuffer() {
    Destroy();
    for (RUDOMRTFrameBufferAttachment& a : mSpecial) a.mBuffer = nullptr;
    mColorBuffers.clear();
}

// Records the version while reporting it, so one change is reported once: with 3 recorded and the
// buffer at 5, the first call returns true and the next false.
bool RUDOMRTFrameBuffer::NewerVersion(RUDOMRTFrameBufferAttachment& a) {
    if (!a.mBuffer || a.mBuffer->mVersion <= a.mAttachedVersion) return false;
    a.mAttachedVersion = a.mBuffer->mVersion;
    return true;
}

bool RUDOMRTFrameBuffer::HasNewBufferVersion() {
    // Stopping at the first newer buffer is enough, because the rebuild it causes goes through
    // AttachBuffers, which records the versions of the others.
    for (RUDOMRTFrameBufferAttachment& a : mColorBuffers)
        if (NewerVersion(a)) return true;
    // A combined buffer hides the separate two, as in AttachBuffers, so a change to a hidden one
    // causes no rebuild.
    if (mSpecial[SLOT_DEPTH_STENCIL].mBuffer) return NewerVersion(mSpecial[SLOT_DEPTH_STENCIL]);
    return NewerVersion(mSpecial[SLOT_DEPTH]) || NewerVersion(mSpecial[SLOT_STENCIL]);
}

void RUDOMRTFrameBuffer::AffirmBuffers() {
    std::lock_guard<std::mutex> hold(mLock);
    if (HasNewBufferVersion()) {
        Destroy();
        mNeedsAttach = true;
        FinishInit();
    }
    if (GetState() == STATE_READY_TO_BIND && !mNeedsAttach) return;
    BeginMakingBuffers();
    Affirm();
    AttachBuffers();
    EndMakingBuffers();
}

void RUDOMRTFrameBuffer::AttachBuffers() {
    // Without a native frame buffer the flag stays raised, so attaching is tried again at the next
    // AffirmBuffers.
    if (!mNeedsAttach || !mFrameBuffer) return;
    mNeedsAttach = false;
    ++mAttachCount;
    JGLEnum list[JBGFX_MAX_DRAW_BUFFERS] = {};
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(mColorBuffers.size(), JBGFX_MAX_DRAW_BUFFERS));
    for (uint32_t i = 0; i < count; ++i) {
        RUDOMRTFrameBufferAttachment& a = mColorBuffers[i];
        if (a.mBuffer) {
            a.mBuffer->AttachIfSameSize(*this, mFrameBuffer, i);
            list[i] = JGL_FRAMEBUFFER_ATTACHMENT_COLOR0 + (i <= 7 ? i : 0);
            a.mAttachedVersion = a.mBuffer->mVersion;
        } else {
            // An empty slot keeps its place with 0 (GL_NONE), so later outputs do not shift:
            // buffers in slots 0 and 2 give COLOR0, 0, COLOR0 + 2.
            list[i] = 0;
        }
    }
    // Slot 0 is only a filler here: for depth and stencil kinds, RUDORenderBuffer::Attach picks
    // the attachment point from the buffer's kind.
    auto attach = [&](RUDOMRTFrameBufferAttachment& a) {
        if (!a.mBuffer) return;
        a.mBuffer->AttachIfSameSize(*this, mFrameBuffer, 0);
        a.mAttachedVersion = a.mBuffer->mVersion;
    };
    if (mSpecial[SLOT_DEPTH_STENCIL].mBuffer) {
        attach(mSpecial[SLOT_DEPTH_STENCIL]);
    } else {
        attach(mSpecial[SLOT_DEPTH]);
        attach(mSpecial[SLOT_STENCIL]);
    }
    if (JBGfx* gfx = ActiveGfx()) {
        gfx->CheckFramebufferStatus(mFrameBuffer.Resource());
        gfx->DrawBuffers(mFrameBuffer.Resource(), list, count);
    }
}

bool RUDOMRTFrameBuffer::OnGPUCreate() {
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return false;
    JBGfxFramebufferDesc desc;
    desc.width = mBufferWidth;
    desc.height = mBufferHeight;
    desc.color = static_cast<uint32_t>(mColorBuffers.size());
    desc.depth = mSpecial[SLOT_DEPTH].mBuffer ? 1 : 0;
    desc.stencil = mSpecial[SLOT_STENCIL].mBuffer ? 1 : 0;
    mFrameBuffer = gfx->CreateFramebuffer(desc);
    // A new native frame buffer has nothing attached yet.
    mNeedsAttach = true;
    return static_cast<bool>(mFrameBuffer);
}

void RUDOMRTFrameBuffer::OnGPUDeleteOrDiscard(bool shouldDelete) {
    RUDOGfxResourceClerk::DeleteOrDiscard(mFrameBuffer, shouldDelete);
    mFrameBuffer.Clear();
}

void RUDOMRTFrameBuffer::ReserveColorBuffers(uint32_t count) {
    std::lock_guard<std::mutex> hold(mLock);
    if (count > JBGFX_MAX_DRAW_BUFFERS) count = JBGFX_MAX_DRAW_BUFFERS;
    mColorBuffers.resize(count);
}

bool RUDOMRTFrameBuffer::SetColorBuffer(uint32_t slot, RUDORenderBufferBase* buffer) {
    std::lock_guard<std::mutex> hold(mLock);
    if (slot >= mColorBuffers.size()) return false;
    mColorBuffers[slot].mBuffer = buffer;
    ScheduleForGPUUpdate();
    // The recorded version still belongs to the slot's earlier buffer, and a new buffer with a
    // lower version would not look newer. This flag is what gets it attached.
    mNeedsAttach = true;
    return true;
}

RUDORenderBufferBase* RUDOMRTFrameBuffer::GetColorBuffer(uint32_t slot) {
    std::lock_guard<std::mutex> hold(mLock);
    return slot < mColorBuffers.size() ? mColorBuffers[slot].mBuffer.Get() : nullptr;
}

uint32_t RUDOMRTFrameBuffer::GetColorBufferCount() {
    std::lock_guard<std::mutex> hold(mLock);
    return static_cast<uint32_t>(mColorBuffers.size());
}

void RUDOMRTFrameBuffer::SetSpecialBuffer(uint32_t which, RUDORenderBufferBase* buffer) {
    if (which > SLOT_STENCIL) return;
    std::lock_guard<std::mutex> hold(mLock);
    mSpecial[which].mBuffer = buffer;
    ScheduleForGPUUpdate();
    mNeedsAttach = true;
}

RUDORenderBufferBase* RUDOMRTFrameBuffer::GetSpecialBuffer(uint32_t which) {
    if (which > SLOT_STENCIL) return nullptr;
    std::lock_guard<std::mutex> hold(mLock);
    return mSpecial[which].mBuffer.Get();
}

void RUDOMRTFrameBuffer::SetFrameBufferSize(uint32_t width, uint32_t height) {
    std::lock_guard<std::mutex> hold(mLock);
    // The size goes in before FinishInit, because OnGPUCreate copies it into the native
    // description.
    SetBufferSize(width, height);
    FinishInit();
}
