// The GPU state cache.
//
// Sections: frame records; setters; stacks; application of each item;
// applying, drawing and clearing; reset, unbinding, saving and restoring.
#include "rudo-gfx/state/RUDOGfxStateGPUCache.h"

#include <algorithm>
#include <cmath>

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxStateCPUCache.h"
#include "rudo-gfx/state/RUDOGfxStateVertexCache.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/RUDOLogReport.h"

namespace {

// Clip rectangles pass through here before they are stored, which keeps their minimum at or below
// their maximum as std::clamp requires of its bounds.
void NormaliseGfxRect(JBMetaRect<float>& r) {
    if (r.xMin > r.xMax) std::swap(r.xMin, r.xMax);
    if (r.yMin > r.yMax) std::swap(r.yMin, r.yMax);
}

// Null counts as ready, so a setter that unbinds something reports success.
bool GfxResourceReady(RUDOGfxResource* r) { return !r || r->GetState() == STATE_READY_TO_BIND; }

// A rectangle no other equals: what the device holds is not known, so the
// next application sends the pending one whatever it is.
void ForgetGfxRect(JBMetaRect<float>& r) { r.xMin = r.xMax = r.yMin = r.yMax = std::nanf(""); }

// A shader without a program is treated as no shader. Code that takes the pending or applied
// shader relies on this when it calls its program without a check.
RUDOShader* GfxDrawableShader(RUDOShader* s) { return s && s->GetProgram() ? s : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// Frame records

RUDOGfxStateGPUCacheFrame& RUDOGfxStateGPUCacheFrame::operator=(const RUDOGfxStateGPUCacheFrame& o) {
    if (this == &o) return *this;
    mDrawState = o.mDrawState;
    mCullFunc = o.mCullFunc;
    mColorMask = o.mColorMask;
    mDepthFunc = o.mDepthFunc;
    mDepthMask = o.mDepthMask;
    mBlendMode = o.mBlendMode;
    mBlendEnabled = o.mBlendEnabled;
    mStencilMode = o.mStencilMode;
    mStencilEnabled = o.mStencilEnabled;
    mPenWidth = o.mPenWidth;
    mScissorEnabled = o.mScissorEnabled;
    mScissorRect = o.mScissorRect;
    mShader = o.mShader;
    mFrameBuffer = o.mFrameBuffer;
    mIndexBuffer = o.mIndexBuffer;
    mVertexArray = o.mVertexArray;
    mVertexBuffer = o.mVertexBuffer;
    mVertexFormat = o.mVertexFormat;
    mViewRect = o.mViewRect;
    // The texture vector keeps its own length and just the common units are copied: a frame with 4
    // slots takes the first 4 of 8. A destination that must hold more has to be resized before the
    // assignment, as SaveState does.
    const size_t n = std::min(mTextures.size(), o.mTextures.size());
    for (size_t i = 0; i < n; ++i) mTextures[i] = o.mTextures[i];
    return *this;
}

// ---------------------------------------------------------------------------
// Setters

RUDOGfxStateGPUCache::RUDOGfxStateGPUCache() : mCurrentFrame(&mPending) {
    mClipRect.xMin = mClipRect.xMax = mClipRect.yMin = mClipRect.yMax = 0.0f;
}

RUDOGfxStateGPUCache::~RUDOGfxStateGPUCache() = default;

JBGfx* RUDOGfxStateGPUCache::Gfx() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    return mgr ? mgr->GetActiveGfx() : nullptr;
}

// The batch lives in a sibling cache, reached through the shared base. While state is being
// applied, a draw that comes back to ApplyStateChanges from here returns from it at once and uses
// the state applied so far.
void RUDOGfxStateGPUCache::FlushVertexCache() { GetVertexCache().FlushToGPU(); }

bool RUDOGfxStateGPUCache::SetShader(RUDOShader* shader) {
    shader = GfxDrawableShader(shader);
    mPending.mShader = shader;
    // A shader is marked even when it is applied already: its globals are
    // computed again at the next draw.
    SetBit(SHADER, shader || mApplied.mShader);
    // The shader is pending whatever this returns; the result tells the caller whether its program
    // can be bound yet.
    return !shader || GfxResourceReady(shader->GetProgram());
}

bool RUDOGfxStateGPUCache::SetShaderById(uint32_t id) { return SetShader(RUDOShaderMgr::Affirm()->GetShader(id)); }

bool RUDOGfxStateGPUCache::SetTexture(RUDOTextureBase* texture, uint32_t unit) {
    // A unit beyond the hardware's count is ignored and still reported as set, so callers need not
    // know the limit.
    if (unit >= mTextureUnits) return true;
    mPending.mTextures[unit] = texture;
    const uint32_t bit = 1u << unit;
    // The bit follows the comparison both ways. With A applied on unit 3, setting B raises bit 8,
    // and setting A again lowers it, so nothing is sent at the next draw.
    mTextureDirtyFlags = TextureDiffers(unit) ? (mTextureDirtyFlags | bit) : (mTextureDirtyFlags & ~bit);
    return true;
}

bool RUDOGfxStateGPUCache::TextureDiffers(uint32_t unit) const {
    // No texture draws with the default one, which the unit need not hold:
    // after a reset it holds nothing, and a creation may have bound another.
    RUDOTextureBase* wanted = mPending.mTextures[unit];
    if (!wanted) wanted = mDefaultTexture;
    return wanted != mApplied.mTextures[unit].Get();
}

void RUDOGfxStateGPUCache::SetBlendMode(uint32_t sourceFactor, uint32_t destFactor, uint32_t equation) {
    RUDOBlendMode mode;
    mode.Init(sourceFactor, destFactor, equation);
    SetBlendMode(mode);
}

void RUDOGfxStateGPUCache::SetBlendMode(const RUDOBlendMode& mode) {
    mPending.mBlendEnabled = true;
    mPending.mBlendMode = mode;
    // The applied mode counts just while blending is enabled on the device; with blending off,
    // even an equal mode has to be marked so that it gets enabled.
    SetBit(BLEND_MODE, !(mApplied.mBlendEnabled && mApplied.mBlendMode == mode));
}

void RUDOGfxStateGPUCache::ClearBlendMode() {
    mPending.mBlendEnabled = false;
    SetBit(BLEND_MODE, mApplied.mBlendEnabled);
}

void RUDOGfxStateGPUCache::SetCullFunc(uint32_t func) {
    mPending.mCullFunc = func;
    SetBit(CULL_FUNC, func != mApplied.mCullFunc);
}

void RUDOGfxStateGPUCache::SetDepthFunc(uint32_t func) {
    mPending.mDepthFunc = func;
    // Function and mask share one dirty bit, so both setters compare both values. Otherwise
    // putting the function back to its applied value would lower a bit that a changed mask still
    // needs.
    SetBit(DEPTH_MODE, func != mApplied.mDepthFunc || mPending.mDepthMask != mApplied.mDepthMask);
}

void RUDOGfxStateGPUCache::SetDepthMask(bool mask) {
    mPending.mDepthMask = mask;
    SetBit(DEPTH_MODE, mPending.mDepthFunc != mApplied.mDepthFunc || mask != mApplied.mDepthMask);
}

void RUDOGfxStateGPUCache::SetColorMask(uint32_t mask) {
    mPending.mColorMask = static_cast<uint8_t>(mask & 15);
    SetBit(COLOR_MASK, mPending.mColorMask != mApplied.mColorMask);
}

void RUDOGfxStateGPUCache::SetPenWidth(float width) {
    mPending.mPenWidth = width;
    SetBit(PEN_WIDTH, !(width == mApplied.mPenWidth));  // NaN counts as different
}

void RUDOGfxStateGPUCache::SetStencilMode(const RUDOStencilMode& mode) {
    // Function 0 stands for no stencil test. The pending mode is left as it was, and the bit is
    // raised only if the device has the test enabled.
    if (mode.mFunc == 0) {
        mPending.mStencilEnabled = false;
        SetBit(STENCIL_MODE, mApplied.mStencilEnabled);
        return;
    }
    mPending.mStencilEnabled = true;
    mPending.mStencilMode = mode;
    SetBit(STENCIL_MODE, !(mApplied.mStencilEnabled && mApplied.mStencilMode == mode));
}

bool RUDOGfxStateGPUCache::SetFrameBuffer(RUDOFrameBuffer* frameBuffer) {
    // Null selects the default target, which is how UnbindAll and an emptied stack return to it.
    if (!frameBuffer) frameBuffer = mDefaultFrameBuffer;
    // Another target draws over its whole area until a view rectangle is set
    // for it: a view made for the last target would not fit this one.
    if (frameBuffer && frameBuffer != mPending.mFrameBuffer.Get()) {
        mPending.mViewRect = frameBuffer->GetWholeWindowRect();
        SetBit(VIEW_RECT, !RUDOSameRect(mPending.mViewRect, mApplied.mViewRect));
    }
    // Stored after the comparison above, which needs the previous pending target to tell whether
    // the view rectangle has to start over.
    mPending.mFrameBuffer = frameBuffer;
    SetBit(FRAME_BUFFER, frameBuffer != mApplied.mFrameBuffer.Get());
    return true;
}

void RUDOGfxStateGPUCache::SetViewRect(JBMetaRect<float> rect) {
    NormaliseGfxRect(rect);
    mPending.mViewRect = rect;
    SetBit(VIEW_RECT, !RUDOSameRect(rect, mApplied.mViewRect));
}

void RUDOGfxStateGPUCache::SetScissorRect(JBMetaRect<float> rect) {
    NormaliseGfxRect(rect);
    // The caller's rectangle cannot reach outside the pushed clip. With a clip of 10..50, 0..30
    // becomes 10..30, and 60..80 becomes 50..50, an empty span that ApplyScissorRect turns into a
    // box of size 0.
    if (mClipEnabled) {
        rect.xMin = std::clamp(rect.xMin, mClipRect.xMin, mClipRect.xMax);
        rect.xMax = std::clamp(rect.xMax, mClipRect.xMin, mClipRect.xMax);
        rect.yMin = std::clamp(rect.yMin, mClipRect.yMin, mClipRect.yMax);
        rect.yMax = std::clamp(rect.yMax, mClipRect.yMin, mClipRect.yMax);
    }
    mPending.mScissorEnabled = true;
    mPending.mScissorRect = rect;
    SetBit(SCISSOR_RECT, !(mApplied.mScissorEnabled && RUDOSameRect(mApplied.mScissorRect, rect)));
}

void RUDOGfxStateGPUCache::ClearScissorRect() {
    // Inside a pushed clip, clearing falls back to the clip rectangle instead of switching the
    // scissor off, so drawing stays within it.
    if (mClipEnabled) {
        SetScissorRect(mClipRect);
        return;
    }
    mPending.mScissorEnabled = false;
    SetBit(SCISSOR_RECT, mApplied.mScissorEnabled);
}

bool RUDOGfxStateGPUCache::SetIndexBuffer(RUDOIndexBuffer* buffer) {
    mPending.mIndexBuffer = buffer;
    SetBit(INDEX_BUFFER, buffer != mApplied.mIndexBuffer.Get());
    return GfxResourceReady(buffer);
}

bool RUDOGfxStateGPUCache::SetVertexArray(RUDOVertexArray* array) {
    // An array and a buffer with its format are alternatives: setting a real array drops the
    // pending pair and the buffer's dirty bit. Null drops nothing, so clearing the array does not
    // disturb a buffer already set.
    if (array) {
        mPending.mVertexBuffer.Release();
        mPending.mVertexFormat.Release();
        mDirtyFlags &= ~VERTEX_BUFFER;
    }
    mPending.mVertexArray = array;
    SetBit(VERTEX_ARRAY, array != mApplied.mVertexArray.Get());
    return GfxResourceReady(array);
}

bool RUDOGfxStateGPUCache::SetVertexBuffer(RUDOVertexBuffer* buffer) {
    // The counterpart of SetVertexArray: a real buffer replaces the pending array. The pending
    // format stays, since the buffer is bound through it.
    if (buffer) {
        mPending.mVertexArray.Release();
        mDirtyFlags &= ~VERTEX_ARRAY;
    }
    mPending.mVertexBuffer = buffer;
    SetBit(VERTEX_BUFFER, buffer != mApplied.mVertexBuffer.Get());
    return GfxResourceReady(buffer);
}

void RUDOGfxStateGPUCache::SetVertexFormat(RUDOVertexFormat* format) {
    mPending.mVertexFormat = format;
    SetBit(VERTEX_FORMAT, format != mApplied.mVertexFormat.Get());
}

void RUDOGfxStateGPUCache::SetVertexFormatById(uint32_t id) {
    SetVertexFormat(RUDOVertexFormatMgr::Affirm()->GetFormat(id));
}

void RUDOGfxStateGPUCache::SetMaxTextureUnits(uint32_t count) {
    if (count > MAX_TEXTURE_UNITS) {
        RUDOLogReporter::LogF(nullptr, LOG_WARNING,
                              "Hardware textures units (%d) exceed Rudo maximum supported texture units (%d)\n",
                              static_cast<int>(count), static_cast<int>(MAX_TEXTURE_UNITS));
        count = MAX_TEXTURE_UNITS;
    }
    // The vectors grow but do not shrink, so a lower count later leaves the upper slots in place
    // and mTextureUnits alone decides which units are used.
    if (mApplied.mTextures.size() < count) mApplied.mTextures.resize(count);
    if (mPending.mTextures.size() < count) mPending.mTextures.resize(count);
    mTextureUnits = count;
}

// mCurrentFrame is the pending frame between applications and the applied one during them, so the
// answer follows whichever is in force; without a target the size is 0.
uint32_t RUDOGfxStateGPUCache::GetBufferWidth() const {
    RUDOFrameBuffer* fb = mCurrentFrame->mFrameBuffer;
    return fb ? fb->mBufferWidth.load() : 0u;
}

uint32_t RUDOGfxStateGPUCache::GetBufferHeight() const {
    RUDOFrameBuffer* fb = mCurrentFrame->mFrameBuffer;
    return fb ? fb->mBufferHeight.load() : 0u;
}

// ---------------------------------------------------------------------------
// Stacks

void RUDOGfxStateGPUCache::PushFrameBuffer(RUDOFrameBuffer* frameBuffer) {
    // Null repeats the target on top, or the default on an empty stack. An entry is pushed in
    // either case, so the matching pop stays balanced.
    if (!frameBuffer)
        frameBuffer = mFrameBufferStack.empty() ? mDefaultFrameBuffer.Get() : mFrameBufferStack.back().Get();
    mFrameBufferStack.emplace_back(frameBuffer);
    SetFrameBuffer(frameBuffer);
}

void RUDOGfxStateGPUCache::PopFrameBuffer() {
    // No caller pops what it did not push; an empty stack stays empty.
    if (!mFrameBufferStack.empty()) mFrameBufferStack.pop_back();
    RUDOFrameBuffer* top = mFrameBufferStack.empty() ? nullptr : mFrameBufferStack.back().Get();
    SetFrameBuffer(top);
}

void RUDOGfxStateGPUCache::PushScissorRect(JBMetaRect<float> rect) {
    NormaliseGfxRect(rect);
    // A nested clip can only shrink: inside 0..100, pushing 50..150 gives 50..100. The entry
    // stores the clamped rectangle, so a later pop brings back exactly what was in force.
    if (mClipEnabled) {
        rect.xMin = std::clamp(rect.xMin, mClipRect.xMin, mClipRect.xMax);
        rect.xMax = std::clamp(rect.xMax, mClipRect.xMin, mClipRect.xMax);
        rect.yMin = std::clamp(rect.yMin, mClipRect.yMin, mClipRect.yMax);
        rect.yMax = std::clamp(rect.yMax, mClipRect.yMin, mClipRect.yMax);
    }
    // Only the clip changes here. The pending scissor takes it up at the next SetScissorRect or
    // ClearScissorRect.
    mScissorStack.push_back({rect, true});
    mClipRect = rect;
    mClipEnabled = true;
}

// Repeats the clip in force, enabled or not, so that a push and pop made on top of it return to
// the same clip.
void RUDOGfxStateGPUCache::PushCurrentScissorRect() { mScissorStack.push_back({mClipRect, mClipEnabled}); }

void RUDOGfxStateGPUCache::PopScissorRect() {
    // The top entry is the clip in force, so a pop discards it and adopts the one below; an empty
    // stack means no clipping. As with a push, the pending scissor is left alone.
    if (!mScissorStack.empty()) mScissorStack.pop_back();
    if (mScissorStack.empty()) {
        mClipEnabled = false;
        return;
    }
    mClipRect = mScissorStack.back().mRect;
    mClipEnabled = mScissorStack.back().mEnabled;
}

// ---------------------------------------------------------------------------
// Application of each item (the applied frame is current meanwhile)

void RUDOGfxStateGPUCache::ApplyShader(RUDOShader* shader) {
    shader = GfxDrawableShader(shader);
    // The globals are written into the shader before anything is compared, so that a value changed
    // by them shows up in the IsDirty test below.
    if (shader) shader->GetProgram()->ApplyGlobals(*shader, *this);
    // Remembers which globals this shader has seen; ApplyStateChanges compares the stamp to notice
    // a later matrix or colour change.
    mAppliedGlobalsStamp = GetCPUCache().GetGlobalsStamp();
    RUDOShader* applied = mApplied.mShader;
    if (shader != applied) {
        // The order that the Apply methods share: draw the batch, change the device, then record
        // the new value in mApplied. Flushing later would draw old primitives with the new state.
        FlushVertexCache();
        if (applied) applied->GetProgram()->Unbind();
        mApplied.mShader = shader;
        // Uniforms are sent only to a program whose bind succeeded; one that is not ready yet is
        // still recorded as applied.
        if (shader && shader->GetProgram()->Bind() == STATE_READY_TO_BIND) shader->GetProgram()->BindUniforms(*shader);
    } else if (shader && shader->IsDirty()) {
        FlushVertexCache();
        shader->GetProgram()->BindUniforms(*shader);
    }
}

void RUDOGfxStateGPUCache::ApplyVertexFormat(RUDOVertexFormat* format) {
    if (format == mApplied.mVertexFormat.Get()) return;
    FlushVertexCache();
    // A format is bound to the device together with a buffer, so there is something to unbind only
    // when both are applied.
    if (mApplied.mVertexBuffer && mApplied.mVertexFormat) mApplied.mVertexFormat->Unbind();
    mApplied.mVertexFormat = format;
    // The buffer is bound again with the new format.
    mApplied.mVertexBuffer.Release();
    mBoundVertexData = nullptr;
}

void RUDOGfxStateGPUCache::ApplyVertexBuffer(RUDOVertexBuffer* buffer) {
    JBSharedConstBuffer* bytes = buffer ? buffer->GetNativeBuffer() : nullptr;
    // The native buffer is compared too, because the same object can come to hold another one.
    // After a format change ApplyVertexFormat has released the applied buffer, so a kept buffer
    // fails this test and is bound anew.
    if (buffer == mApplied.mVertexBuffer.Get() && bytes == mBoundVertexData) {
        mApplied.mVertexFormat = mPending.mVertexFormat;
        return;
    }
    FlushVertexCache();
    if (mApplied.mVertexBuffer && mApplied.mVertexFormat) mApplied.mVertexFormat->Unbind();
    mApplied.mVertexFormat = mPending.mVertexFormat;
    mApplied.mVertexBuffer.Release();
    mBoundVertexData = nullptr;
    RUDOVertexFormat* format = mApplied.mVertexFormat;
    // A buffer cannot be bound without a format. The applied buffer then stays null, and
    // ApplyDirtyState tries again on its next run while the buffer is pending.
    if (buffer && format) {
        // This and ApplyVertexArray call each other to keep one source bound. The call with null
        // goes no further, which ends the recursion.
        ApplyVertexArray(nullptr);
        buffer->Bind();
        bytes = buffer->GetNativeBuffer();  // binding may have made its GPU buffers
        format->Bind(bytes);
        buffer->Unbind();
        mApplied.mVertexBuffer = buffer;
        mBoundVertexData = bytes;
    }
}

void RUDOGfxStateGPUCache::ApplyVertexArray(RUDOVertexArray* array) {
    RUDOVertexArray* applied = mApplied.mVertexArray;
    if (array == applied) return;
    FlushVertexCache();
    if (applied) applied->Unbind();
    mApplied.mVertexArray = array;
    if (array) {
        ApplyVertexBuffer(nullptr);
        array->Bind();
    }
}

void RUDOGfxStateGPUCache::ApplyIndexBuffer(RUDOIndexBuffer* buffer) {
    JBSharedConstBuffer* bytes = buffer ? buffer->GetNativeBuffer() : nullptr;
    RUDOIndexBuffer* applied = mApplied.mIndexBuffer;
    // As with vertex buffers, the same object with another native buffer is bound again, because
    // DrawPrims passes mBoundIndexData to the device.
    if (buffer == applied && bytes == mBoundIndexData) return;
    FlushVertexCache();
    if (applied) applied->Unbind();
    mApplied.mIndexBuffer = buffer;
    mBoundIndexData = nullptr;
    if (buffer) {
        // Taken again: binding may have made its GPU buffers.
        buffer->Bind();
        mBoundIndexData = buffer->GetNativeBuffer();
    }
}

void RUDOGfxStateGPUCache::ApplyDepthFunc(uint32_t func) {
    if (func == mApplied.mDepthFunc) return;
    FlushVertexCache();
    JBGfx* gfx = Gfx();
    // Function 0 means the depth test is off; it is not sent as a comparison function.
    if (func) {
        gfx->Enable(JGL_PIPELINE_DEPTH);
        gfx->DepthFunc(func);
    } else {
        gfx->Disable(JGL_PIPELINE_DEPTH);
    }
    mApplied.mDepthFunc = func;
}

void RUDOGfxStateGPUCache::ApplyDepthMask(bool mask) {
    if (mask == mApplied.mDepthMask) return;
    FlushVertexCache();
    Gfx()->DepthMask(mask);
    mApplied.mDepthMask = mask;
}

void RUDOGfxStateGPUCache::ApplyBlendMode(bool enabled, const RUDOBlendMode& mode) {
    if (enabled) {
        // Switching blending off keeps the old mode in mApplied, so the enabled flag must be part
        // of the test: turning it on again with the same mode still has to reach the device.
        if (mApplied.mBlendEnabled && mApplied.mBlendMode == mode) return;
        FlushVertexCache();
        JBGfx* gfx = Gfx();
        if (!mApplied.mBlendEnabled) gfx->Enable(JGL_PIPELINE_BLEND);
        gfx->BlendMode(mode.mEquation);
        gfx->BlendFunc(mode.mSourceFactor, mode.mDestFactor);
        mApplied.mBlendEnabled = true;
        mApplied.mBlendMode = mode;
    } else if (mApplied.mBlendEnabled) {
        FlushVertexCache();
        Gfx()->Disable(JGL_PIPELINE_BLEND);
        mApplied.mBlendEnabled = false;
    }
}

void RUDOGfxStateGPUCache::ApplyPenWidth(float width) {
    if (width == mApplied.mPenWidth) return;
    FlushVertexCache();
    Gfx()->LineWidth(width);
    mApplied.mPenWidth = width;
}

void RUDOGfxStateGPUCache::ApplyCullFunc(uint32_t func) {
    if (func == mApplied.mCullFunc) return;
    FlushVertexCache();
    JBGfx* gfx = Gfx();
    if (func) {
        gfx->Enable(JGL_PIPELINE_CULL);
        gfx->CullFace(func);
    } else {
        gfx->Disable(JGL_PIPELINE_CULL);
    }
    mApplied.mCullFunc = func;
}

void RUDOGfxStateGPUCache::ApplyFrameBuffer(RUDOFrameBuffer* frameBuffer) {
    if (frameBuffer == mApplied.mFrameBuffer.Get()) return;
    FlushVertexCache();
    if (frameBuffer) {
        // The buffers are affirmed before the handle is taken for the bind below.
        frameBuffer->AffirmBuffers();
        // Tells the render manager this frame draws into it (armed grabs).
        frameBuffer->mDrawnInFrame = true;
    }
    Gfx()->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ,
                           frameBuffer ? frameBuffer->GetHandle().Resource() : JBGfxResource::EMPTY);
    mApplied.mFrameBuffer = frameBuffer;
    // Window rectangles become device boxes through the bound target (its
    // height, scale and orientation): the view and the scissor box are sent
    // again for the new one.
    ForgetGfxRect(mApplied.mViewRect);
    ForgetGfxRect(mApplied.mScissorRect);
}

