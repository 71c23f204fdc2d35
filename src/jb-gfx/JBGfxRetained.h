// JBGfxRetained: the recording implementation of the command interface.
//
// Each call is appended to a memory stream as a u32 command code and its
// arguments, little-endian and unpadded: 32-bit values in 4 bytes, booleans
// in 1 (DepthMask's in 4), 64-bit sizes and offsets in 8, resources and
// data buffers as their 8-byte addresses (both kept alive by the recorder),
// texts as an 8-byte length and the bytes. A call with a listener is not
// recorded when the listener is null; otherwise a result record is pushed
// and its index written after the other arguments. Results delivered back
// to the recorder (it is a listener itself, with the record index as the
// user value) are stored in that record.
//
// Array uniforms keep every element: width × count values follow the
// header of UniformFloat and UniformInt.
//
// Nothing replays a recording; the references it takes are given back when
// the recorder is destroyed.
#pragma once

#include <cstdint>
#include <utility>

#include "jb-core/JBLeanStack.h"
#include "jb-gfx/JBGfx.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "jb-stream/JBMemStream.h"

enum JBGfxRetainedCode : uint32_t {
    JBGFX_CMD_ACTIVE_TEXTURE = 1,
    JBGFX_CMD_ALLOCATE = 2,
    JBGFX_CMD_ATTACH_SHADER = 3,
    JBGFX_CMD_ATTACH_SHADERS = 4,
    JBGFX_CMD_BIND_ATTRIB_LOCATION = 5,
    JBGFX_CMD_BIND_BUFFER = 6,
    JBGFX_CMD_BIND_BUFFER_RANGE = 7,
    JBGFX_CMD_BIND_FRAMEBUFFER = 8,
    JBGFX_CMD_BIND_RENDERBUFFER = 9,
    JBGFX_CMD_BIND_TEXTURE = 10,
    JBGFX_CMD_BIND_VERTEX_ARRAY = 11,
    JBGFX_CMD_BLEND_FUNC = 12,
    JBGFX_CMD_BLEND_MODE = 13,
    JBGFX_CMD_BUFFER_DATA = 14,
    JBGFX_CMD_BUFFER_SUB_DATA = 15,
    JBGFX_CMD_CHECK_FRAMEBUFFER_STATUS = 17,
    JBGFX_CMD_CLEAR = 18,
    JBGFX_CMD_CLEAR_COLOR = 19,
    JBGFX_CMD_COLOR = 20,
    JBGFX_CMD_COLOR_MASK = 21,
    JBGFX_CMD_COMMENT = 22,
    JBGFX_CMD_COMPILE_SHADER = 23,
    JBGFX_CMD_COMPRESSED_TEX_IMAGE_2D = 24,
    JBGFX_CMD_CULL_FACE = 25,
    JBGFX_CMD_DELETE = 26,
    JBGFX_CMD_DEPTH_FUNC = 27,
    JBGFX_CMD_DEPTH_MASK = 28,
    JBGFX_CMD_DISABLE = 29,
    JBGFX_CMD_DISABLE_CLIENT_STATE = 30,
    JBGFX_CMD_DISABLE_VERTEX_ATTRIB_ARRAY = 31,
    JBGFX_CMD_DRAW_ARRAYS = 32,
    JBGFX_CMD_DRAW_BUFFERS = 33,
    JBGFX_CMD_DRAW_ELEMENTS = 34,
    JBGFX_CMD_ENABLE = 35,
    JBGFX_CMD_ENABLE_CLIENT_STATE = 36,
    JBGFX_CMD_ENABLE_VERTEX_ATTRIB_ARRAY = 37,
    JBGFX_CMD_EVENT = 38,
    JBGFX_CMD_FLUSH = 39,
    JBGFX_CMD_FRAMEBUFFER_RENDERBUFFER = 40,
    JBGFX_CMD_FRAMEBUFFER_TEXTURE_2D = 41,
    JBGFX_CMD_GET_CURRENT_FRAMEBUFFER_TO = 42,
    JBGFX_CMD_GET_UNIFORM_BLOCK_INDEX = 43,
    JBGFX_CMD_GET_UNIFORM_LOCATION = 44,
    JBGFX_CMD_DEBUG_LABEL = 45,
    JBGFX_CMD_LINE_WIDTH = 46,
    JBGFX_CMD_LINK_PROGRAM = 47,
    JBGFX_CMD_ALLOCATE_TEXTURE = 50,
    JBGFX_CMD_READ_PIXELS = 51,
    JBGFX_CMD_RENDERBUFFER_STORAGE = 52,
    JBGFX_CMD_RESET_STATE = 53,
    JBGFX_CMD_SCISSOR = 54,
    JBGFX_CMD_SHADER_SOURCE = 55,
    JBGFX_CMD_STENCIL_MASK = 56,
    JBGFX_CMD_STENCIL_FUNC = 57,
    JBGFX_CMD_STENCIL_OP = 58,
    JBGFX_CMD_TEX_ENVI = 59,
    JBGFX_CMD_TEX_IMAGE_2D = 60,
    JBGFX_CMD_TEX_PARAMETERI = 61,
    JBGFX_CMD_TEX_SUB_IMAGE_2D = 62,
    JBGFX_CMD_UNIFORM_BLOCK_BINDING = 63,
    JBGFX_CMD_UNIFORM_FLOAT = 64,
    JBGFX_CMD_UNIFORM_INT = 65,
    JBGFX_CMD_USE_PROGRAM = 66,
    JBGFX_CMD_VERTEX_ATTRIB_POINTER = 67,
    JBGFX_CMD_VIEWPORT = 68,
};

