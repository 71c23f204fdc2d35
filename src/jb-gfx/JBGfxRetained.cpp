// The recording command interface.
//
// Sections: argument encoding; commands (in code order); results.
#include "jb-gfx/JBGfxRetained.h"

#include <cstring>

JBGfxRetained::JBGfxRetained() { mStream.SetChunkSize(2048); }

JBGfxRetained::~JBGfxRetained() {
    for (uint64_t i = 0; i < mRecords.top; ++i) {
        JBGfxListenerRecord& record = mRecords.data[i];
        record.pixels.Free();
        if (record.listenerHandle) record.listenerHandle->Release();
        record.listenerHandle = nullptr;
    }
    mRecords.Resize(0);
    for (uint64_t i = 0; i < mKept.top; ++i) JBRelease(mKept.data[i]);
    mKept.Resize(0);
    for (uint64_t i = 0; i < mResources.top; ++i) JBRelease(mResources.data[i]);
    mResources.Resize(0);
}

uint64_t JBGfxRetained::CopyBytes(void* out, uint64_t capacity) {
    uint64_t length = mStream.GetLength();
    uint64_t cursor = mStream.GetCursor();
    if (length > capacity) length = capacity;
    mStream.SetCursor(0);
    JBStreamResult result = mStream.ReadBytes(out, length);
    mStream.SetCursor(cursor);
    return result.size;
}

// ---------------------------------------------------------------------------
// Argument encoding (the machine is little-endian, as the format is)

void JBGfxRetained::U32(uint32_t value) { mStream.WriteBytes(&value, 4); }
void JBGfxRetained::F32(float value) { mStream.WriteBytes(&value, 4); }
void JBGfxRetained::U64(uint64_t value) { mStream.WriteBytes(&value, 8); }
void JBGfxRetained::Bool(bool value) {
    uint8_t byte = value ? 1 : 0;
    mStream.WriteBytes(&byte, 1);
}

void JBGfxRetained::Text(const char* text, uint64_t length) {
    if (!text) length = 0;
    U64(length);
    if (length) mStream.WriteBytes(text, length);
}

void JBGfxRetained::Text(const char* text) { Text(text, text ? std::strlen(text) : 0); }

void JBGfxRetained::Res(JBGfxResource& resource) {
    resource.Retain();
    if (!mResources.Push(&resource)) resource.Release();  // cannot keep it: do not hold it either
    U64(reinterpret_cast<uintptr_t>(&resource));
}

void JBGfxRetained::Keep(JBSharedConstBuffer* buffer) {
    if (!buffer) return;
    buffer->Retain();
    if (!mKept.Push(buffer)) buffer->Release();
}

void JBGfxRetained::Data(JBSharedConstBuffer* buffer) { U64(reinterpret_cast<uintptr_t>(buffer)); }

void JBGfxRetained::Record(JBGfxListener* listener, uintptr_t user) {
    uint32_t index = static_cast<uint32_t>(mRecords.top);
    JBGfxListenerRecord& record = mRecords.Push();  // the spare record when the stack cannot grow
    record.listener = listener;
    // One counted reference per record: a handle made by this ask starts at
    // 0, which the first release would delete while a later record still
    // held it.
    JBRefCountedObjectHandle* handle = listener->GetHandle();
    if (handle && handle->GetRefCount() == 0) handle->Retain();
    record.listenerHandle = handle;
    record.user = user;
    record.kind = JBGFX_RESULT_NONE;
    U32(index);
}