void RUDOGfxStateGPUCache::ApplyViewRect(const JBMetaRect<float>& rect) {
    if (RUDOSameRect(rect, mApplied.mViewRect)) return;
    FlushVertexCache();
    // The window rectangle is recorded, not the mapped one, so later comparisons are made in the
    // coordinates the setters use.
    mApplied.mViewRect = rect;
    // Window rectangles count y from the top; the device counts from the
    // bottom of the buffer. The view goes through the same mapping as the
    // scissor box, so a viewport above the bottom edge draws where it clears.
    JBMetaRect<float> r = rect;
    if (RUDOFrameBuffer* fb = mApplied.mFrameBuffer) r = fb->WindowRectToBufferRect(rect);
    // Adding 0.5 before the cast rounds the size to the nearest pixel: 99.6 becomes 100.1 and then
    // 100. The absolute difference and the minimum below allow for a mapping that swaps the edges.
    const double w = std::fabs(static_cast<double>(r.xMax) - r.xMin) + 0.5;
    const double h = std::fabs(static_cast<double>(r.yMax) - r.yMin) + 0.5;
    Gfx()->Viewport(static_cast<int32_t>(std::min(r.xMin, r.xMax)), static_cast<int32_t>(std::min(r.yMin, r.yMax)),
                    static_cast<int32_t>(w), static_cast<int32_t>(h));
}

