// RUDOTextureBase: the common base of every GPU texture: its size, sampling
// filters, wrap mode, debug name and GPU texture handle. Concrete textures
// supply the CPU data and the GPU creation; binding, updating the sampling
// parameters and deletion are the same for all.
#pragma once

#include <cstdint>
#include <string>

#include "jb-gfx/JBGfxResource.h"
#include "rudo-gfx/RUDOGfxResource.h"

class RUDOTextureBase : public RUDOGfxResource {
public:
    JB_RTTI_TYPENAME(RUDOTextureBase)
    RUDO_LUA_FACE_BASE(RUDOTextureBase)
    RUDOTextureBase() { JB_RTTI_INIT(RUDOGfxResource); }

    void OnGPUBind() override;
    void OnGPUDeleteOrDiscard(bool shouldDelete) override;
    void OnGPUUnbind() override;
    bool OnGPUUpdate() override;

    const JBGfxHandle& GetTextureHandle() const { return mTexture; }

    std::string mDebugName;
    JBGfxHandle mTexture;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mMinFilter = JGL_SAMPLE_LINEAR;
    uint32_t mMagFilter = JGL_SAMPLE_NEAREST;
    uint32_t mWrap = JGL_WRAP_MODE_CLAMP;
};