JBGfxListenerRecord* JBGfxRetained::RecordAt(uintptr_t index) {
    return index < mRecords.top ? &mRecords.data[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Commands

void JBGfxRetained::ActiveTexture(uint32_t unit) {
    U32(JBGFX_CMD_ACTIVE_TEXTURE);
    U32(unit);
}

void JBGfxRetained::Allocate(JBGfxResource& resource) {
    U32(JBGFX_CMD_ALLOCATE);
    Res(resource);
}

void JBGfxRetained::AttachShader(JBGfxResource& program, JBGfxResource& shader) {
    U32(JBGFX_CMD_ATTACH_SHADER);
    Res(program);
    Res(shader);
}

void JBGfxRetained::AttachShaders(JBGfxResource& program, JBGfxResource& vertex, JBGfxResource& fragment,
                                  JBGfxResource& geometry, JBGfxResource& tessEvaluation, JBGfxResource& tessControl) {
    U32(JBGFX_CMD_ATTACH_SHADERS);
    Res(program);
    Res(vertex);
    Res(fragment);
    Res(geometry);
    Res(tessEvaluation);
    Res(tessControl);
}

void JBGfxRetained::BindAttribLocation(JBGfxResource& program, uint32_t index, const char* name,
                                       JGLEnum attributeType) {
    U32(JBGFX_CMD_BIND_ATTRIB_LOCATION);
    Res(program);
    U32(index);
    Text(name);
    U32(attributeType);
}

void JBGfxRetained::BindBuffer(JGLEnum target, JBGfxResource& buffer) {
    U32(JBGFX_CMD_BIND_BUFFER);
    U32(target);
    Res(buffer);
}

void JBGfxRetained::BindBufferRange(JGLEnum target, uint32_t index, JBGfxResource& buffer, uint64_t offset,
                                    uint64_t size) {
    U32(JBGFX_CMD_BIND_BUFFER_RANGE);
    U32(target);
    U32(index);
    Res(buffer);
    U64(offset);
    U64(size);
}

void JBGfxRetained::BindFramebuffer(JGLEnum target, JBGfxResource& framebuffer) {
    U32(JBGFX_CMD_BIND_FRAMEBUFFER);
    U32(target);
    Res(framebuffer);
}

void JBGfxRetained::BindRenderbuffer(JBGfxResource& renderbuffer) {
    U32(JBGFX_CMD_BIND_RENDERBUFFER);
    Res(renderbuffer);
}

void JBGfxRetained::BindTexture(JBGfxResource& texture) {
    U32(JBGFX_CMD_BIND_TEXTURE);
    Res(texture);
}

void JBGfxRetained::BindVertexArray(JBGfxResource& vertexArray) {
    U32(JBGFX_CMD_BIND_VERTEX_ARRAY);
    Res(vertexArray);
}

void JBGfxRetained::BlendFunc(JGLEnum source, JGLEnum destination) {
    U32(JBGFX_CMD_BLEND_FUNC);
    U32(source);
    U32(destination);
}

void JBGfxRetained::BlendMode(JGLEnum mode) {
    U32(JBGFX_CMD_BLEND_MODE);
    U32(mode);
}

void JBGfxRetained::BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                               JGLEnum usage) {
    Keep(data);
    U32(JBGFX_CMD_BUFFER_DATA);
    Res(buffer);
    U64(size);
    Data(data);
    U64(offset);
    U32(usage);
}

void JBGfxRetained::BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                                  uint64_t dataOffset) {
    Keep(data);
    U32(JBGFX_CMD_BUFFER_SUB_DATA);
    Res(buffer);
    U64(offset);
    U64(size);
    Data(data);
    U64(dataOffset);
}

void JBGfxRetained::CheckFramebufferStatus(JBGfxResource& framebuffer) {
    U32(JBGFX_CMD_CHECK_FRAMEBUFFER_STATUS);
    Res(framebuffer);
}

void JBGfxRetained::Clear(uint32_t flags) {
    U32(JBGFX_CMD_CLEAR);
    U32(flags);
}

void JBGfxRetained::ClearColor(float red, float green, float blue, float alpha) {
    U32(JBGFX_CMD_CLEAR_COLOR);
    F32(red);
    F32(green);
    F32(blue);
    F32(alpha);
}

void JBGfxRetained::Color(float red, float green, float blue, float alpha) {
    U32(JBGFX_CMD_COLOR);
    F32(red);
    F32(green);
    F32(blue);
    F32(alpha);
}

void JBGfxRetained::ColorMask(bool red, bool green, bool blue, bool alpha) {
    U32(JBGFX_CMD_COLOR_MASK);
    Bool(red);
    Bool(green);
    Bool(blue);
    Bool(alpha);
}

