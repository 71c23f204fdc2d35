// The Direct3D 10 device, "DX10", and its immediate command interface.
//
// The engine speaks an OpenGL-shaped vocabulary; this backend turns it into
// Direct3D 10 calls on one device. Fixed-function state is only recorded
// when set and applied just before a draw; clears wait until a render
// target is bound; the viewport and the scissor box come in with the
// engine's bottom-left origin and are flipped against the bound target's
// height when applied (so one box means the same pixels on every backend);
// until a viewport is set (from the start and after each state reset) the
// viewport is the bound target's whole area; shaders are HLSL compiled at link time; uniforms
// reach shaders only as constant buffers, a uniform block in the register
// its buffer is bound at (b1 up, or b0, which a constant buffer declared
// without a register reads from); streamed vertices and indices are mapped
// into a dynamic buffer of each stream's own, streamed uniforms come from
// a pool of buffers that rotates over three frames (JBDX10Resources.h).
//
// Sections: the device; the immediate interface.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "d3d10/D3D10.h"
#include "jb-gfx/JBDX10RectClear.h"
#include "jb-gfx/JBDX10Resources.h"
#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"

class JBGfxImmediateDX10;

// Dirty flags of the immediate interface.
enum : uint32_t {
    JBDX10_DIRTY_FRAMEBUFFER = 0x8,
    JBDX10_DIRTY_DRAW_STATE = 0x10,
    JBDX10_DIRTY_VIEWPORT = 0x200,
    JBDX10_DIRTY_SCISSOR = 0x400,
};

class JBGfxDeviceDX10 : public JBGfxDeviceClass<JBGfxDeviceDX10> {
public:
    JBGfxDeviceDX10();
    ~JBGfxDeviceDX10() override;
    JB_RTTI_TYPENAME(JBGfxDeviceDX10)

    bool SupportsClientArrays() override { return false; }
    const char* GetName() override { return "DX10"; }
    JBGfx* CreateImmediate() override;
    void GetBuiltinShaderSource(uint32_t kind, std::string& vertex, std::string& fragment) override;
    std::string& AppendShaderPrelude(JGLEnum, std::string& source) override { return source; }
    bool ReadsTopRowFirst(const JBGfxResource&) override { return true; }
    // The native numbers are Direct3D's: the blend factors have them (a
    // D3D10_BLEND), every other member none (0).
    JGLEnum FromNativeEnum(uint32_t native) override;
    uint32_t ToNativeEnum(JGLEnum value) override;
    uint32_t GetCap(JGLEnum key) override;
    JGLEnum GetError() override { return JGL_ERROR_NONE; }
    const char* GetString(JGLEnum) override { return "NO IMPLEMENTATION"; }
    void Init() override { mInitValue = 0; }
    uint32_t GetInsideQuadBatchLimit() override { return mInsideQuadBatchLimit; }

    // --- used by the window adapter ---
    void SetD3DDevice(ID3D10Device* device) { mDevice = device; }
    ID3D10Device* GetD3DDevice() const { return mDevice; }
    // Makes the pool that streamed uniform data is taken from, on the thread
    // that draws and presents the frames: from here on the device draws on
    // that thread only (see OnFrameThread).
    void CreateBufferPool();
    // The device's context is current on one thread, the frame's (the
    // render thread of the two-thread loop), and Present reads the state
    // draws leave (bound target, pending clears, the uniform pool). A draw
    // or clear reaching the device from another thread (a script drawing
    // on the update thread beside the frame) has no context to draw with
    // and would race with the present: it is refused, reported once and
    // counted. True before the frame thread is known.
    bool OnFrameThread(const char* method);
    uint64_t GetRefusedOffThreadCount() const { return mRefusedOffThread.load(); }
    void SetDefaultFramebufferTarget(ID3D10RenderTargetView* view, ID3D10Texture2D* backBuffer);
    void SetDefaultFramebufferSize(uint32_t width, uint32_t height);
    // What GetInsideQuadBatchLimit answers: the window adapter knows the
    // rasteriser the device draws with.
    void SetInsideQuadBatchLimit(uint32_t indices) { mInsideQuadBatchLimit = indices; }
    JBDX10Framebuffer* GetDefaultFramebuffer() const { return mDefaultFramebuffer; }
    // Flushes pending frame-buffer changes and clears, advances the pool.
    void EndFrame();
    uint32_t GetFrameCounter() const { return mFrameCounter; }