void RUDOGfxStateGPUCache::ApplyScissorRect(bool enabled, const JBMetaRect<float>& rect) {
    if (!enabled) {
        if (!mApplied.mScissorEnabled) return;
        FlushVertexCache();
        Gfx()->Disable(JGL_PIPELINE_SCISSOR);
        mApplied.mScissorEnabled = false;
        return;
    }
    if (mApplied.mScissorEnabled && RUDOSameRect(rect, mApplied.mScissorRect)) return;
    FlushVertexCache();
    JBGfx* gfx = Gfx();
    if (!mApplied.mScissorEnabled) gfx->Enable(JGL_PIPELINE_SCISSOR);
    mApplied.mScissorEnabled = true;
    mApplied.mScissorRect = rect;
    JBMetaRect<float> r = rect;
    if (RUDOFrameBuffer* fb = mApplied.mFrameBuffer) r = fb->WindowRectToBufferRect(rect);
    int32_t w = static_cast<int32_t>(std::fabs(r.xMax - r.xMin) + 0.5f);
    int32_t h = static_cast<int32_t>(std::fabs(r.yMax - r.yMin) + 0.5f);
    // A box empty in one direction is sent as empty in both. A width of 0.4 becomes 0.9 and is cut
    // to 0, which makes the height 0 too.
    if (w == 0 || h == 0) w = h = 0;
    gfx->Scissor(static_cast<int32_t>(r.xMin), static_cast<int32_t>(r.yMin), w, h);
}