void JBGfxRetained::Comment(const char* text) {
    U32(JBGFX_CMD_COMMENT);
    Text(text);
}

void JBGfxRetained::CompileShader(JBGfxResource& shader, bool printLog) {
    U32(JBGFX_CMD_COMPILE_SHADER);
    Res(shader);
    Bool(printLog);
}

void JBGfxRetained::CompressedTexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height,
                                         int32_t imageSize, JBSharedConstBuffer* data) {
    Keep(data);
    U32(JBGFX_CMD_COMPRESSED_TEX_IMAGE_2D);
    I32(level);
    U32(internalFormat);
    I32(width);
    I32(height);
    I32(imageSize);
    Data(data);
}

void JBGfxRetained::CullFace(JGLEnum mode) {
    U32(JBGFX_CMD_CULL_FACE);
    U32(mode);
}

void JBGfxRetained::Delete(JBGfxResource& resource) {
    U32(JBGFX_CMD_DELETE);
    Res(resource);
}

void JBGfxRetained::DepthFunc(JGLEnum comparison) {
    U32(JBGFX_CMD_DEPTH_FUNC);
    U32(comparison);
}

void JBGfxRetained::DepthMask(bool enable) {
    U32(JBGFX_CMD_DEPTH_MASK);
    U32(enable ? 1 : 0);
}

void JBGfxRetained::Disable(JGLEnum capability) {
    U32(JBGFX_CMD_DISABLE);
    U32(capability);
}

void JBGfxRetained::DisableClientState(JGLEnum array) {
    U32(JBGFX_CMD_DISABLE_CLIENT_STATE);
    U32(array);
}

void JBGfxRetained::DisableVertexAttribArray(uint32_t index) {
    U32(JBGFX_CMD_DISABLE_VERTEX_ATTRIB_ARRAY);
    U32(index);
}

void JBGfxRetained::DrawArrays(JGLEnum primitive, int32_t first, int32_t count) {
    U32(JBGFX_CMD_DRAW_ARRAYS);
    U32(primitive);
    I32(first);
    I32(count);
}

void JBGfxRetained::DrawBuffers(JBGfxResource& framebuffer, const JGLEnum* attachments, uint32_t count) {
    if (count > JBGFX_MAX_DRAW_BUFFERS) count = JBGFX_MAX_DRAW_BUFFERS;
    if (!attachments) count = 0;
    U32(JBGFX_CMD_DRAW_BUFFERS);
    Res(framebuffer);
    U32(count);
    for (uint32_t i = 0; i < count; ++i) U32(attachments[i]);
}

void JBGfxRetained::DrawElements(JGLEnum primitive, int32_t count, JGLEnum indexType, JBSharedConstBuffer* data,
                                 uint64_t offset) {
    Keep(data);
    U32(JBGFX_CMD_DRAW_ELEMENTS);
    U32(primitive);
    I32(count);
    U32(indexType);
    Data(data);
    U64(offset);
}

void JBGfxRetained::Enable(JGLEnum capability) {
    U32(JBGFX_CMD_ENABLE);
    U32(capability);
}

void JBGfxRetained::EnableClientState(JGLEnum array) {
    U32(JBGFX_CMD_ENABLE_CLIENT_STATE);
    U32(array);
}

void JBGfxRetained::EnableVertexAttribArray(uint32_t index) {
    U32(JBGFX_CMD_ENABLE_VERTEX_ATTRIB_ARRAY);
    U32(index);
}

void JBGfxRetained::Event(JBGfxListener* listener, uint32_t event, uintptr_t user) {
    if (!listener) return;
    U32(JBGFX_CMD_EVENT);
    U32(event);
    Record(listener, user);
}

void JBGfxRetained::Flush(bool finish) {
    U32(JBGFX_CMD_FLUSH);
    Bool(finish);
}

void JBGfxRetained::FramebufferRenderbuffer(JBGfxResource& framebuffer, JGLEnum attachment,
                                            JBGfxResource& renderbuffer) {
    U32(JBGFX_CMD_FRAMEBUFFER_RENDERBUFFER);
    Res(framebuffer);
    U32(attachment);
    Res(renderbuffer);
}

