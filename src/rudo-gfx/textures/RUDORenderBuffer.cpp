// Render buffers and colour-buffer textures: description, versions,
// creation and attachment.
#include "rudo-gfx/textures/RUDORenderBuffer.h"

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/textures/RUDOColorBufferTexture.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"

// ---------------------------------------------------------------------------
// The base

void RUDORenderBufferBase::Init(uint32_t width, uint32_t height, JGLEnum format) {
    // The fields are filled before Commit, since the overrides read them: the colour-buffer
    // texture checks the kind and copies the size there.
    mKind = KIND_COLOR;
    mWidth = width;
    mHeight = height;
    mFormat = format;
    Commit();
}

void RUDORenderBufferBase::SetSize(uint32_t width, uint32_t height) {
    // An unchanged size leaves the version alone, so frame buffers that attached this buffer are
    // not rebuilt.
    if (width != mWidth || height != mHeight) Resize(width, height);
}

bool RUDORenderBufferBase::AttachIfSameSize(const RUDOFrameBuffer& frameBuffer, const JBGfxHandle& handle,
                                            uint32_t slot) {
    // Both sides must match exactly: a 256 x 128 buffer is turned down by a 256 x 256 frame
    // buffer, and Attach is not reached, so the buffer is not made for it either.
    if (mWidth != frameBuffer.mBufferWidth || mHeight != frameBuffer.mBufferHeight) return false;
    return Attach(handle, slot);
}

// ---------------------------------------------------------------------------
// Render buffers

RUDORenderBuffer::~RUDORenderBuffer() {
    // Destroy is called here because virtual calls made from a base destructor would no longer
    // reach this class's overrides.
    Destroy();
    mRenderBuffer.Clear();
}

void RUDORenderBuffer::Describe(int32_t kind, uint32_t width, uint32_t height, JGLEnum format) {
    mKind = kind;
    mWidth = width;
    mHeight = height;
    mFormat = format;
    Commit();
}

bool RUDORenderBuffer::Commit() {
    FinishInit();
    // A frame buffer that recorded version 1 finds 2 here at its next AffirmBuffers and rebuilds
    // itself.
    ++mVersion;
    return true;
}

bool RUDORenderBuffer::Resize(uint32_t width, uint32_t height) {
    // The old native buffer goes before the size changes, and FinishInit comes last so that the
    // next creation reads the new size.
    Destroy();
    ++mVersion;
    mWidth = width;
    mHeight = height;
    FinishInit();
    return true;
}

bool RUDORenderBuffer::OnGPUCreate() {
    if (!mWidth || !mHeight || !mFormat || mKind == KIND_NONE) return false;
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return false;
    static const JGLEnum kUsage[] = {JGL_RENDERBUFFER_COLOR, JGL_RENDERBUFFER_COLOR, JGL_RENDERBUFFER_DEPTH,
                                     JGL_RENDERBUFFER_STENCIL, JGL_RENDERBUFFER_DEPTH_STENCIL};
    JBGfxRenderbufferDesc desc;
    // The kind is the index into kUsage, so KIND_DEPTH (2) picks the depth usage. Describe stores
    // whatever kind it is given; the range test keeps the index inside the table.
    desc.usage = kUsage[mKind >= 0 && mKind <= KIND_DEPTH_STENCIL ? mKind : 0];
    desc.width = mWidth;
    desc.height = mHeight;
    desc.internalFormat = mFormat;
    mRenderBuffer = gfx->CreateRenderbuffer(desc);
    // Binding must come first: RenderbufferStorage takes no handle and, as in OpenGL, sizes the
    // render buffer that is bound.
    gfx->BindRenderbuffer(mRenderBuffer.Resource());
    gfx->RenderbufferStorage(mFormat, static_cast<int32_t>(mWidth), static_cast<int32_t>(mHeight));
    return true;
}

void RUDORenderBuffer::OnGPUDeleteOrDiscard(bool shouldDelete) {
    RUDOGfxResourceClerk::DeleteOrDiscard(mRenderBuffer, shouldDelete);
    mRenderBuffer.Clear();
}

bool RUDORenderBuffer::Attach(const JBGfxHandle& frameBuffer, uint32_t slot) {
    // Affirm makes the native buffer if needed, so a buffer can be described long before its first
    // use; if that fails, nothing is attached.
    if (!Affirm()) return false;
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return false;
    JGLEnum attachment;
    switch (mKind) {
        // Only colour buffers use the slot: slot 3 gives COLOR0 + 3, and a slot above 7 falls back
        // to COLOR0.
        case KIND_COLOR: attachment = JGL_FRAMEBUFFER_ATTACHMENT_COLOR0 + (slot <= 7 ? slot : 0); break;
        case KIND_DEPTH: attachment = JGL_FRAMEBUFFER_ATTACHMENT_DEPTH; break;
        case KIND_STENCIL: attachment = JGL_FRAMEBUFFER_ATTACHMENT_STENCIL; break;
        case KIND_DEPTH_STENCIL: attachment = JGL_FRAMEBUFFER_ATTACHMENT_DEPTH_STENCIL; break;
        default: return false;
    }
    gfx->FramebufferRenderbuffer(frameBuffer.Resource(), attachment, mRenderBuffer.Resource());
    return true;
}

// ---------------------------------------------------------------------------
// Colour-buffer textures

RUDOColorBufferTexture::~RUDOColorBufferTexture() { Destroy(); }

bool RUDOColorBufferTexture::Commit() {
    // Another kind is refused before the version moves, so frame buffers see no change.
    if (mKind != KIND_COLOR) return false;
    // Both bases have a width and height of their own. AttachIfSameSize and OnGPUCreate read the
    // render buffer's pair, so the texture's pair has to be kept equal to it.
    RUDOTextureBase::mWidth = RUDORenderBufferBase::mWidth;
    RUDOTextureBase::mHeight = RUDORenderBufferBase::mHeight;
    FinishInit();
    ++mVersion;
    return true;
}

bool RUDOColorBufferTexture::Resize(uint32_t width, uint32_t height) {
    Destroy();
    ++mVersion;
    RUDOTextureBase::mWidth = RUDORenderBufferBase::mWidth = width;
    RUDOTextureBase::mHeight = RUDORenderBufferBase::mHeight = height;
    FinishInit();
    return true;
}

bool RUDOColorBufferTexture::OnGPUCreate() {
    JBGfx* gfx = ActiveGfx();
    if (!gfx || !RUDORenderBufferBase::mWidth || !RUDORenderBufferBase::mHeight) return false;
    CreateTargetTexture(gfx, mFormat, RUDORenderBufferBase::mWidth, RUDORenderBufferBase::mHeight);
    return OnGPUUpdate();
}

bool RUDOColorBufferTexture::Attach(const JBGfxHandle& frameBuffer, uint32_t slot) {
    if (!Affirm()) return false;
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return false;
    // Slots 1 to 7 are offsets from COLOR0, so slot 2 gives COLOR0 + 2; slot 0 and anything above
    // 7 use the plain colour attachment.
    const JGLEnum attachment =
        slot >= 1 && slot <= 7 ? JGL_FRAMEBUFFER_ATTACHMENT_COLOR0 + slot : JGL_FRAMEBUFFER_ATTACHMENT_COLOR;
    gfx->FramebufferTexture2D(frameBuffer.Resource(), attachment, mTexture.Resource(), 0);
    return true;
}