void RUDOGfxStateGPUCache::ApplyColorMask(uint32_t mask) {
    if (mask == mApplied.mColorMask) return;
    FlushVertexCache();
    // One bit for each channel: mask 5 opens the first and the third.
    Gfx()->ColorMask(mask & 1, mask & 2, mask & 4, mask & 8);
    mApplied.mColorMask = static_cast<uint8_t>(mask);
}

void RUDOGfxStateGPUCache::ApplyStencilMode(bool enabled, const RUDOStencilMode& mode) {
    if (!enabled) {
        if (!mApplied.mStencilEnabled) return;
        FlushVertexCache();
        Gfx()->Disable(JGL_PIPELINE_STENCIL);
        mApplied.mStencilEnabled = false;
        return;
    }
    // A mode equal to the applied one counts as sent only while the test is enabled; otherwise the
    // whole mode goes out, since disabling does not clear the recorded one.
    if (mApplied.mStencilEnabled && mApplied.mStencilMode == mode) return;
    FlushVertexCache();
    JBGfx* gfx = Gfx();
    if (!mApplied.mStencilEnabled) gfx->Enable(JGL_PIPELINE_STENCIL);
    gfx->StencilFunc(mode.mFunc, static_cast<int32_t>(mode.mRef), mode.mMask);
    gfx->StencilMask(mode.mWriteMask);
    gfx->StencilOp(mode.mStencilFail, mode.mDepthFail, mode.mDepthPass);
    mApplied.mStencilEnabled = true;
    mApplied.mStencilMode = mode;
}

