// Frame-buffer textures: making the target (frame buffer, render buffers,
// colour texture), giving it up, and sharing depth.
#include "rudo-gfx/textures/RUDOFrameBufferTexture.h"

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"

RUDOFrameBufferTexture::RUDOFrameBufferTexture() {
    JB_RTTI_INIT(RUDOFrameBuffer, RUDOTextureBase);
    mDebugName = "(texture from RUDOFrameBufferTexture)";
}

// The order matters: whether depth and stencil get deleted depends on mSharedDepth, so the source
// is let go only after Destroy. The other way round, the source's buffers would pass for this
// target's own.
RUDOFrameBufferTexture::~RUDOFrameBufferTexture() {
    // Shared buffers are the source's: only this target's own go.
    Destroy();
    mSharedDepth.Set(this, nullptr);
}

// Returns at once when the target is ready, so running it before every bind is cheap. Otherwise
// the making is bracketed, because it binds textures behind the state cache, and EndMakingBuffers
// puts back what unit 0 held.
void RUDOFrameBufferTexture::AffirmBuffers() {
    if (GetState() == STATE_READY_TO_BIND) return;
    BeginMakingBuffers();
    Affirm();
    EndMakingBuffers();
}

void RUDOFrameBufferTexture::OnGPUBind() {
    // Sampled: the next layer that clears on first use clears it again.
    SetNeedsClear(true);
    RUDOTextureBase::OnGPUBind();
}

void RUDOFrameBufferTexture::OnGPUDeleteOrDiscard(bool shouldDelete) {
    RUDOGfxResourceClerk::DeleteOrDiscard(mFrameBuffer, shouldDelete);
    mFrameBuffer.Clear();
    // While a source is set, the depth and stencil handles are copies of its own, and deleting
    // them here would take the buffers away from a target that still draws with them.
    if (!mSharedDepth.Get()) {
        RUDOGfxResourceClerk::DeleteOrDiscard(mDepthBuffer, shouldDelete);
        RUDOGfxResourceClerk::DeleteOrDiscard(mStencilBuffer, shouldDelete);
    }
    // Cleared in both cases, so that no copy of a shared handle outlasts this target's own
    // resources.
    mDepthBuffer.Clear();
    mStencilBuffer.Clear();
    RUDOTextureBase::OnGPUDeleteOrDiscard(shouldDelete);
}

// Records only the description; the native objects are made in OnGPUCreate. mSharedDepth is left
// as it is, which lets InitWithSharedDepthBuffer set it beforehand; DropSharedDepth is what ends
// the sharing.
void RUDOFrameBufferTexture::Init(uint32_t width, uint32_t height, JGLEnum colorFormat, JGLEnum depthFormat,
                                  JGLEnum stencilFormat) {
    Destroy();
    mColorFormat = colorFormat;
    mDepthFormat = depthFormat;
    mStencilFormat = stencilFormat;
    mWidth = width;
    mHeight = height;
    FinishInit();
}

void RUDOFrameBufferTexture::DropSharedDepth() {
    if (!mSharedDepth.Get()) return;
    // The handles are the source's: forget them, delete nothing.
    Destroy();
    mSharedDepth.Set(this, nullptr);
    mDepthBuffer.Clear();
    mStencilBuffer.Clear();
}

bool RUDOFrameBufferTexture::InitWithSharedDepthBuffer(uint32_t width, uint32_t height, JGLEnum colorFormat,
                                                       RUDOFrameBufferTexture* source) {
    // A refusal leaves this target untouched. The sizes must be equal: a 512 x 512 source is
    // refused for a 256 x 512 target.
    if (!source || source == this || source->GetWidth() != width || source->GetHeight() != height) return false;
    // Runs before the source is set, while mSharedDepth still tells who owns the present buffers.
    // Set earlier, it would make this target's own depth buffer look borrowed, and nobody would
    // delete it.
    Destroy();
    mSharedDepth.Set(this, source);
    // Depth and stencil formats go in as 0 because OnGPUCreate copies them from the source.
    Init(width, height, colorFormat, 0, 0);
    return true;
}

// Cleanup for a target that failed its completeness check: the handles are deleted directly on the
// device, not through the resource clerk, and shared depth is spared here too.
void RUDOFrameBufferTexture::DeleteAtOnce(JBGfx* gfx) {
    if (mFrameBuffer) gfx->Delete(mFrameBuffer.Resource());
    mFrameBuffer.Clear();
    if (!mSharedDepth.Get()) {
        if (mDepthBuffer) gfx->Delete(mDepthBuffer.Resource());
        if (mStencilBuffer) gfx->Delete(mStencilBuffer.Resource());
    }
    mDepthBuffer.Clear();
    mStencilBuffer.Clear();
    if (mTexture) gfx->Delete(mTexture.Resource());
    mTexture.Clear();
}

