// RUDOGfxStateGPUCache: a write-behind cache of the GPU pipeline state.
//
// Drawing code sets what it wants into the pending frame; each setter
// compares with the applied frame (what the command interface was last
// told) and keeps one dirty bit per item. Nothing is sent until a draw or a
// clear: then the dirty items go out in the fixed order of the bits below,
// each real change first flushing the primitives batched in the vertex
// cache, so that they are drawn with the state they were written under.
// Setting the same value again costs a compare.
//
// Also here: the default frame buffer and texture, the frame-buffer and
// scissor (clip) stacks, and the reset of the GPU to its defaults at the
// start of every frame. Render thread only.
//
// Sections: frame records; the cache (setters, stacks, application,
// drawing, reset).
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfxResource.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-gfx/state/RUDOBlendMode.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/state/RUDOGfxStateCache.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"

class JBGfx;
class JBSharedConstBuffer;

// Test function (0: no stencil test), reference, compare mask, write mask,
// and the operations on stencil fail, depth fail and depth pass.
struct RUDOStencilMode {
    uint32_t mFunc = 0;
    uint32_t mRef = 0;
    uint32_t mMask = 255;
    uint32_t mWriteMask = 255;
    uint32_t mStencilFail = JGL_STENCIL_OP_KEEP;
    uint32_t mDepthFail = JGL_STENCIL_OP_KEEP;
    uint32_t mDepthPass = JGL_STENCIL_OP_REPLACE;

    bool operator==(const RUDOStencilMode& o) const {
        return mFunc == o.mFunc && mRef == o.mRef && mMask == o.mMask && mWriteMask == o.mWriteMask &&
               mStencilFail == o.mStencilFail && mDepthFail == o.mDepthFail && mDepthPass == o.mDepthPass;
    }
};

inline bool RUDOSameRect(const JBMetaRect<float>& a, const JBMetaRect<float>& b) {
    return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax;
}

// One complete GPU state.
struct RUDOGfxStateGPUCacheFrame {
    RUDOGfxStateGPUCacheFrame() {
        mScissorRect.xMin = mScissorRect.xMax = mScissorRect.yMin = mScissorRect.yMax = 0.0f;
        mViewRect = mScissorRect;
    }
    // Every field; as many texture slots as both have.
    RUDOGfxStateGPUCacheFrame& operator=(const RUDOGfxStateGPUCacheFrame& other);
    RUDOGfxStateGPUCacheFrame(const RUDOGfxStateGPUCacheFrame&) = delete;

    JBGfxHandle mDrawState;
    uint32_t mCullFunc = 0;
    uint8_t mColorMask = 15;
    uint32_t mDepthFunc = 0;
    bool mDepthMask = true;
    RUDOBlendMode mBlendMode;
    bool mBlendEnabled = false;
    RUDOStencilMode mStencilMode;
    bool mStencilEnabled = false;
    float mPenWidth = 1.0f;
    bool mScissorEnabled = false;
    JBMetaRect<float> mScissorRect;
    JBStrongPtr<RUDOShader> mShader;
    JBStrongPtr<RUDOFrameBuffer> mFrameBuffer;
    JBStrongPtr<RUDOIndexBuffer> mIndexBuffer;
    JBStrongPtr<RUDOVertexArray> mVertexArray;
    JBStrongPtr<RUDOVertexBuffer> mVertexBuffer;
    JBStrongPtr<RUDOVertexFormat> mVertexFormat;
    JBMetaRect<float> mViewRect;
    std::vector<JBStrongPtr<RUDOTextureBase>> mTextures;
};

struct RUDOGfxStateGpuCacheScissorState {
    JBMetaRect<float> mRect;
    bool mEnabled = false;
};

class RUDOGfxStateGPUCache : public virtual RUDOAbstractGfxStateCache {
public:
    // Dirty bits, in the order they are applied.
    enum : uint32_t {
        SHADER = 0x1,
        VERTEX_FORMAT = 0x2,
        VERTEX_BUFFER = 0x4,
        VERTEX_ARRAY = 0x8,
        INDEX_BUFFER = 0x10,
        DEPTH_MODE = 0x20,
        BLEND_MODE = 0x40,
        PEN_WIDTH = 0x80,
        CULL_FUNC = 0x100,
        FRAME_BUFFER = 0x200,
        VIEW_RECT = 0x400,
        SCISSOR_RECT = 0x800,
        COLOR_MASK = 0x1000,
        STENCIL_MODE = 0x2000,
    };
    static constexpr uint32_t MAX_TEXTURE_UNITS = 32;