void RUDOGfxStateGPUCache::ApplyTexture(uint32_t unit, RUDOTextureBase* texture) {
    if (unit >= mTextureUnits) return;
    if (texture && texture->GetState() != STATE_READY_TO_BIND) {
        // Making it may bind it natively: on its own unit, not on another's.
        Gfx()->ActiveTexture(unit);
    }
    // A missing texture, or one that cannot be affirmed, is replaced by the default before the
    // comparison, so mApplied records what the unit really holds and not what was asked for.
    if (!texture || !texture->Affirm()) texture = mDefaultTexture;
    RUDOTextureBase* applied = mApplied.mTextures[unit];
    if (texture == applied) return;
    FlushVertexCache();
    // The unit is made active first because the unbind and the bind after it act on the active
    // unit.
    Gfx()->ActiveTexture(unit);
    if (applied) applied->Unbind();
    mApplied.mTextures[unit] = texture;
    if (texture) texture->Bind();
}

// ---------------------------------------------------------------------------
// Applying, drawing and clearing

void RUDOGfxStateGPUCache::ApplyStateChanges() {
    // Applying state flushes the batch, and drawing the batch may lead back here. Returning lets
    // those primitives go out under the old state instead of applying the new one halfway through.
    if (mApplyDepth) return;
    // The applied shader is applied again when what it reads changed with
    // no one setting it again: values a script gave it, or a global (a
    // matrix, the pen colour, the view's size). Its globals are written
    // anew and what changed is sent, the batch drawn first.
    RUDOShader* applied = mApplied.mShader;
    if (!(mDirtyFlags & SHADER) && applied && applied == mPending.mShader &&
        ((mDirtyFlags & (VIEW_RECT | FRAME_BUFFER)) || mAppliedGlobalsStamp != GetCPUCache().GetGlobalsStamp() ||
         applied->IsDirty()))
        SetBit(SHADER, true);
    // Runs before the dirty words are tested, so a texture the program sets on a unit goes out
    // with this draw and not the next.
    if (RUDOShader* shader = mPending.mShader) shader->GetProgram()->BindTextures(*this);
    if (mDirtyFlags || mTextureDirtyFlags) ApplyDirtyState();
    if (mPending.mDrawState.Get() != mApplied.mDrawState.Get()) {
        // What was batched was written under the old draw state. An
        // interface that takes no draw states draws it the same under the
        // new one, so the batch goes on; so it does when the interface
        // draws both alike. Asked here, after the other state: a change
        // there drew the batch already, so the settings now are the
        // batch's, as a draw state not drawn yet would be frozen from.
        JBGfx* gfx = Gfx();
        if (mDrawStatesIgnoredBy != gfx) {
            // The raised depth keeps a flush from applying state again. mApplied still names the
            // old draw state until the batch is out, so DrawPrims hands the device the one the
            // batch was written under.
            ++mApplyDepth;
            if (GetVertexCache().GetPrimCount() == 0 ||
                !gfx->DrawsAlike(mApplied.mDrawState.Resource(), mPending.mDrawState.Resource()))
                FlushVertexCache();
            --mApplyDepth;
        }
        mApplied.mDrawState = mPending.mDrawState;
    }
}

