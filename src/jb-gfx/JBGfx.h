// JBGfx: the graphics command interface every draw and every GPU resource
// goes through.
//
// Arguments are engine values only: objects are JBGfxResource records
// (JBGfxResource::EMPTY for none), enumerations are JGLEnum, data is a
// nullable JBSharedConstBuffer plus a byte offset (with no buffer the offset
// itself is the pointer handed on, so with a bound buffer object it is a
// position in that object). Results are never returned: they go to a
// JBGfxListener with a caller-chosen value, so a call means the same whether
// it runs at once (the immediate backends) or is recorded (JBGfxRetained).
// With no listener a query is not made at all.
//
// An operation a backend lacks does nothing (and answers false where it
// answers). Not thread-safe: one thread at a time, the one that owns the
// graphics context. Record and listener counts are atomic.
//
// Sections: the virtual operations (in their fixed order); the creation
// functions; JBGfxImmediate, the base of the immediate backends.
#pragma once

#include <cstdint>

#include "jb-gfx/JBGfxResource.h"
#include "jb-gfx/JGLEnum.h"

class JBSharedConstBuffer;

// Clear flags.
enum : uint32_t { JBGFX_CLEAR_COLOR = 1, JBGFX_CLEAR_DEPTH = 2, JBGFX_CLEAR_STENCIL = 4 };

// The most attachments DrawBuffers takes.
constexpr uint32_t JBGFX_MAX_DRAW_BUFFERS = 64;

// The bytes a data argument points at: within the buffer when there is
// one, else the offset itself.
inline const void* JBGfxDataPointer(const void* bufferData, uint64_t offset) {
    return bufferData ? static_cast<const unsigned char*>(bufferData) + offset
                      : reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}
const void* JBGfxDataPointer(JBSharedConstBuffer* buffer, uint64_t offset);

// The bytes one pixel of that format and type takes in client memory (0
// for a combination that has no fixed size), and the side of a texture
// level: each level halves the one before, down to 1.
uint32_t JBGfxPixelBytes(JGLEnum format, JGLEnum type);
inline uint32_t JBGfxLevelSide(uint32_t side, uint32_t level) {
    uint32_t v = level < 32 ? side >> level : 0;
    return v ? v : 1;
}

class JBGfx {
public:
    JBGfx() = default;
    JBGfx(const JBGfx&) = delete;
    JBGfx& operator=(const JBGfx&) = delete;

