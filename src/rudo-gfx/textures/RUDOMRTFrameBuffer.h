// RUDOMRTFrameBuffer: a frame buffer whose attachments scripts supply: any
// number of colour slots, each a render buffer or colour-buffer texture,
// and one depth-stencil buffer or separate depth and stencil buffers. The
// native frame buffer is made lazily; the buffers are attached just before
// it is bound, and it is made anew when a buffer was re-described or
// resized since it was attached (the buffers' versions tell).
//
// Scripts change the slots on the thread that runs Lua while the render
// thread may attach them: one lock per frame buffer covers both.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/resources/RUDOGfxResource.h"
#include "rudo-gfx/textures/RUDORenderBuffer.h"

struct RUDOMRTFrameBufferAttachment {
    JBStrongPtr<RUDORenderBufferBase> mBuffer;
    int32_t mAttachedVersion = 0;
};

class RUDOMRTFrameBuffer : public RUDOFrameBuffer, public RUDOGfxResource {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMRTFrameBuffer)
    RUDOMRTFrameBuffer() { JB_RTTI_INIT(RUDOFrameBuffer, RUDOGfxResource); }
    ~RUDOMRTFrameBuffer() override;

    void AffirmBuffers() override;
    bool HasNewBufferVersion();
    void AttachBuffers();

    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    void OnGPUBind() override {}
    bool OnGPUCreate() override;
    void OnGPUDeleteOrDiscard(bool shouldDelete) override;
    void OnGPUUnbind() override {}
    bool OnGPUUpdate() override { return true; }

    // Script-side changes (each under the lock).
    void ReserveColorBuffers(uint32_t count);
    // 0-based slot; false for a slot that does not exist.
    bool SetColorBuffer(uint32_t slot, RUDORenderBufferBase* buffer);
    RUDORenderBufferBase* GetColorBuffer(uint32_t slot);
    uint32_t GetColorBufferCount();
    enum : uint32_t { SLOT_DEPTH = 0, SLOT_DEPTH_STENCIL = 1, SLOT_STENCIL = 2 };
    void SetSpecialBuffer(uint32_t which, RUDORenderBufferBase* buffer);
    RUDORenderBufferBase* GetSpecialBuffer(uint32_t which);
    void SetFrameBufferSize(uint32_t width, uint32_t height);

    // Times AttachBuffers attached (for checking the rebuild rules).
    uint32_t mAttachCount = 0;

private:
    bool NewerVersion(RUDOMRTFrameBufferAttachment& a);

    std::mutex mLock;
    std::vector<RUDOMRTFrameBufferAttachment> mColorBuffers;
    RUDOMRTFrameBufferAttachment mSpecial[3];  // depth, depth-stencil, stencil
    bool mNeedsAttach = false;
};