void RUDOGfxStateGPUCache::ApplyDirtyState() {
    ++mApplyDepth;
    mCurrentFrame = &mApplied;
    // Taken and cleared before the work starts, so a bit raised by a setter during the application
    // survives for the next one.
    const uint32_t dirty = mDirtyFlags;
    mDirtyFlags = 0;
    if (dirty & SHADER) ApplyShader(mPending.mShader);
    // The format goes before the buffer because changing it releases the applied buffer, which the
    // test below looks for.
    if (dirty & VERTEX_FORMAT) ApplyVertexFormat(mPending.mVertexFormat);
    // A new format drops the applied buffer: it is bound again even when the
    // pending buffer itself did not change.
    if ((dirty & VERTEX_BUFFER) || (mPending.mVertexBuffer && !mApplied.mVertexBuffer))
        ApplyVertexBuffer(mPending.mVertexBuffer);
    if (dirty & VERTEX_ARRAY) ApplyVertexArray(mPending.mVertexArray);
    if (dirty & INDEX_BUFFER) ApplyIndexBuffer(mPending.mIndexBuffer);
    if (dirty & DEPTH_MODE) {
        ApplyDepthFunc(mPending.mDepthFunc);
        ApplyDepthMask(mPending.mDepthMask);
    }
    if (dirty & BLEND_MODE) ApplyBlendMode(mPending.mBlendEnabled, mPending.mBlendMode);
    if (dirty & PEN_WIDTH) ApplyPenWidth(mPending.mPenWidth);
    if (dirty & CULL_FUNC) ApplyCullFunc(mPending.mCullFunc);
    // The target goes before the view and the scissor, whose rectangles are mapped through the
    // applied target. Both are applied again after a target change even if their own bits are
    // clear, because ApplyFrameBuffer has forgotten what the device holds.
    if (dirty & FRAME_BUFFER) ApplyFrameBuffer(mPending.mFrameBuffer);
    if (dirty & (FRAME_BUFFER | VIEW_RECT)) ApplyViewRect(mPending.mViewRect);
    if (dirty & (FRAME_BUFFER | SCISSOR_RECT)) ApplyScissorRect(mPending.mScissorEnabled, mPending.mScissorRect);
    if (dirty & COLOR_MASK) ApplyColorMask(mPending.mColorMask);
    if (dirty & STENCIL_MODE) ApplyStencilMode(mPending.mStencilEnabled, mPending.mStencilMode);
    uint32_t textures = mTextureDirtyFlags;
    mTextureDirtyFlags = 0;
    // The loop shifts the mask down and stops when no bit is left: a mask of 9 applies units 0 and
    // 3 and ends there.
    for (uint32_t unit = 0; textures; ++unit, textures >>= 1) {
        if (textures & 1) ApplyTexture(unit, mPending.mTextures[unit]);
    }
    --mApplyDepth;
    // From here on, readers of the current frame see the pending values again.
    mCurrentFrame = &mPending;
}