void JBGfxRetained::FramebufferTexture2D(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& texture,
                                         int32_t level) {
    U32(JBGFX_CMD_FRAMEBUFFER_TEXTURE_2D);
    Res(framebuffer);
    U32(attachment);
    Res(texture);
    I32(level);
}

void JBGfxRetained::GetCurrentFramebufferTo(JBGfxResource& framebuffer) {
    U32(JBGFX_CMD_GET_CURRENT_FRAMEBUFFER_TO);
    Res(framebuffer);
}

void JBGfxRetained::GetUniformBlockIndex(JBGfxResource& program, const char* name, JBGfxListener* listener,
                                         uintptr_t user) {
    if (!listener) return;
    U32(JBGFX_CMD_GET_UNIFORM_BLOCK_INDEX);
    Res(program);
    Text(name);
    Record(listener, user);
}

void JBGfxRetained::GetUniformLocation(JBGfxResource& program, const char* name, JBGfxListener* listener,
                                       uintptr_t user) {
    if (!listener) return;
    U32(JBGFX_CMD_GET_UNIFORM_LOCATION);
    Res(program);
    Text(name);
    Record(listener, user);
}

void JBGfxRetained::DebugLabel(const char* text) {
    U32(JBGFX_CMD_DEBUG_LABEL);
    Text(text);
}

void JBGfxRetained::LineWidth(float width) {
    U32(JBGFX_CMD_LINE_WIDTH);
    F32(width);
}

void JBGfxRetained::LinkProgram(JBGfxResource& program, bool printLog) {
    U32(JBGFX_CMD_LINK_PROGRAM);
    Res(program);
    Bool(printLog);
}

void JBGfxRetained::AllocateTexture(JBGfxResource& texture, JBSharedConstBuffer* pixels, JGLEnum format, JGLEnum type) {
    Keep(pixels);
    U32(JBGFX_CMD_ALLOCATE_TEXTURE);
    Res(texture);
    Data(pixels);
    U32(format);
    U32(type);
}

void JBGfxRetained::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                               uint32_t bytesPerPixel, JBGfxListener* listener, uintptr_t user) {
    if (!listener) return;
    U32(JBGFX_CMD_READ_PIXELS);
    I32(x);
    I32(y);
    I32(width);
    I32(height);
    U32(format);
    U32(type);
    U32(bytesPerPixel);
    Record(listener, user);
}

void JBGfxRetained::RenderbufferStorage(JGLEnum internalFormat, int32_t width, int32_t height) {
    U32(JBGFX_CMD_RENDERBUFFER_STORAGE);
    U32(internalFormat);
    I32(width);
    I32(height);
}

void JBGfxRetained::ResetState() { U32(JBGFX_CMD_RESET_STATE); }

void JBGfxRetained::Scissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    U32(JBGFX_CMD_SCISSOR);
    I32(x);
    I32(y);
    I32(width);
    I32(height);
}

void JBGfxRetained::ShaderSource(JBGfxResource& shader, const char* text, uint64_t length) {
    U32(JBGFX_CMD_SHADER_SOURCE);
    Res(shader);
    Text(text, length);
}

void JBGfxRetained::StencilMask(uint32_t mask) {
    U32(JBGFX_CMD_STENCIL_MASK);
    U32(mask);
}

void JBGfxRetained::StencilFunc(JGLEnum comparison, int32_t reference, uint32_t mask) {
    U32(JBGFX_CMD_STENCIL_FUNC);
    U32(comparison);
    I32(reference);
    U32(mask);
}

void JBGfxRetained::StencilOp(JGLEnum stencilFail, JGLEnum depthFail, JGLEnum pass) {
    U32(JBGFX_CMD_STENCIL_OP);
    U32(stencilFail);
    U32(depthFail);
    U32(pass);
}

void JBGfxRetained::TexEnvi(JGLEnum parameter, int32_t value) {
    U32(JBGFX_CMD_TEX_ENVI);
    U32(parameter);
    I32(value);
}