    // --- used by the buffers ---
    JBDX10BufferPool* GetUniformPool() const { return mUniformPool.get(); }

private:
    JBGfxImmediateDX10* mImmediate = nullptr;  // owned by whoever asked for it
    ID3D10Device* mDevice = nullptr;           // not owned
    uint64_t mInitValue = 0;
    JBDX10Framebuffer* mDefaultFramebuffer;
    std::unique_ptr<JBDX10BufferPool> mUniformPool;
    uint32_t mFrameCounter = 0;
    uint32_t mInsideQuadBatchLimit = 0;
    // Either thread reads it at any time: one word, atomic.
    std::atomic<std::thread::id> mFrameThread{};
    std::atomic<uint64_t> mRefusedOffThread{0};
};

class JBGfxImmediateDX10 : public JBGfxImmediate {
public:
    JBGfxImmediateDX10(JBGfxDeviceDX10* owner, ID3D10Device* device);
    ~JBGfxImmediateDX10() override;

    void Allocate(JBGfxResource& resource) override;
    void GetCurrentFramebufferTo(JBGfxResource& framebuffer) override;
    void ActiveTexture(uint32_t unit) override;
    void AttachShaders(JBGfxResource& program, JBGfxResource& vertex, JBGfxResource& fragment, JBGfxResource& geometry,
                       JBGfxResource& tessEvaluation, JBGfxResource& tessControl) override;
    void AttachShader(JBGfxResource&, JBGfxResource&) override {}
    void BindAttribLocation(JBGfxResource& program, uint32_t index, const char* name, JGLEnum attributeType) override;
    void BindBuffer(JGLEnum target, JBGfxResource& buffer) override;
    void BindBufferRange(JGLEnum target, uint32_t index, JBGfxResource& buffer, uint64_t offset,
                         uint64_t size) override;
    void BindFramebuffer(JGLEnum target, JBGfxResource& framebuffer) override;
    void BindRenderbuffer(JBGfxResource& renderbuffer) override;
    void BindTexture(JBGfxResource& texture) override;
    void BindVertexArray(JBGfxResource& vertexArray) override;
    bool SetDrawState(JBGfxResource& drawState) override;
    bool DrawsAlike(JBGfxResource& drawn, JBGfxResource& next) override;
    bool SetResourceState(JBGfxResource& resourceState) override;
    void BlendFunc(JGLEnum source, JGLEnum destination) override;
    void BlendMode(JGLEnum mode) override;
    void BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                    JGLEnum usage) override;
    void BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                       uint64_t dataOffset) override;
    void CheckFramebufferStatus(JBGfxResource&) override {}
    void Clear(uint32_t flags) override;
    void ClearColor(float red, float green, float blue, float alpha) override;
    void Color(float, float, float, float) override {}
    void ColorMask(bool red, bool green, bool blue, bool alpha) override;
    void CompileShader(JBGfxResource& shader, bool printLog) override;
    void CompressedTexImage2D(int32_t, JGLEnum, int32_t, int32_t, int32_t, JBSharedConstBuffer*) override {}
    void CullFace(JGLEnum mode) override;
    void Delete(JBGfxResource& resource) override;
    void DepthFunc(JGLEnum comparison) override;
    void DepthMask(bool enable) override;
    void Disable(JGLEnum capability) override;
    void DisableClientState(JGLEnum) override {}
    void DisableVertexAttribArray(uint32_t) override {}
    void DrawArrays(JGLEnum primitive, int32_t first, int32_t count) override;
    void DrawElements(JGLEnum primitive, int32_t count, JGLEnum indexType, JBSharedConstBuffer* data,
                      uint64_t offset) override;
    void DrawBuffers(JBGfxResource& framebuffer, const JGLEnum* attachments, uint32_t count) override;
    void Enable(JGLEnum capability) override;
    void EnableClientState(JGLEnum) override {}
    void EnableVertexAttribArray(uint32_t) override {}
    // A driver drawing on threads of its own (a software rasteriser) starts
    // on what it was handed while the next batches are written.
    void Flush(bool) override {
        if (mDevice) mDevice->Flush();
    }
    void FramebufferRenderbuffer(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& renderbuffer) override;
    void FramebufferTexture2D(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& texture,
                              int32_t level) override;
    void GetUniformLocation(JBGfxResource&, const char*, JBGfxListener*, uintptr_t) override {}
    // A block's index here is the register its constant buffer is read
    // from, so that binding the block at its own index reaches the shader.
    void GetUniformBlockIndex(JBGfxResource& program, const char* name, JBGfxListener* listener,
                              uintptr_t user) override;
    void LineWidth(float) override {}
    void LinkProgram(JBGfxResource& program, bool printLog) override;
    void AllocateTexture(JBGfxResource& texture, JBSharedConstBuffer* pixels, JGLEnum format, JGLEnum type) override;
    void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                    uint32_t bytesPerPixel, JBGfxListener* listener, uintptr_t user) override;
    void RenderbufferStorage(JGLEnum, int32_t, int32_t) override {}
    void ResetState() override;
    void Scissor(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void ShaderSource(JBGfxResource& shader, const char* text, uint64_t length) override;
    void StencilFunc(JGLEnum comparison, int32_t reference, uint32_t mask) override;
    void StencilMask(uint32_t mask) override;
    void StencilOp(JGLEnum stencilFail, JGLEnum depthFail, JGLEnum pass) override;
    void TexEnvi(JGLEnum, int32_t) override {}
    void TexImage2D(int32_t, JGLEnum, int32_t, int32_t, JGLEnum, JGLEnum, JBSharedConstBuffer*) override {}
    void TexParameteri(JGLEnum, JGLEnum) override {}
    void TexSubImage2D(int32_t level, int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                       JBSharedConstBuffer* pixels) override;
    void UniformFloat(int32_t, int32_t, uint32_t, int32_t, const float*) override {}
    void UniformInt(int32_t, int32_t, uint32_t, int32_t, const int32_t*) override {}
    void UniformBlockBinding(JBGfxResource&, uint32_t, uint32_t) override {}
    void UseProgram(JBGfxResource& program) override;
    void VertexAttribPointer(uint32_t index, int32_t size, JGLEnum type, bool normalized, int32_t stride,
                             JBSharedConstBuffer* data, uint64_t offset) override;
    void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // Binds pending frame-buffer changes and carries out pending clears
    // (clears wait only while there is no device or target).
    void ApplyFramebuffer();

    // The cached pipeline, for tests and the device.
    const D3D10_BLEND_DESC& GetBlendDesc() const { return mBlend; }
    const D3D10_RASTERIZER_DESC& GetRasterizerDesc() const { return mRasterizer; }
    const D3D10_DEPTH_STENCIL_DESC& GetDepthStencilDesc() const { return mDepthStencil; }
    uint32_t GetDirtyFlags() const { return mDirty; }
    uint32_t GetPendingClears() const { return mPendingClears; }
    JBDX10Framebuffer* GetCurrentFramebuffer() const { return mFramebuffer; }
    JBDX10Texture* GetDefaultTexture() const { return mDefaultTexture; }
    JBDX10Texture* GetTextureUnit(uint32_t unit) const { return unit < mUnits.size() ? mUnits[unit] : nullptr; }
    bool GetLastApplyResult() const { return mLastApply; }

private:
    // The pending clears on the bound target, kept to the scissor box.
    void ApplyClears();
    // The scissor box as Direct3D takes it: flipped against a target of
    // W x H and clamped to it (the whole target before a box was set).
    D3D10_RECT ScissorBox(int32_t W, int32_t H) const;
    void ApplyViewportAndScissor();
    void ApplyResources();
    void ApplyDrawState();
    // Without a draw state (immediate drawing sets none): the current
    // rasterizer, blend and depth-stencil settings, as objects kept until
    // the settings change.
    void ApplyLooseState();
    bool PrepareDraw();
    // The draw state a record draws with, frozen from the current settings
    // at its first draw. An unnamed record starts on the shared unfrozen
    // object and is then moved to the one object frozen from the same
    // settings, so props drawn alike keep no draw-state object each.
    JBDX10DrawState* Frozen(JBGfxResource& record);
    // Lets go of a shared frozen draw state once no record holds it.
    void PruneSharedDrawState(JBDX10DrawState* state);
    // Direct3D 10 has no triangle fans or line loops: they are drawn as a
    // triangle list and a closed line strip through indices made here, over
    // `count` vertices from `first`, or over the given elements.
    void DrawExpanded(JGLEnum primitive, int32_t first, int32_t count, const void* elements, JGLEnum indexType);

    JBGfxDeviceDX10* mOwner;
    bool mLastApply = false;
    ID3D10Device* mDevice;
    D3D10_RASTERIZER_DESC mRasterizer;
    D3D10_BLEND_DESC mBlend;
    D3D10_DEPTH_STENCIL_DESC mDepthStencil;
    uint32_t mStencilReference = 0;
    float mClearColour[4] = {0, 0, 0, 0};
    uint32_t mPendingClears = 0;
    JBDX10RectClear mRectClear;
    JBDX10Texture* mRenderbuffer = nullptr;
    JBDX10Framebuffer* mFramebuffer = nullptr;
    JBDX10ShaderProgram* mProgram = nullptr;
    JBDX10Buffer* mArrayBuffer = nullptr;
    JBDX10Buffer* mElementBuffer = nullptr;
    JBDX10Buffer* mUniformBuffer = nullptr;
    JBDX10VertexArray* mVertexArray = nullptr;
    JBDX10DrawState* mDrawState = nullptr;
    JBGfxResource* mDrawStateRecord = nullptr;  // the record set, until its first draw freezes it
    JBDX10DrawState* mUnfrozenDrawState = nullptr;
    // The shared frozen draw states, by the settings they were frozen from.
    struct SharedDrawState {
        JBDX10ShaderProgram* program;
        D3D10_DEPTH_STENCIL_DESC depthStencil;
        D3D10_RASTERIZER_DESC rasterizer;
        D3D10_BLEND_DESC blend;
        uint32_t stencilReference;
        JBDX10DrawState* state;  // referenced
    };
    std::vector<SharedDrawState> mSharedDrawStates;
    JBDX10ResourceState* mResourceState = nullptr;
    JBDX10ResourceState* mSharedResourceState = nullptr;  // what every unnamed resource state records
    JBDX10StateCache mStates;                             // shared by the draw states
    ID3D10RasterizerState* mLooseRasterizerState = nullptr;
    ID3D10BlendState* mLooseBlendState = nullptr;
    ID3D10DepthStencilState* mLooseDepthStencilState = nullptr;
    D3D10_RASTERIZER_DESC mLooseRasterizer{};
    D3D10_BLEND_DESC mLooseBlend{};
    D3D10_DEPTH_STENCIL_DESC mLooseDepthStencil{};
    // The indices of the last fan or line loop drawn, grown as needed.
    ID3D10Buffer* mExpandedIndices = nullptr;
    UINT mExpandedIndicesSize = 0;
    std::vector<uint32_t> mExpandedScratch;  // kept so a fan a frame allocates nothing
    JBDX10Texture* mTexture0 = nullptr;
    std::vector<JBDX10Texture*> mUnits;
    uint32_t mActiveUnit = 0;
    std::vector<JBDX10BufferBinding> mBindings;  // by register
    // The registers sent at the next draw: from 1 (from 0 once register 0
    // was bound since the last draw) to the highest bound since then.
    bool mBindingsPending = false;
    uint32_t mFirstBinding = 1;
    uint32_t mHighestBinding = 0;
    JBDX10Texture* mDefaultTexture = nullptr;
    // The viewport as set: x, y from the bottom-left, width, height.
    int32_t mViewport[4] = {0, 0, 0, 0};
    bool mViewportWhole = true;          // none set since the start or the last reset
    int32_t mScissor[4] = {0, 0, 0, 0};  // x, x + width, y, y + height
    bool mScissorActive = false;
    uint32_t mAllocationCounter = 0;
    uint32_t mDirty = 0;
};
