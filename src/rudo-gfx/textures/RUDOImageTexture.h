// RUDOImageTexture: a texture that is at the same time an editable CPU
// image. Scripts draw into it with the image methods, then mark the changed
// area; the next GPU update uploads only that area. Its pixels stay on the
// CPU side for its whole life, so it can always be made again (purge, a
// lost context).
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-image/RUDOImage.h"

class RUDOImageTexture : public RUDOTextureBase, public RUDOImage {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOImageTexture)
    RUDOImageTexture();
    ~RUDOImageTexture() override;

    void OnClearDirty() override;
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    bool OnGPUCreate() override;
    bool OnGPUUpdate() override;

    // RUDOImage: new pixels queue the creation (or an update of a made texture).
    void OnImageStatusChanged(bool hasPixels) override;

    // The whole image is uploaded at the next update.
    void Invalidate();
    // Marks a rectangle (x min, x max, y min, y max) for the next update;
    // marks made before that update merge into their bounding rectangle.
    void UpdateRegion(JBMetaRect<int32_t> rect);
    const JBMetaRect<int32_t>& GetDirtyRect() const { return mDirtyRect; }

private:
    JBMetaRect<int32_t> mDirtyRect{0, 0, 0, 0};
};