bool RUDOFrameBufferTexture::OnGPUCreate() {
    if (!mWidth || !mHeight || (!mColorFormat && !mDepthFormat && !mStencilFormat)) return false;
    JBGfx* gfx = ActiveGfx();
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    if (!gfx || !mgr) return false;
    // Window rectangle conversion and grabs work from the buffer size, so it has to follow the
    // texture's.
    SetBufferSize(mWidth, mHeight);

    JBGfxFramebufferDesc fbDesc;
    fbDesc.width = mWidth;
    fbDesc.height = mHeight;
    fbDesc.color = mColorFormat ? 1 : 0;
    fbDesc.depth = mDepthFormat ? 1 : 0;
    fbDesc.stencil = mStencilFormat ? 1 : 0;
    mFrameBuffer = gfx->CreateFramebuffer(fbDesc);
    if (!mFrameBuffer) return false;

    // A packed format keeps depth and stencil in one render buffer, so no separate stencil buffer
    // is made, whatever mStencilFormat says.
    const bool packed = mDepthFormat == JGL_PIXEL_FORMAT_DEPTH24_STENCIL8;
    if (RUDOFrameBufferTexture* source = mSharedDepth.Get()) {
        // The source's buffers must exist before they can be shared.
        source->Affirm();
        mDepthFormat = source->mDepthFormat;
        mStencilFormat = source->mStencilFormat;
        mDepthBuffer = source->mDepthBuffer;
        mStencilBuffer = source->mStencilBuffer;
    } else {
        auto makeBuffer = [&](JGLEnum kind, JGLEnum format) {
            JBGfxRenderbufferDesc rb;
            rb.usage = kind;
            rb.width = mWidth;
            rb.height = mHeight;
            rb.internalFormat = format;
            JBGfxHandle handle = gfx->CreateRenderbuffer(rb);
            // RenderbufferStorage takes no handle and acts on the bound render buffer, so the bind
            // has to come first.
            gfx->BindRenderbuffer(handle.Resource());
            gfx->RenderbufferStorage(format, static_cast<int32_t>(mWidth), static_cast<int32_t>(mHeight));
            return handle;
        };
        if (mDepthFormat)
            mDepthBuffer = makeBuffer(packed ? JGL_RENDERBUFFER_DEPTH_STENCIL : JGL_RENDERBUFFER_DEPTH, mDepthFormat);
        if (!packed && mStencilFormat) mStencilBuffer = makeBuffer(JGL_RENDERBUFFER_STENCIL, mStencilFormat);
    }
    // Tested again because sharing may have just changed mDepthFormat: it starts at 0, so `packed`
    // is false, yet a DEPTH24_STENCIL8 source makes this true and its one buffer goes to both
    // attachment points.
    const bool sharedPacked = mDepthFormat == JGL_PIXEL_FORMAT_DEPTH24_STENCIL8;
    if (sharedPacked) {
        if (mDepthBuffer) {
            gfx->FramebufferRenderbuffer(mFrameBuffer.Resource(), JGL_FRAMEBUFFER_ATTACHMENT_DEPTH,
                                         mDepthBuffer.Resource());
            gfx->FramebufferRenderbuffer(mFrameBuffer.Resource(), JGL_FRAMEBUFFER_ATTACHMENT_STENCIL,
                                         mDepthBuffer.Resource());
        }
    } else {
        if (mDepthBuffer)
            gfx->FramebufferRenderbuffer(mFrameBuffer.Resource(), JGL_FRAMEBUFFER_ATTACHMENT_DEPTH,
                                         mDepthBuffer.Resource());
        if (mStencilBuffer)
            gfx->FramebufferRenderbuffer(mFrameBuffer.Resource(), JGL_FRAMEBUFFER_ATTACHMENT_STENCIL,
                                         mStencilBuffer.Resource());
    }

    // The colour texture is attached before the completeness check: a
    // colour-only target has no attachment without it and would never pass.
    CreateTargetTexture(gfx, mColorFormat, mWidth, mHeight);
    gfx->FramebufferTexture2D(mFrameBuffer.Resource(), JGL_FRAMEBUFFER_ATTACHMENT_COLOR0, mTexture.Resource(), 0);

    // The status check returns nothing used here; an incomplete target shows up as an error in
    // this scope, read just below.
    gfx->BeginErrorScope();
    gfx->CheckFramebufferStatus(mFrameBuffer.Resource());
    bool made = !gfx->ErrorScopeFailed();
    if (made) {
        // The first clear reaches the new target, not whatever is bound now
        // (creation can run in the middle of a frame); then that one again.
        gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ, mFrameBuffer.Resource());
        gfx->ClearColor(0, 0, 0, 0);
        gfx->Clear(JBGFX_CLEAR_COLOR | JBGFX_CLEAR_DEPTH | JBGFX_CLEAR_STENCIL);
        RUDOFrameBuffer* bound = mgr->GetGfxState().GetApplied().mFrameBuffer.Get();
        gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ,
                             bound ? bound->GetHandle().Resource() : JBGfxResource::EMPTY);
        made = OnGPUUpdate();
    } else {
        DeleteAtOnce(gfx);
    }
    gfx->EndErrorScope();
    return made;
}
