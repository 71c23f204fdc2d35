// RUDOFrameBufferTexture: an off-screen render target whose colour
// attachment is a texture. Layers render into it as a frame buffer and
// materials sample it as a texture. It makes its native frame buffer, the
// colour texture and, on request, depth and stencil render buffers; a
// second target of the same size can use the first one's depth and stencil
// buffers instead of making its own.
#pragma once

#include <cstdint>

#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOFrameBufferTexture : public RUDOFrameBuffer, public RUDOTextureBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFrameBufferTexture)
    RUDOFrameBufferTexture();
    ~RUDOFrameBufferTexture() override;

    // RUDOFrameBuffer: everything is made at its first use as a target.
    void AffirmBuffers() override;

    void OnGPUBind() override;
    bool OnGPUCreate() override;
    void OnGPUDeleteOrDiscard(bool shouldDelete) override;

    // Drops what exists and describes the target anew (made at first use).
    void Init(uint32_t width, uint32_t height, JGLEnum colorFormat, JGLEnum depthFormat, JGLEnum stencilFormat);
    // Uses the source's depth and stencil buffers; false (nothing changed)
    // without a source of that size.
    bool InitWithSharedDepthBuffer(uint32_t width, uint32_t height, JGLEnum colorFormat,
                                   RUDOFrameBufferTexture* source);
    // Back to depth and stencil buffers of its own (none until described).
    void DropSharedDepth();

    const JBGfxHandle& GetDepthBuffer() const { return mDepthBuffer; }
    const JBGfxHandle& GetStencilBuffer() const { return mStencilBuffer; }
    RUDOFrameBufferTexture* GetSharedDepthSource() const { return mSharedDepth.Get(); }

    JBGfxHandle mDepthBuffer;
    JBGfxHandle mStencilBuffer;
    JGLEnum mColorFormat = 0;
    JGLEnum mDepthFormat = 0;
    JGLEnum mStencilFormat = 0;

private:
    void DeleteAtOnce(JBGfx* gfx);

    RUDOLuaSharedPtr<RUDOFrameBufferTexture> mSharedDepth;
};