    RUDOGfxStateGPUCache();
    ~RUDOGfxStateGPUCache() override;

    // --- setters (pending state; true: the object is ready to draw) ------------------
    bool SetShader(RUDOShader* shader);
    bool SetShaderById(uint32_t id);
    bool RefreshShader() { return SetShader(mPending.mShader); }
    bool SetTexture(RUDOTextureBase* texture, uint32_t unit = 0);
    void SetBlendMode(uint32_t sourceFactor, uint32_t destFactor, uint32_t equation = JGL_BLEND_MODE_ADD);
    void SetBlendMode(const RUDOBlendMode& mode);
    void ClearBlendMode();
    void SetCullFunc(uint32_t func);
    void ClearCullFunc() { SetCullFunc(0); }
    void SetDepthFunc(uint32_t func);
    void ClearDepthFunc() { SetDepthFunc(0); }
    void SetDepthMask(bool mask);
    void SetColorMask(uint32_t mask);
    void SetPenWidth(float width);
    void SetStencilMode(const RUDOStencilMode& mode);
    // Binding another target (and the reset at the start of each frame)
    // sets the view rectangle to the target's whole area.
    bool SetFrameBuffer(RUDOFrameBuffer* frameBuffer);
    void PushFrameBuffer(RUDOFrameBuffer* frameBuffer = nullptr);
    void PopFrameBuffer();
    void SetViewRect(JBMetaRect<float> rect);
    void SetScissorRect(JBMetaRect<float> rect);
    void ClearScissorRect();
    void PushScissorRect(JBMetaRect<float> rect);
    void PushCurrentScissorRect();
    void PopScissorRect();
    bool SetIndexBuffer(RUDOIndexBuffer* buffer);
    bool SetVertexArray(RUDOVertexArray* array);
    bool SetVertexBuffer(RUDOVertexBuffer* buffer);
    void SetVertexFormat(RUDOVertexFormat* format);
    void SetVertexFormatById(uint32_t id);
    void SetDrawStateHandle(const JBGfxHandle& handle) { mPending.mDrawState = handle; }
    void SetDefaultFrameBuffer(RUDOFrameBuffer* frameBuffer) { mDefaultFrameBuffer = frameBuffer; }
    void SetDefaultTexture(RUDOTextureBase* texture) { mDefaultTexture = texture; }
    void SetMaxTextureUnits(uint32_t count);

    // --- readers --------------------------------------------------------------------------
    uint32_t GetBufferWidth() const;
    uint32_t GetBufferHeight() const;
    RUDOFrameBuffer* GetDefaultFrameBuffer() const { return mDefaultFrameBuffer; }
    RUDOTextureBase* GetDefaultTexture() const { return mDefaultTexture; }
    RUDOFrameBuffer* GetFrameBuffer() const { return mCurrentFrame->mFrameBuffer; }
    RUDOVertexFormat* GetPendingVertexFormat() const { return mPending.mVertexFormat; }
    const float* GetViewRect() const { return &mCurrentFrame->mViewRect.xMin; }
    const JBMetaRect<float>& GetViewRectangle() const { return mCurrentFrame->mViewRect; }
    uint32_t GetDirtyFlags() const { return mDirtyFlags; }
    uint32_t GetTextureDirtyFlags() const { return mTextureDirtyFlags; }
    uint32_t GetTextureUnits() const { return mTextureUnits; }
    const RUDOGfxStateGPUCacheFrame& GetPending() const { return mPending; }
    const RUDOGfxStateGPUCacheFrame& GetApplied() const { return mApplied; }
    bool IsClipEnabled() const { return mClipEnabled; }
    const JBMetaRect<float>& GetClipRect() const { return mClipRect; }

