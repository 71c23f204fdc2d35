// RUDOTextureBase: the common base of every GPU texture: its size, sampling
// filters, wrap mode, debug name, GPU texture handle and the bytes it is
// charged in the graphics manager's texture-memory total. Concrete textures
// supply the CPU data and the GPU creation; binding, updating the sampling
// parameters, deletion and the two upload routines (a whole image, or a
// rectangle of one) are the same for all.
#pragma once

#include <cstdint>
#include <string>

#include "jb-gfx/JBGfxResource.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-gfx/resources/RUDOGfxResource.h"

class RUDOImage;

class RUDOTextureBase : public RUDOGfxResource {
public:
    JB_RTTI_TYPENAME(RUDOTextureBase)
    RUDO_LUA_FACE_BASE(RUDOTextureBase)
    RUDOTextureBase() { JB_RTTI_INIT(RUDOGfxResource); }
    ~RUDOTextureBase() override;

    // The base has no CPU data of its own.
    void OnClearDirty() override {}
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    void OnGPUBind() override;
    void OnGPUDeleteOrDiscard(bool shouldDelete) override;
    void OnGPUUnbind() override;
    bool OnGPUUpdate() override;

    // JBGfxListener: the memory is charged once per GPU creation.
    void OnGfxEvent(uint32_t event, uintptr_t user) override;

    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    uint64_t GetMemoryUsage() const { return mMemoryUsage; }
    const JBGfxHandle& GetTextureHandle() const { return mTexture; }

    void SetFilter(JGLEnum filter) { SetFilter(filter, filter); }
    void SetFilter(JGLEnum min, JGLEnum mag);
    void SetWrap(JGLEnum wrap);
    static bool IsMipmapFilter(JGLEnum filter);

    // Creates the GPU texture from a CPU image, on the thread that runs GPU
    // creation. False (texture left uncreated) without a context, format or
    // pixels.
    bool CreateTextureFromImage(const RUDOImage& image);
    // Refreshes the texture from an image: the rectangle (x min, x max,
    // y min, y max) as a sub-image upload, or the whole texture made again
    // when the size differs or a mipmap filter is set.
    bool UpdateTextureFromImage(const RUDOImage& image, JBMetaRect<int32_t> rect);
    void CleanupOnError();
    // The colour texture of a render target: `colorFormat`'s float forms
    // keep their precision, anything else is 8-bit RGBA; no pixels, no
    // extra levels, clamped in r. Sets the texture and its upload format.
    void CreateTargetTexture(JBGfx* gfx, JGLEnum colorFormat, uint32_t width, uint32_t height);

    std::string mDebugName;
    JBGfxHandle mTexture;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    JGLEnum mMinFilter = JGL_SAMPLE_LINEAR;
    JGLEnum mMagFilter = JGL_SAMPLE_NEAREST;
    JGLEnum mWrap = JGL_WRAP_MODE_CLAMP;
    JGLEnum mUploadFormat = JGL_PIXEL_FORMAT_RGBA;
    JGLEnum mUploadType = JGL_PIXEL_TYPE_UNSIGNED_BYTE;
    uint64_t mMemoryUsage = 0;
    bool mMemoryCharged = false;  // reported to the manager's total, not yet given back
};