// What a recorded query has received so far.
enum JBGfxListenerResult : uint32_t {
    JBGFX_RESULT_EVENT = 0,
    JBGFX_RESULT_PIXELS = 1,
    JBGFX_RESULT_UNIFORM_LOCATION = 2,
    JBGFX_RESULT_UNIFORM_BLOCK_INDEX = 3,
    JBGFX_RESULT_NONE = 4,
};

struct JBGfxListenerRecord {
    JBGfxListener* listener = nullptr;
    JBRefCountedObjectHandle* listenerHandle = nullptr;  // reads null once the listener died
    uintptr_t user = 0;
    uint32_t kind = JBGFX_RESULT_NONE;
    uint32_t event = 0;
    uint32_t uniformLocation = 0;
    uint32_t uniformBlockIndex = 0;
    JBCopyOnWrite pixels;
};

class JBGfxRetained : public JBGfx, public JBGfxListener {
public:
    JBGfxRetained();
    ~JBGfxRetained() override;

    // The recording so far.
    JBMemStream& GetStream() { return mStream; }
    // Copies the recorded bytes out (for diagnostics and tests).
    uint64_t CopyBytes(void* out, uint64_t capacity);
    uint64_t GetRecordCount() const { return mRecords.top; }
    const JBGfxListenerRecord& GetRecord(uint64_t index) const { return mRecords.data[index]; }
    uint64_t GetKeptCount() const { return mKept.top; }

