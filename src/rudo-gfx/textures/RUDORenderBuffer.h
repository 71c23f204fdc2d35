// Attachable buffers of multiple-render-target frame buffers.
//
// RUDORenderBufferBase: one buffer a frame buffer can attach: its kind,
// size, pixel format and a version that grows at every (re)description, so
// that frame buffers that attached it know to attach again.
// RUDORenderBuffer: a native render buffer (colour, depth, stencil or
// depth-stencil) that cannot be sampled.
#pragma once

#include <cstdint>

#include "jb-gfx/JBGfxResource.h"
#include "jb-gfx/JGLEnum.h"
#include "rudo-gfx/resources/RUDOGfxResource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOFrameBuffer;

class RUDORenderBufferBase : public virtual RUDOLuaObject {
public:
    enum : int32_t { KIND_NONE = 0, KIND_COLOR = 1, KIND_DEPTH = 2, KIND_STENCIL = 3, KIND_DEPTH_STENCIL = 4 };

    JB_RTTI_TYPENAME(RUDORenderBufferBase)
    RUDORenderBufferBase() { JB_RTTI_INIT(RUDOLuaObject); }

    virtual bool Attach(const JBGfxHandle& frameBuffer, uint32_t slot) = 0;
    virtual bool Commit() = 0;
    virtual bool Resize(uint32_t width, uint32_t height) = 0;

    void Init(uint32_t width, uint32_t height, JGLEnum format);
    void SetSize(uint32_t width, uint32_t height);
    // Attaches only a buffer of the frame buffer's size.
    bool AttachIfSameSize(const RUDOFrameBuffer& frameBuffer, const JBGfxHandle& handle, uint32_t slot);

    int32_t mKind = KIND_NONE;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    JGLEnum mFormat = 0;
    int32_t mVersion = 0;
};

class RUDORenderBuffer : public RUDORenderBufferBase, public RUDOGfxResource {
public:
    RUDO_LUA_FACTORY_CLASS(RUDORenderBuffer)
    RUDORenderBuffer() { JB_RTTI_INIT(RUDORenderBufferBase, RUDOGfxResource); }
    ~RUDORenderBuffer() override;

    bool Attach(const JBGfxHandle& frameBuffer, uint32_t slot) override;
    bool Commit() override;
    bool Resize(uint32_t width, uint32_t height) override;

    // Describes the buffer as that kind; the format is the caller's to check.
    void Describe(int32_t kind, uint32_t width, uint32_t height, JGLEnum format);

    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    void OnGPUBind() override {}
    bool OnGPUCreate() override;
    void OnGPUDeleteOrDiscard(bool shouldDelete) override;
    void OnGPUUnbind() override {}
    bool OnGPUUpdate() override { return true; }

    const JBGfxHandle& GetHandle() const { return mRenderBuffer; }

private:
    JBGfxHandle mRenderBuffer;
};