    // --- application and drawing ----------------------------------------------------------
    void SuspendChanges() { ++mApplyDepth; }
    void ResumeChanges() { --mApplyDepth; }
    void ApplyStateChanges();
    void DrawPrims(uint32_t primType, uint32_t base, uint32_t count);
    // The driver is handed what has been drawn so far (a flush) each time
    // this many vertices (indices for indexed draws) have been drawn since
    // the last hand-over, so a driver drawing on threads of its own (a
    // software rasteriser, which otherwise starts only at the buffer swap)
    // works on the frame while the rest of it is still being issued. 0: the
    // swap alone hands the frame over.
    enum : uint32_t { DEFAULT_DRIVER_HAND_OVER = 12288 };
    void SetDriverHandOver(uint32_t elements) { mDriverHandOver = elements; }
    uint32_t GetDriverHandOver() const { return mDriverHandOver; }
    void ClearSurface();
    void ResetState();
    void UnbindAll();
    void SaveState(RUDOGfxStateGPUCacheFrame& frame);
    void RestoreState(const RUDOGfxStateGPUCacheFrame& frame);
    void RecomputeDirtyFlags();

    // One item each, called with the pending value (the vertex cache binds
    // its own arrays with the vertex-array and index-buffer items at once).
    void ApplyShader(RUDOShader* shader);
    void ApplyVertexFormat(RUDOVertexFormat* format);
    void ApplyVertexBuffer(RUDOVertexBuffer* buffer);
    void ApplyVertexArray(RUDOVertexArray* array);
    void ApplyIndexBuffer(RUDOIndexBuffer* buffer);
    void ApplyDepthFunc(uint32_t func);
    void ApplyDepthMask(bool mask);
    void ApplyBlendMode(bool enabled, const RUDOBlendMode& mode);
    void ApplyPenWidth(float width);
    void ApplyCullFunc(uint32_t func);
    void ApplyFrameBuffer(RUDOFrameBuffer* frameBuffer);
    void ApplyViewRect(const JBMetaRect<float>& rect);
    void ApplyScissorRect(bool enabled, const JBMetaRect<float>& rect);
    void ApplyColorMask(uint32_t mask);
    void ApplyStencilMode(bool enabled, const RUDOStencilMode& mode);
    void ApplyTexture(uint32_t unit, RUDOTextureBase* texture);

protected:
    static JBGfx* Gfx();
    void FlushVertexCache();
    // The shader, formats, buffers, modes and textures set since the last
    // application; each change draws what was batched first.
    void ApplyDirtyState();
    void SetBit(uint32_t bit, bool set) { mDirtyFlags = set ? (mDirtyFlags | bit) : (mDirtyFlags & ~bit); }
    // Whether the unit's pending texture (the default one for none) is not the one applied.
    bool TextureDiffers(uint32_t unit) const;

    uint32_t mTextureUnits = 0;
    uint32_t mDirtyFlags = 0;
    uint32_t mTextureDirtyFlags = 0;
    uint32_t mApplyDepth = 0;
    // The CPU cache's globals stamp when the applied shader's globals were
    // last written.
    uint32_t mAppliedGlobalsStamp = 0;
    // The interface whose last SetDrawState answered that it takes no draw
    // states (false), if any: a change of draw state need not end a batch.
    JBGfx* mDrawStatesIgnoredBy = nullptr;
    uint32_t mDriverHandOver = DEFAULT_DRIVER_HAND_OVER;
    uint32_t mDrawnSinceHandOver = 0;
    RUDOGfxStateGPUCacheFrame* mCurrentFrame;
    RUDOGfxStateGPUCacheFrame mApplied;
    RUDOGfxStateGPUCacheFrame mPending;
    JBStrongPtr<RUDOFrameBuffer> mDefaultFrameBuffer;
    JBStrongPtr<RUDOTextureBase> mDefaultTexture;
    JBSharedConstBuffer* mBoundIndexData = nullptr;
    JBSharedConstBuffer* mBoundVertexData = nullptr;
    bool mClipEnabled = false;
    JBMetaRect<float> mClipRect;
    std::vector<RUDOGfxStateGpuCacheScissorState> mScissorStack;
    std::vector<JBStrongPtr<RUDOFrameBuffer>> mFrameBufferStack;
};
