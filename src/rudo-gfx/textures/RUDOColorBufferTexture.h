// RUDOColorBufferTexture: a texture that serves as a colour attachment of
// a multiple-render-target frame buffer and is afterwards drawn with like
// any other texture. Its size lives in both bases.
#pragma once

#include "rudo-gfx/textures/RUDORenderBuffer.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"

class RUDOColorBufferTexture : public RUDOTextureBase, public RUDORenderBufferBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOColorBufferTexture)
    RUDOColorBufferTexture() { JB_RTTI_INIT(RUDOTextureBase, RUDORenderBufferBase); }
    ~RUDOColorBufferTexture() override;

    bool Attach(const JBGfxHandle& frameBuffer, uint32_t slot) override;
    bool Commit() override;
    bool Resize(uint32_t width, uint32_t height) override;

    bool OnGPUCreate() override;
};
