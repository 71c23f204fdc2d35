// The OpenGL calls both OpenGL backends make alike. The OpenGL 3 interface
// is this base as it stands; the classic one overrides the operations that
// differ (fixed-function state, client-side vertex data, no uniform blocks).
#pragma once

#include <unordered_map>

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxGLEnums.h"

class JBGfxImmediateGLBase : public JBGfxImmediate {
public:
    explicit JBGfxImmediateGLBase(JBGfxGLFlavour flavour) : mFlavour(flavour) {}

    void Allocate(JBGfxResource& resource) override;
    void GetCurrentFramebufferTo(JBGfxResource& framebuffer) override;
    void ActiveTexture(uint32_t unit) override;
    void AttachShaders(JBGfxResource& program, JBGfxResource& vertex, JBGfxResource& fragment, JBGfxResource& geometry,
                       JBGfxResource& tessEvaluation, JBGfxResource& tessControl) override;
    void AttachShader(JBGfxResource& program, JBGfxResource& shader) override;
    void BindAttribLocation(JBGfxResource& program, uint32_t index, const char* name, JGLEnum attributeType) override;
    void BindBuffer(JGLEnum target, JBGfxResource& buffer) override;
    void BindBufferRange(JGLEnum target, uint32_t index, JBGfxResource& buffer, uint64_t offset,
                         uint64_t size) override;
    void BindFramebuffer(JGLEnum target, JBGfxResource& framebuffer) override;
    void BindRenderbuffer(JBGfxResource& renderbuffer) override;
    void BindTexture(JBGfxResource& texture) override;
    void BindVertexArray(JBGfxResource& vertexArray) override;
    void BlendFunc(JGLEnum source, JGLEnum destination) override;
    void BlendMode(JGLEnum mode) override;
    void BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                    JGLEnum usage) override;
    void BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                       uint64_t dataOffset) override;
    void CheckFramebufferStatus(JBGfxResource& framebuffer) override;
    void Clear(uint32_t flags) override;
    void ClearColor(float red, float green, float blue, float alpha) override;
    void Color(float, float, float, float) override {}
    void ColorMask(bool red, bool green, bool blue, bool alpha) override;
    void CompileShader(JBGfxResource& shader, bool printLog) override;
    void CompressedTexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height, int32_t imageSize,
                              JBSharedConstBuffer* data) override;
    void CullFace(JGLEnum mode) override;
    void Delete(JBGfxResource& resource) override;
    void DepthFunc(JGLEnum comparison) override;
    void DepthMask(bool enable) override;
    void Disable(JGLEnum capability) override;
    void DisableClientState(JGLEnum) override {}
    void DisableVertexAttribArray(uint32_t index) override;
    void DrawArrays(JGLEnum primitive, int32_t first, int32_t count) override;
    void DrawElements(JGLEnum primitive, int32_t count, JGLEnum indexType, JBSharedConstBuffer* data,
                      uint64_t offset) override;
    void DrawBuffers(JBGfxResource& framebuffer, const JGLEnum* attachments, uint32_t count) override;
    void Enable(JGLEnum capability) override;
    void EnableClientState(JGLEnum) override {}
    void EnableVertexAttribArray(uint32_t) override {}
    void Flush(bool finish) override;
    void FramebufferRenderbuffer(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& renderbuffer) override;
    void FramebufferTexture2D(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& texture,
                              int32_t level) override;
    void GetUniformLocation(JBGfxResource& program, const char* name, JBGfxListener* listener, uintptr_t user) override;
    void GetUniformBlockIndex(JBGfxResource& program, const char* name, JBGfxListener* listener,
                              uintptr_t user) override;
    void LineWidth(float width) override;
    void LinkProgram(JBGfxResource& program, bool printLog) override;
    void AllocateTexture(JBGfxResource& texture, JBSharedConstBuffer* pixels, JGLEnum format, JGLEnum type) override;
    void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                    uint32_t bytesPerPixel, JBGfxListener* listener, uintptr_t user) override;
    void RenderbufferStorage(JGLEnum internalFormat, int32_t width, int32_t height) override;
    void Scissor(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void ShaderSource(JBGfxResource& shader, const char* text, uint64_t length) override;
    void StencilFunc(JGLEnum comparison, int32_t reference, uint32_t mask) override;
    void StencilMask(uint32_t mask) override;
    void StencilOp(JGLEnum stencilFail, JGLEnum depthFail, JGLEnum pass) override;
    void TexEnvi(JGLEnum, int32_t) override {}
    void TexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                    JBSharedConstBuffer* pixels) override;
    void TexParameteri(JGLEnum parameter, JGLEnum value) override;
    void TexSubImage2D(int32_t level, int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                       JBSharedConstBuffer* pixels) override;
    void UniformFloat(int32_t location, int32_t index, uint32_t width, int32_t count, const float* values) override;
    void UniformInt(int32_t location, int32_t index, uint32_t width, int32_t count, const int32_t* values) override;
    void UniformBlockBinding(JBGfxResource& program, uint32_t blockIndex, uint32_t binding) override;
    void UseProgram(JBGfxResource& program) override;
    void VertexAttribPointer(uint32_t index, int32_t size, JGLEnum type, bool normalized, int32_t stride,
                             JBSharedConstBuffer* data, uint64_t offset) override;
    void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // The uniform the OpenGL 3 device's vertex stages read: 1 while drawing
    // into a target of our own, 0 (its default) for the window.
    static constexpr const char* kTargetFlipUniform = "jbTargetFlip";

protected:
    uint32_t Native(JGLEnum value) const { return JBGfxGLToNative(value, mFlavour); }
    // OpenGL 3 draws its own targets flipped, so that they are stored top
    // row first as every image texture is (row 0 is v = 0) and sample the
    // same way: the vertex stage turns clip-space y round (and with it the
    // winding), and the viewport and scissor boxes, which come in counted
    // from the bottom, are counted from the top of the target instead.
    bool FlipsTargets() const { return mFlavour == JBGFX_GL_FLAVOUR_GL3; }
    bool DrawsFlipped() const { return FlipsTargets() && mFramebuffer != 0 && mTargetHeight > 0; }
    void SendViewport();
    void SendScissor();
    // Before a draw: the current program's flip uniform, when it changed.
    void SendTargetFlip();
    // Binds again the frame buffer the engine bound (calls that attach to
    // or check another bind it for a moment).
    void RestoreFramebuffer();
    // The target a buffer's descriptor names (array buffer without one).
    uint32_t BufferTarget(const JBGfxResource& buffer) const;

    JBGfxGLFlavour mFlavour;
    uint32_t mFramebuffer = 0;  // bound for drawing by BindFramebuffer
    int32_t mTargetHeight = 0;
    int32_t mViewport[4] = {0, 0, 0, 0};
    int32_t mScissor[4] = {0, 0, 0, 0};
    bool mViewportSet = false, mScissorSet = false;
    uint32_t mProgram = 0;
    // Per linked program: where its flip uniform is (-1: none) and the
    // value last sent to it.
    struct TargetFlip {
        int32_t location = -1;
        float sent = -1.0f;  // none yet: another interface may have set it
    };
    std::unordered_map<uint32_t, TargetFlip> mTargetFlips;
};