    virtual void Allocate(JBGfxResource& resource) = 0;
    // A new frame-buffer record filled by GetCurrentFramebufferTo.
    virtual JBGfxHandle GetCurrentFramebuffer();
    virtual void GetCurrentFramebufferTo(JBGfxResource& framebuffer) = 0;
    virtual void ActiveTexture(uint32_t unit) = 0;
    virtual void AttachShaders(JBGfxResource& program, JBGfxResource& vertex, JBGfxResource& fragment,
                               JBGfxResource& geometry, JBGfxResource& tessEvaluation, JBGfxResource& tessControl) = 0;
    virtual void AttachShader(JBGfxResource& program, JBGfxResource& shader) = 0;
    virtual void BindAttribLocation(JBGfxResource& program, uint32_t index, const char* name,
                                    JGLEnum attributeType) = 0;
    virtual void BindBuffer(JGLEnum target, JBGfxResource& buffer) = 0;
    virtual void BindBufferRange(JGLEnum target, uint32_t index, JBGfxResource& buffer, uint64_t offset,
                                 uint64_t size) = 0;
    virtual void BindFramebuffer(JGLEnum target, JBGfxResource& framebuffer) = 0;
    virtual void BindRenderbuffer(JBGfxResource& renderbuffer) = 0;
    virtual void BindTexture(JBGfxResource& texture) = 0;
    virtual void BindVertexArray(JBGfxResource& vertexArray) = 0;
    virtual bool SetDrawState(JBGfxResource& drawState) = 0;
    // Whether what was batched for a draw under `drawn` draws the same
    // under `next` with the current settings (both then count as drawn:
    // an interface that freezes a draw state at its first draw freezes
    // both here). By default no two draw states do.
    virtual bool DrawsAlike(JBGfxResource& drawn, JBGfxResource& next) {
        (void)drawn;
        (void)next;
        return false;
    }
    virtual bool SetResourceState(JBGfxResource& resourceState) = 0;
    virtual void BlendFunc(JGLEnum source, JGLEnum destination) = 0;
    virtual void BlendMode(JGLEnum mode) = 0;
    virtual void BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                            JGLEnum usage) = 0;
    virtual void BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                               uint64_t dataOffset) = 0;
    virtual void CheckFramebufferStatus(JBGfxResource& framebuffer) = 0;
    virtual void Clear(uint32_t flags) = 0;
    virtual void ClearColor(float red, float green, float blue, float alpha) = 0;
    virtual void Color(float red, float green, float blue, float alpha) = 0;
    virtual void ColorMask(bool red, bool green, bool blue, bool alpha) = 0;
    virtual void Comment(const char* text) = 0;
    virtual void CompileShader(JBGfxResource& shader, bool printLog) = 0;
    virtual void CompressedTexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height,
                                      int32_t imageSize, JBSharedConstBuffer* data) = 0;
    virtual void CullFace(JGLEnum mode) = 0;
    virtual void Delete(JBGfxResource& resource) = 0;
    virtual void DepthFunc(JGLEnum comparison) = 0;
    virtual void DepthMask(bool enable) = 0;
    virtual void Disable(JGLEnum capability) = 0;
    virtual void DisableClientState(JGLEnum array) = 0;
    virtual void DisableVertexAttribArray(uint32_t index) = 0;
    virtual void DrawArrays(JGLEnum primitive, int32_t first, int32_t count) = 0;
    virtual void DrawElements(JGLEnum primitive, int32_t count, JGLEnum indexType, JBSharedConstBuffer* data,
                              uint64_t offset) = 0;
    virtual void DrawBuffers(JBGfxResource& framebuffer, const JGLEnum* attachments, uint32_t count) = 0;
    virtual void Enable(JGLEnum capability) = 0;
    virtual void EnableClientState(JGLEnum array) = 0;
    virtual void EnableVertexAttribArray(uint32_t index) = 0;
    virtual void Event(JBGfxListener* listener, uint32_t event, uintptr_t user) = 0;
    virtual void Flush(bool finish) = 0;
    virtual void FramebufferRenderbuffer(JBGfxResource& framebuffer, JGLEnum attachment,
                                         JBGfxResource& renderbuffer) = 0;
    virtual void FramebufferTexture2D(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& texture,
                                      int32_t level) = 0;
    virtual void GetUniformLocation(JBGfxResource& program, const char* name, JBGfxListener* listener,
                                    uintptr_t user) = 0;
    virtual void GetUniformBlockIndex(JBGfxResource& program, const char* name, JBGfxListener* listener,
                                      uintptr_t user) = 0;
    virtual void DebugLabel(const char* text) = 0;
    virtual bool IsImmediate() = 0;
    virtual void LineWidth(float width) = 0;
    virtual void LinkProgram(JBGfxResource& program, bool printLog) = 0;
    virtual void AllocateTexture(JBGfxResource& texture, JBSharedConstBuffer* pixels, JGLEnum format, JGLEnum type) = 0;
    virtual void EndErrorScope() = 0;
    virtual bool ErrorScopeFailed() = 0;
    virtual void BeginErrorScope() = 0;
    virtual bool ErrorScopeOK() = 0;
    virtual void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                            uint32_t bytesPerPixel, JBGfxListener* listener, uintptr_t user) = 0;
    virtual void RenderbufferStorage(JGLEnum internalFormat, int32_t width, int32_t height) = 0;
    virtual void ResetState() = 0;
    virtual void Scissor(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void ShaderSource(JBGfxResource& shader, const char* text, uint64_t length) = 0;
    virtual void StencilFunc(JGLEnum comparison, int32_t reference, uint32_t mask) = 0;
    virtual void StencilMask(uint32_t mask) = 0;
    virtual void StencilOp(JGLEnum stencilFail, JGLEnum depthFail, JGLEnum pass) = 0;
    virtual void TexEnvi(JGLEnum parameter, int32_t value) = 0;
    virtual void TexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height, JGLEnum format,
                            JGLEnum type, JBSharedConstBuffer* pixels) = 0;
    virtual void TexParameteri(JGLEnum parameter, JGLEnum value) = 0;
    virtual void TexSubImage2D(int32_t level, int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format,
                               JGLEnum type, JBSharedConstBuffer* pixels) = 0;
    virtual void UniformFloat(int32_t location, int32_t index, uint32_t width, int32_t count, const float* values) = 0;
    virtual void UniformInt(int32_t location, int32_t index, uint32_t width, int32_t count, const int32_t* values) = 0;
    virtual void UniformBlockBinding(JBGfxResource& program, uint32_t blockIndex, uint32_t binding) = 0;
    virtual void UseProgram(JBGfxResource& program) = 0;
    virtual void VertexAttribPointer(uint32_t index, int32_t size, JGLEnum type, bool normalized, int32_t stride,
                                     JBSharedConstBuffer* data, uint64_t offset) = 0;
    virtual void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual ~JBGfx();

    // --- creation functions ----------------------------------------------------------
    // Each copies the descriptor into a new record (type set, native name
    // 0xFFFF, status pending) and allocates it through this interface.
    JBGfxHandle CreateBuffer(const JBGfxBufferDesc& desc);
    JBGfxHandle CreateFramebuffer(const JBGfxFramebufferDesc& desc);
    JBGfxHandle CreateProgram(const JBGfxProgramDesc& desc);
    JBGfxHandle CreateShader(const JBGfxShaderDesc& desc);
    JBGfxHandle CreateTexture(const JBGfxTextureDesc& desc);
    JBGfxHandle CreateRenderbuffer(const JBGfxRenderbufferDesc& desc);
    JBGfxHandle CreateVertexArray(const JBGfxVertexArrayDesc& desc);
    JBGfxHandle CreateResourceState(const JBGfxStateDesc& desc);
    JBGfxHandle CreateDrawState(const JBGfxStateDesc& desc);

private:
    JBGfxHandle CreateRecord(uint32_t type, JBGfxDesc* ownedDesc);
};

// The base of the immediate backends: one error flag, set by a failed
// compile or link (and an incomplete frame buffer), cleared only by
// BeginErrorScope.
class JBGfxImmediate : public JBGfx {
public:
    bool IsImmediate() override { return true; }
    void BeginErrorScope() override { mError = false; }
    void EndErrorScope() override {}
    bool ErrorScopeOK() override { return !mError; }
    bool ErrorScopeFailed() override { return mError; }
    void Event(JBGfxListener* listener, uint32_t event, uintptr_t user) override;
    bool SetDrawState(JBGfxResource&) override { return false; }
    bool SetResourceState(JBGfxResource&) override { return false; }
    void Comment(const char*) override {}
    void DebugLabel(const char*) override {}
    void ResetState() override {}

protected:
    bool mError = false;
};