void JBGfxRetained::TexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height, JGLEnum format,
                               JGLEnum type, JBSharedConstBuffer* pixels) {
    Keep(pixels);
    U32(JBGFX_CMD_TEX_IMAGE_2D);
    I32(level);
    U32(internalFormat);
    I32(width);
    I32(height);
    U32(format);
    U32(type);
    Data(pixels);
}

void JBGfxRetained::TexParameteri(JGLEnum parameter, JGLEnum value) {
    U32(JBGFX_CMD_TEX_PARAMETERI);
    U32(parameter);
    U32(value);
}

void JBGfxRetained::TexSubImage2D(int32_t level, int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format,
                                  JGLEnum type, JBSharedConstBuffer* pixels) {
    Keep(pixels);
    U32(JBGFX_CMD_TEX_SUB_IMAGE_2D);
    I32(level);
    I32(x);
    I32(y);
    I32(width);
    I32(height);
    U32(format);
    U32(type);
    Data(pixels);
}

void JBGfxRetained::UniformBlockBinding(JBGfxResource& program, uint32_t blockIndex, uint32_t binding) {
    U32(JBGFX_CMD_UNIFORM_BLOCK_BINDING);
    Res(program);
    U32(blockIndex);
    U32(binding);
}

void JBGfxRetained::UniformFloat(int32_t location, int32_t index, uint32_t width, int32_t count, const float* values) {
    U32(JBGFX_CMD_UNIFORM_FLOAT);
    I32(location);
    I32(index);
    U32(width);
    I32(count);
    // Every element of an array uniform is kept, not only the first.
    uint64_t n = count > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(count) : 0;
    for (uint64_t i = 0; i < n; ++i) F32(values ? values[i] : 0.0f);
}

void JBGfxRetained::UniformInt(int32_t location, int32_t index, uint32_t width, int32_t count, const int32_t* values) {
    U32(JBGFX_CMD_UNIFORM_INT);
    I32(location);
    I32(index);
    U32(width);
    I32(count);
    uint64_t n = count > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(count) : 0;
    for (uint64_t i = 0; i < n; ++i) I32(values ? values[i] : 0);
}

void JBGfxRetained::UseProgram(JBGfxResource& program) {
    U32(JBGFX_CMD_USE_PROGRAM);
    Res(program);
}

void JBGfxRetained::VertexAttribPointer(uint32_t index, int32_t size, JGLEnum type, bool normalized, int32_t stride,
                                        JBSharedConstBuffer* data, uint64_t offset) {
    Keep(data);
    U32(JBGFX_CMD_VERTEX_ATTRIB_POINTER);
    U32(index);
    I32(size);
    U32(type);
    Bool(normalized);
    I32(stride);
    Data(data);
    U64(offset);
}

void JBGfxRetained::Viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    U32(JBGFX_CMD_VIEWPORT);
    I32(x);
    I32(y);
    I32(width);
    I32(height);
}

// ---------------------------------------------------------------------------
// Results

void JBGfxRetained::OnGfxEvent(uint32_t event, uintptr_t user) {
    if (JBGfxListenerRecord* record = RecordAt(user)) {
        record->kind = JBGFX_RESULT_EVENT;
        record->event = event;
    }
}

void JBGfxRetained::OnReadPixels(JBCopyOnWrite& pixels, uintptr_t user) {
    if (JBGfxListenerRecord* record = RecordAt(user)) {
        record->kind = JBGFX_RESULT_PIXELS;
        record->pixels.Assign(pixels);
    }
}

void JBGfxRetained::OnUniformLocation(uint32_t location, uintptr_t user) {
    if (JBGfxListenerRecord* record = RecordAt(user)) {
        record->kind = JBGFX_RESULT_UNIFORM_LOCATION;
        record->uniformLocation = location;
    }
}

void JBGfxRetained::OnUniformBlockIndex(uint32_t index, uintptr_t user) {
    if (JBGfxListenerRecord* record = RecordAt(user)) {
        record->kind = JBGFX_RESULT_UNIFORM_BLOCK_INDEX;
        record->uniformBlockIndex = index;
    }
}