void RUDOGfxStateGPUCache::DrawPrims(uint32_t primType, uint32_t base, uint32_t count) {
    ApplyStateChanges();
    // Without a drawable shader, or without a bound buffer or array, nothing is drawn and no error
    // is raised.
    if (!mApplied.mShader || (!mApplied.mVertexBuffer && !mApplied.mVertexArray)) return;
    JBGfx* gfx = Gfx();
    // Remembers an interface that does not take draw states, so that ApplyStateChanges need not
    // break a batch over them. One that accepts the state resets this to null.
    mDrawStatesIgnoredBy = gfx->SetDrawState(mApplied.mDrawState.Resource()) ? nullptr : gfx;
    if (RUDOIndexBuffer* ib = mApplied.mIndexBuffer) {
        // The base counts indices while the device wants a byte offset: base 6 with 2-byte indices
        // starts at byte 12.
        const uint32_t size = ib->GetIndexSize();
        gfx->DrawElements(primType, static_cast<int32_t>(count),
                          size == 2 ? JGL_TYPE_UNSIGNED_SHORT : JGL_TYPE_UNSIGNED_INT, mBoundIndexData,
                          static_cast<uint64_t>(base) * size);
    } else {
        gfx->DrawArrays(primType, static_cast<int32_t>(base), static_cast<int32_t>(count));
    }
    // A limit of 0 turns the hand-over off. Otherwise the counts of successive draws are summed
    // and the commands are flushed once the sum reaches the limit: with 1000, two draws of 600
    // flush after the second, and counting restarts at 0, not at 200.
    if (mDriverHandOver == 0) return;
    mDrawnSinceHandOver += count;
    if (mDrawnSinceHandOver >= mDriverHandOver) {
        mDrawnSinceHandOver = 0;
        gfx->Flush(false);
    }
}

void RUDOGfxStateGPUCache::ClearSurface() {
    RUDOGfxStateCPUCache& cpu = GetCPUCache();
    const uint32_t flags = cpu.mState.mClearFlags;
    if (!flags) return;
    // What was batched before the clear must be drawn before it. The pending state follows, so
    // that the clear hits the right target and respects the scissor set for it.
    FlushVertexCache();
    ApplyStateChanges();
    JBGfx* gfx = Gfx();
    const RUDOGfxStateGPUCacheFrame& f = *mCurrentFrame;
    bool colorOpened = false, depthOpened = false, stencilOpened = false;
    if (flags & JBGFX_CLEAR_COLOR) {
        // Clearing obeys the write masks, so a closed mask is opened for the duration. These calls
        // go straight to the device without touching mApplied, which is why the masks are set back
        // after the clear.
        if (f.mColorMask != 15) {
            gfx->ColorMask(true, true, true, true);
            colorOpened = true;
        }
        const JBColorVec& c = cpu.mState.mClearColor;
        gfx->ClearColor(c.mR, c.mG, c.mB, c.mA);
    }
    if ((flags & JBGFX_CLEAR_DEPTH) && !f.mDepthMask) {
        gfx->DepthMask(true);
        depthOpened = true;
    }
    if (flags & JBGFX_CLEAR_STENCIL) {
        gfx->StencilMask(0xffffffffu);
        stencilOpened = true;
    }
    gfx->Clear(flags);
    if (colorOpened) gfx->ColorMask(f.mColorMask & 1, f.mColorMask & 2, f.mColorMask & 4, f.mColorMask & 8);
    if (depthOpened) gfx->DepthMask(false);
    if (stencilOpened) gfx->StencilMask(f.mStencilMode.mWriteMask);
}

// ---------------------------------------------------------------------------
// Reset, unbinding, saving and restoring