    // --- JBGfx ---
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
    bool SetDrawState(JBGfxResource&) override { return false; }
    bool SetResourceState(JBGfxResource&) override { return false; }
    void BlendFunc(JGLEnum source, JGLEnum destination) override;
    void BlendMode(JGLEnum mode) override;
    void BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                    JGLEnum usage) override;
    void BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                       uint64_t dataOffset) override;
    void CheckFramebufferStatus(JBGfxResource& framebuffer) override;
    void Clear(uint32_t flags) override;
    void ClearColor(float red, float green, float blue, float alpha) override;
    void Color(float red, float green, float blue, float alpha) override;
    void ColorMask(bool red, bool green, bool blue, bool alpha) override;
    void Comment(const char* text) override;
    void CompileShader(JBGfxResource& shader, bool printLog) override;
    void CompressedTexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height, int32_t imageSize,
                              JBSharedConstBuffer* data) override;
    void CullFace(JGLEnum mode) override;
    void Delete(JBGfxResource& resource) override;
    void DepthFunc(JGLEnum comparison) override;
    void DepthMask(bool enable) override;
    void Disable(JGLEnum capability) override;
    void DisableClientState(JGLEnum array) override;
    void DisableVertexAttribArray(uint32_t index) override;
    void DrawArrays(JGLEnum primitive, int32_t first, int32_t count) override;
    void DrawElements(JGLEnum primitive, int32_t count, JGLEnum indexType, JBSharedConstBuffer* data,
                      uint64_t offset) override;
    void DrawBuffers(JBGfxResource& framebuffer, const JGLEnum* attachments, uint32_t count) override;
    void Enable(JGLEnum capability) override;
    void EnableClientState(JGLEnum array) override;
    void EnableVertexAttribArray(uint32_t index) override;
    void Event(JBGfxListener* listener, uint32_t event, uintptr_t user) override;
    void Flush(bool finish) override;
    void FramebufferRenderbuffer(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& renderbuffer) override;
    void FramebufferTexture2D(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& texture,
                              int32_t level) override;
    void GetUniformLocation(JBGfxResource& program, const char* name, JBGfxListener* listener, uintptr_t user) override;
    void GetUniformBlockIndex(JBGfxResource& program, const char* name, JBGfxListener* listener,
                              uintptr_t user) override;
    void DebugLabel(const char* text) override;
    bool IsImmediate() override { return false; }
    void LineWidth(float width) override;
    void LinkProgram(JBGfxResource& program, bool printLog) override;
    void AllocateTexture(JBGfxResource& texture, JBSharedConstBuffer* pixels, JGLEnum format, JGLEnum type) override;
    void EndErrorScope() override {}
    bool ErrorScopeFailed() override { return false; }
    void BeginErrorScope() override {}
    bool ErrorScopeOK() override { return true; }
    void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                    uint32_t bytesPerPixel, JBGfxListener* listener, uintptr_t user) override;
    void RenderbufferStorage(JGLEnum internalFormat, int32_t width, int32_t height) override;
    void ResetState() override;
    void Scissor(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void ShaderSource(JBGfxResource& shader, const char* text, uint64_t length) override;
    void StencilFunc(JGLEnum comparison, int32_t reference, uint32_t mask) override;
    void StencilMask(uint32_t mask) override;
    void StencilOp(JGLEnum stencilFail, JGLEnum depthFail, JGLEnum pass) override;
    void TexEnvi(JGLEnum parameter, int32_t value) override;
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

    // --- JBGfxListener: results stored in the record named by `user` ---
    void OnGfxEvent(uint32_t event, uintptr_t user) override;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t user) override;
    void OnUniformLocation(uint32_t location, uintptr_t user) override;
    void OnUniformBlockIndex(uint32_t index, uintptr_t user) override;

private:
    // One command: its code, then each argument in the encoding its type
    // takes, in order (a bool in 1 byte, a size in 8, a resource or buffer
    // as its address).
    template <class... Args>
    void Write(JBGfxRetainedCode code, Args&&... args) {
        U32(code);
        (Put(std::forward<Args>(args)), ...);
    }
    void Put(uint32_t value) { U32(value); }
    void Put(int32_t value) { I32(value); }
    void Put(float value) { F32(value); }
    void Put(uint64_t value) { U64(value); }
    void Put(bool value) { Bool(value); }
    void Put(const char* text) { Text(text); }
    void Put(JBGfxResource& resource) { Res(resource); }
    void Put(JBSharedConstBuffer* buffer) { Data(buffer); }
    // Any other type would be converted silently into one of the above.
    template <class T>
    void Put(T) = delete;

    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value);
    void U64(uint64_t value);
    void Bool(bool value);
    void Text(const char* text, uint64_t length);
    void Text(const char* text);
    void Res(JBGfxResource& resource);
    // Keeps the buffer alive (before the code is written) and returns it for Data.
    void Keep(JBSharedConstBuffer* buffer);
    void Data(JBSharedConstBuffer* buffer);
    // Pushes a result record and writes its index.
    void Record(JBGfxListener* listener, uintptr_t user);
    JBGfxListenerRecord* RecordAt(uintptr_t index);

    JBMemStream mStream;
    JBLeanStack<JBRefCountedObject*, 32> mKept;
    JBLeanStack<JBGfxListenerRecord, 32> mRecords;
    JBLeanStack<JBGfxResource*, 32> mResources;
};
