// RUDOFrameBuffer: a render target as the engine sees it: a native frame
// buffer handle with its pixel size, and the scale and orientation that
// turn window rectangles into device rectangles. The graphics manager's
// default frame buffer stands for the window's own.
#pragma once

#include <cstdint>

#include "jb-gfx/JBGfxResource.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOFrameBuffer : public virtual RUDOLuaObject, public virtual JBGfxListener {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFrameBuffer)
    RUDOFrameBuffer() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOFrameBuffer() override;

    // Makes the native buffers when missing; run before every bind.
    virtual void AffirmBuffers() {}

    void SetBufferSize(uint32_t width, uint32_t height) {
        mBufferWidth = width;
        mBufferHeight = height;
    }
    // Takes the frame buffer natively bound now as this one's handle.
    void DetectCurrentFramebuffer();
    // Window rectangle (x min, x max, y min, y max) to device pixels.
    JBMetaRect<float> WindowRectToBufferRect(const JBMetaRect<float>& rect) const;

    const JBGfxHandle& GetHandle() const { return mFrameBuffer; }

    uint32_t mBufferWidth = 0;
    uint32_t mBufferHeight = 0;
    float mBufferScale = 1.0f;
    bool mLandscape = false;
    bool mNeedsClear = true;
    JBGfxHandle mFrameBuffer;
};