void RUDOGfxStateGPUCache::ResetState() {
    JBGfx* gfx = Gfx();
    // With no interface nothing is touched, neither the device nor the two frames.
    if (!gfx) return;
    gfx->Comment("GFX RESET STATE");
    mDrawnSinceHandOver = 0;
    gfx->UseProgram(JBGfxResource::EMPTY);
    gfx->Disable(JGL_PIPELINE_BLEND);
    // Device, pending and applied values are set together throughout the reset. If one were left
    // out, a later setter would compare against a value the device does not have and skip a change
    // it needs.
    mPending.mBlendEnabled = mApplied.mBlendEnabled = false;
    gfx->Disable(JGL_PIPELINE_CULL);
    mPending.mCullFunc = mApplied.mCullFunc = 0;
    gfx->Disable(JGL_PIPELINE_DEPTH);
    mPending.mDepthFunc = mApplied.mDepthFunc = 0;
    gfx->Disable(JGL_PIPELINE_STENCIL);
    mPending.mStencilEnabled = mApplied.mStencilEnabled = false;
    gfx->DepthMask(false);
    mPending.mDepthMask = mApplied.mDepthMask = false;
    gfx->ColorMask(true, true, true, true);
    mPending.mColorMask = mApplied.mColorMask = 15;
    mPending.mPenWidth = mApplied.mPenWidth = 1.0f;
    gfx->LineWidth(1.0f);
    mPending.mScissorEnabled = mApplied.mScissorEnabled = false;
    gfx->Disable(JGL_PIPELINE_SCISSOR);
    for (uint32_t unit = 0; unit < mTextureUnits; ++unit) {
        gfx->ActiveTexture(unit);
        gfx->BindTexture(JBGfxResource::EMPTY);
        mPending.mTextures[unit].Release();
        mApplied.mTextures[unit].Release();
    }
    gfx->ActiveTexture(0);
    // Unbound while mApplied still refers to it; the loop below releases the references.
    if (RUDOVertexArray* array = mApplied.mVertexArray) array->Unbind();
    for (RUDOGfxStateGPUCacheFrame* f : {&mPending, &mApplied}) {
        f->mShader.Release();
        f->mIndexBuffer.Release();
        f->mVertexArray.Release();
        f->mVertexBuffer.Release();
        f->mVertexFormat.Release();
    }
    mBoundIndexData = mBoundVertexData = nullptr;
    mPending.mDrawState.Clear();
    mPending.mFrameBuffer = mDefaultFrameBuffer;
    mApplied.mFrameBuffer = mDefaultFrameBuffer;
    gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ,
                         mDefaultFrameBuffer ? mDefaultFrameBuffer->GetHandle().Resource() : JBGfxResource::EMPTY);
    // The two frames have been brought together above, so the old bits mean nothing. The view
    // rectangle is the exception and is marked further down, which has to happen after this
    // clearing.
    mDirtyFlags = 0;
    mTextureDirtyFlags = 0;
    // A clip still pushed at the end of the last frame does not carry over into the next.
    mClipEnabled = false;
    mScissorStack.clear();
    // Each frame starts drawing over the whole window, whatever view the
    // last frame ended with; the device's viewport is not known after its
    // reset, so the view goes out at the next draw or clear.
    if (mDefaultFrameBuffer) mPending.mViewRect = mDefaultFrameBuffer->GetWholeWindowRect();
    ForgetGfxRect(mApplied.mViewRect);
    SetBit(VIEW_RECT, true);
    gfx->ResetState();
    gfx->Comment("");
}

void RUDOGfxStateGPUCache::UnbindAll() {
    JBGfx* gfx = Gfx();
    if (gfx) gfx->Comment("GFX UNBIND ALL");
    // These calls change the pending frame and its dirty bits; the device follows when state is
    // next applied.
    SetFrameBuffer(nullptr);
    SetIndexBuffer(nullptr);
    SetShader(nullptr);
    if (mTextureUnits > 0) SetTexture(nullptr, 0);
    SetVertexArray(nullptr);
    SetVertexBuffer(nullptr);
    SetVertexFormat(nullptr);
    if (gfx) gfx->Comment("");
}

void RUDOGfxStateGPUCache::SaveState(RUDOGfxStateGPUCacheFrame& frame) {
    // The assignment copies no more units than the destination has, so a new or shorter frame is
    // lengthened first or it would lose the upper textures.
    if (frame.mTextures.size() < mTextureUnits) frame.mTextures.resize(mTextureUnits);
    frame = mPending;
}

void RUDOGfxStateGPUCache::RestoreState(const RUDOGfxStateGPUCacheFrame& frame) {
    mPending = frame;
    // The dirty bits described the pending frame just overwritten, so they are worked out again
    // against what the device holds.
    RecomputeDirtyFlags();
}

void RUDOGfxStateGPUCache::RecomputeDirtyFlags() {
    RUDOGfxStateGPUCacheFrame& p = mPending;
    // Passing the restored values back through their setters repeats the comparison with mApplied,
    // and with it the rules the setters keep.
    if (p.mBlendEnabled) {
        SetBlendMode(p.mBlendMode);
    } else {
        ClearBlendMode();
    }
    SetCullFunc(p.mCullFunc);
    SetColorMask(p.mColorMask);
    SetDepthFunc(p.mDepthFunc);
    SetDepthMask(p.mDepthMask);
    // A restored target that is not null equals the pending one already, so SetFrameBuffer leaves
    // the saved view rectangle alone.
    SetFrameBuffer(p.mFrameBuffer);
    SetIndexBuffer(p.mIndexBuffer);
    SetPenWidth(p.mPenWidth);
    if (p.mScissorEnabled) {
        // The saved rectangle is clamped to the clip in force now, which may be tighter than the
        // one it was saved under.
        SetScissorRect(p.mScissorRect);
    } else if (mClipEnabled) {
        SetScissorRect(mClipRect);
    } else {
        ClearScissorRect();
    }
    SetShader(p.mShader);
    if (p.mStencilEnabled) {
        SetStencilMode(p.mStencilMode);
    } else {
        SetStencilMode(
            RUDOStencilMode{0, 0, 255, 255, JGL_STENCIL_OP_KEEP, JGL_STENCIL_OP_KEEP, JGL_STENCIL_OP_REPLACE});
    }
    // A saved array releases the pending buffer and format here, so the calls below then pass
    // null; without an array they pass the saved ones.
    SetVertexArray(p.mVertexArray);
    SetViewRect(p.mViewRect);
    SetVertexBuffer(p.mVertexBuffer);
    SetVertexFormat(p.mVertexFormat);
    // The restored textures are pending already, so the mask is simply rebuilt by comparing the
    // units in use.
    mTextureDirtyFlags = 0;
    for (uint32_t unit = 0; unit < mTextureUnits; ++unit) {
        if (TextureDiffers(unit)) mTextureDirtyFlags |= 1u << unit;
    }
}
