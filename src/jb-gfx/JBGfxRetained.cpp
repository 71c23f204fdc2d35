// The recording command interface.
//
// Sections: argument encoding; commands (in code order); results.
#include "jb-gfx/JBGfxRetained.h"

#include <cstring>

// The chunk size is set here so that it is in place before the first command is written.
JBGfxRetained::JBGfxRetained() { mStream.SetChunkSize(2048); }

// Gives back what recording took: one release for each entry of mKept and mResources, matching the
// retain made when the entry was pushed. A buffer or resource used by three commands has three
// entries and is released three times, so the lists must not be thinned out without releasing what
// is dropped.
JBGfxRetained::~JBGfxRetained() {
    for (uint64_t i = 0; i < mRecords.top; ++i) {
        JBGfxListenerRecord& record = mRecords.data[i];
        // The pixels and the handle are let go by hand for each record before the stack is
        // emptied; the handle is tested because GetHandle may have given null.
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

// Copies from the start of the recording, whatever the cursor position, and returns the number of
// bytes actually read. With 240 bytes recorded and a capacity of 100, the first 100 are copied, so
// the copy may end in the middle of a command.
uint64_t JBGfxRetained::CopyBytes(void* out, uint64_t capacity) {
    uint64_t length = mStream.GetLength();
    uint64_t cursor = mStream.GetCursor();
    if (length > capacity) length = capacity;
    mStream.SetCursor(0);
    JBStreamResult result = mStream.ReadBytes(out, length);
    // Puts the cursor back where it was, so that taking a copy in the middle of a recording does
    // not disturb the commands that follow.
    mStream.SetCursor(cursor);
    return result.size;
}

// ---------------------------------------------------------------------------
// Argument encoding (the machine is little-endian, as the format is)

void JBGfxRetained::U32(uint32_t value) { mStream.WriteBytes(&value, 4); }
// Writes the bit pattern, not a converted number, so negative zero and NaN come through unchanged.
void JBGfxRetained::F32(float value) { mStream.WriteBytes(&value, 4); }
void JBGfxRetained::U64(uint64_t value) { mStream.WriteBytes(&value, 8); }
// Goes through a uint8_t because the language does not fix the size of bool, while the format
// needs exactly one byte, 0 or 1.
void JBGfxRetained::Bool(bool value) {
    uint8_t byte = value ? 1 : 0;
    mStream.WriteBytes(&byte, 1);
}

// The length comes first and no terminator is written, so a reader must rely on the length: "abc"
// takes 8 + 3 = 11 bytes. The characters are copied into the stream, so the caller need not keep
// the text.
void JBGfxRetained::Text(const char* text, uint64_t length) {
    // A null text must not announce bytes that will not follow. It is recorded as length 0 and so
    // reads the same as an empty text.
    if (!text) length = 0;
    U64(length);
    if (length) mStream.WriteBytes(text, length);
}

// strlen must not be given null, so null is turned into length 0 before the call.
void JBGfxRetained::Text(const char* text) { Text(text, text ? std::strlen(text) : 0); }

// Takes one reference per use, with no search for duplicates. While that reference is held, the
// address in the stream cannot come to mean another object.
void JBGfxRetained::Res(JBGfxResource& resource) {
    resource.Retain();
    if (!mResources.Push(&resource)) resource.Release();  // cannot keep it: do not hold it either
    U64(reinterpret_cast<uintptr_t>(&resource));
}

// Commands that take a buffer call this before Write, because Data writes the address without
// taking a reference. Null is skipped here, yet the command still records it as address 0.
// Repeated use of one buffer adds an entry each time, so GetKeptCount counts uses, not distinct
// buffers.
void JBGfxRetained::Keep(JBSharedConstBuffer* buffer) {
    if (!buffer) return;
    buffer->Retain();
    if (!mKept.Push(buffer)) buffer->Release();
}

// Only the address goes into the stream, so a command's size does not depend on how much data the
// buffer holds.
void JBGfxRetained::Data(JBSharedConstBuffer* buffer) { U64(reinterpret_cast<uintptr_t>(buffer)); }

// Must be called after Write, since the index is the last thing in a command, and with a non-null
// listener, since it is dereferenced here. The caller's user value stays in the record and is not
// written to the stream.
void JBGfxRetained::Record(JBGfxListener* listener, uintptr_t user) {
    // Read before the push, which raises top: the first record gets index 0.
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
    // NONE is 4, not 0, because 0 is JBGFX_RESULT_EVENT: a zeroed kind would look like an event
    // already received.
    record.kind = JBGFX_RESULT_NONE;
    U32(index);
}

// Turns the user value of a result into its record. With three records, index 2 is found and index
// 3 gives null. Use the pointer at once, as a later push can grow the stack.
JBGfxListenerRecord* JBGfxRetained::RecordAt(uintptr_t index) {
    return index < mRecords.top ? &mRecords.data[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Commands

void JBGfxRetained::ActiveTexture(uint32_t unit) { Write(JBGFX_CMD_ACTIVE_TEXTURE, unit); }

void JBGfxRetained::Allocate(JBGfxResource& resource) { Write(JBGFX_CMD_ALLOCATE, resource); }

void JBGfxRetained::AttachShader(JBGfxResource& program, JBGfxResource& shader) {
    Write(JBGFX_CMD_ATTACH_SHADER, program, shader);
}

// The arguments are references, so all five shaders are retained and written: 4 + 6 × 8 = 52
// bytes. Tessellation evaluation comes before control, and a reader must keep that order.
void JBGfxRetained::AttachShaders(JBGfxResource& program, JBGfxResource& vertex, JBGfxResource& fragment,
                                  JBGfxResource& geometry, JBGfxResource& tessEvaluation, JBGfxResource& tessControl) {
    Write(JBGFX_CMD_ATTACH_SHADERS, program, vertex, fragment, geometry, tessEvaluation, tessControl);
}

// The name has a variable length, so attributeType has no fixed offset. For the name "pos" it
// starts 4 + 8 + 4 + 8 + 3 = 27 bytes into the command.
void JBGfxRetained::BindAttribLocation(JBGfxResource& program, uint32_t index, const char* name,
                                       JGLEnum attributeType) {
    Write(JBGFX_CMD_BIND_ATTRIB_LOCATION, program, index, name, attributeType);
}

void JBGfxRetained::BindBuffer(JGLEnum target, JBGfxResource& buffer) { Write(JBGFX_CMD_BIND_BUFFER, target, buffer); }

void JBGfxRetained::BindBufferRange(JGLEnum target, uint32_t index, JBGfxResource& buffer, uint64_t offset,
                                    uint64_t size) {
    Write(JBGFX_CMD_BIND_BUFFER_RANGE, target, index, buffer, offset, size);
}

void JBGfxRetained::BindFramebuffer(JGLEnum target, JBGfxResource& framebuffer) {
    Write(JBGFX_CMD_BIND_FRAMEBUFFER, target, framebuffer);
}

void JBGfxRetained::BindRenderbuffer(JBGfxResource& renderbuffer) { Write(JBGFX_CMD_BIND_RENDERBUFFER, renderbuffer); }

void JBGfxRetained::BindTexture(JBGfxResource& texture) { Write(JBGFX_CMD_BIND_TEXTURE, texture); }

void JBGfxRetained::BindVertexArray(JBGfxResource& vertexArray) { Write(JBGFX_CMD_BIND_VERTEX_ARRAY, vertexArray); }

void JBGfxRetained::BlendFunc(JGLEnum source, JGLEnum destination) { Write(JBGFX_CMD_BLEND_FUNC, source, destination); }

void JBGfxRetained::BlendMode(JGLEnum mode) { Write(JBGFX_CMD_BLEND_MODE, mode); }

// The size and both the buffer address and its offset are written as given. A null data is
// recorded as address 0, and the other arguments still follow it.
void JBGfxRetained::BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                               JGLEnum usage) {
    Keep(data);
    Write(JBGFX_CMD_BUFFER_DATA, buffer, size, data, offset, usage);
}

void JBGfxRetained::BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                                  uint64_t dataOffset) {
    Keep(data);
    Write(JBGFX_CMD_BUFFER_SUB_DATA, buffer, offset, size, data, dataOffset);
}

void JBGfxRetained::CheckFramebufferStatus(JBGfxResource& framebuffer) {
    Write(JBGFX_CMD_CHECK_FRAMEBUFFER_STATUS, framebuffer);
}

void JBGfxRetained::Clear(uint32_t flags) { Write(JBGFX_CMD_CLEAR, flags); }

void JBGfxRetained::ClearColor(float red, float green, float blue, float alpha) {
    Write(JBGFX_CMD_CLEAR_COLOR, red, green, blue, alpha);
}

void JBGfxRetained::Color(float red, float green, float blue, float alpha) {
    Write(JBGFX_CMD_COLOR, red, green, blue, alpha);
}

// Each flag takes one byte, so the whole command is 4 + 4 = 8 bytes.
void JBGfxRetained::ColorMask(bool red, bool green, bool blue, bool alpha) {
    Write(JBGFX_CMD_COLOR_MASK, red, green, blue, alpha);
}

void JBGfxRetained::Comment(const char* text) { Write(JBGFX_CMD_COMMENT, text); }

void JBGfxRetained::CompileShader(JBGfxResource& shader, bool printLog) {
    Write(JBGFX_CMD_COMPILE_SHADER, shader, printLog);
}

void JBGfxRetained::CompressedTexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height,
                                         int32_t imageSize, JBSharedConstBuffer* data) {
    Keep(data);
    Write(JBGFX_CMD_COMPRESSED_TEX_IMAGE_2D, level, internalFormat, width, height, imageSize, data);
}

void JBGfxRetained::CullFace(JGLEnum mode) { Write(JBGFX_CMD_CULL_FACE, mode); }

// Nothing is destroyed here. Like any other command it takes a reference, so the resource outlives
// its recorded deletion until the recorder lets go.
void JBGfxRetained::Delete(JBGfxResource& resource) { Write(JBGFX_CMD_DELETE, resource); }

void JBGfxRetained::DepthFunc(JGLEnum comparison) { Write(JBGFX_CMD_DEPTH_FUNC, comparison); }

// The explicit uint32_t selects the 4-byte Put. Passing enable itself would pick the bool
// overload, write one byte and shift everything a reader decodes after it.
void JBGfxRetained::DepthMask(bool enable) {
    // The one boolean the format keeps in 4 bytes.
    Write(JBGFX_CMD_DEPTH_MASK, uint32_t{enable ? 1u : 0u});
}

void JBGfxRetained::Disable(JGLEnum capability) { Write(JBGFX_CMD_DISABLE, capability); }

void JBGfxRetained::DisableClientState(JGLEnum array) { Write(JBGFX_CMD_DISABLE_CLIENT_STATE, array); }

void JBGfxRetained::DisableVertexAttribArray(uint32_t index) { Write(JBGFX_CMD_DISABLE_VERTEX_ATTRIB_ARRAY, index); }

void JBGfxRetained::DrawArrays(JGLEnum primitive, int32_t first, int32_t count) {
    Write(JBGFX_CMD_DRAW_ARRAYS, primitive, first, count);
}

// Writes a header with the count, then that many attachments. Three attachments give 4 + 8 + 4 + 3
// × 4 = 28 bytes.
void JBGfxRetained::DrawBuffers(JBGfxResource& framebuffer, const JGLEnum* attachments, uint32_t count) {
    // Both corrections to count come before Write, because the recorded count tells a reader how
    // many values follow. Attachments beyond the limit are dropped.
    if (count > JBGFX_MAX_DRAW_BUFFERS) count = JBGFX_MAX_DRAW_BUFFERS;
    if (!attachments) count = 0;
    Write(JBGFX_CMD_DRAW_BUFFERS, framebuffer, count);
    for (uint32_t i = 0; i < count; ++i) U32(attachments[i]);
}

void JBGfxRetained::DrawElements(JGLEnum primitive, int32_t count, JGLEnum indexType, JBSharedConstBuffer* data,
                                 uint64_t offset) {
    Keep(data);
    Write(JBGFX_CMD_DRAW_ELEMENTS, primitive, count, indexType, data, offset);
}

void JBGfxRetained::Enable(JGLEnum capability) { Write(JBGFX_CMD_ENABLE, capability); }

void JBGfxRetained::EnableClientState(JGLEnum array) { Write(JBGFX_CMD_ENABLE_CLIENT_STATE, array); }

void JBGfxRetained::EnableVertexAttribArray(uint32_t index) { Write(JBGFX_CMD_ENABLE_VERTEX_ATTRIB_ARRAY, index); }

// The null test comes before Write, so a refused call leaves neither bytes nor a record. Otherwise
// the command is 12 bytes: code, event and record index.
void JBGfxRetained::Event(JBGfxListener* listener, uint32_t event, uintptr_t user) {
    if (!listener) return;
    Write(JBGFX_CMD_EVENT, event);
    Record(listener, user);
}

void JBGfxRetained::Flush(bool finish) { Write(JBGFX_CMD_FLUSH, finish); }

void JBGfxRetained::FramebufferRenderbuffer(JBGfxResource& framebuffer, JGLEnum attachment,
                                            JBGfxResource& renderbuffer) {
    Write(JBGFX_CMD_FRAMEBUFFER_RENDERBUFFER, framebuffer, attachment, renderbuffer);
}

void JBGfxRetained::FramebufferTexture2D(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& texture,
                                         int32_t level) {
    Write(JBGFX_CMD_FRAMEBUFFER_TEXTURE_2D, framebuffer, attachment, texture, level);
}

void JBGfxRetained::GetCurrentFramebufferTo(JBGfxResource& framebuffer) {
    Write(JBGFX_CMD_GET_CURRENT_FRAMEBUFFER_TO, framebuffer);
}

// Returning before Write also means that no reference to the program is taken for a query nobody
// listens to.
void JBGfxRetained::GetUniformBlockIndex(JBGfxResource& program, const char* name, JBGfxListener* listener,
                                         uintptr_t user) {
    if (!listener) return;
    Write(JBGFX_CMD_GET_UNIFORM_BLOCK_INDEX, program, name);
    Record(listener, user);
}

// The index follows the name directly: for "mvp" the command is 4 + 8 + (8 + 3) + 4 = 27 bytes.
void JBGfxRetained::GetUniformLocation(JBGfxResource& program, const char* name, JBGfxListener* listener,
                                       uintptr_t user) {
    if (!listener) return;
    Write(JBGFX_CMD_GET_UNIFORM_LOCATION, program, name);
    Record(listener, user);
}

void JBGfxRetained::DebugLabel(const char* text) { Write(JBGFX_CMD_DEBUG_LABEL, text); }

void JBGfxRetained::LineWidth(float width) { Write(JBGFX_CMD_LINE_WIDTH, width); }

void JBGfxRetained::LinkProgram(JBGfxResource& program, bool printLog) {
    Write(JBGFX_CMD_LINK_PROGRAM, program, printLog);
}

void JBGfxRetained::AllocateTexture(JBGfxResource& texture, JBSharedConstBuffer* pixels, JGLEnum format, JGLEnum type) {
    Keep(pixels);
    Write(JBGFX_CMD_ALLOCATE_TEXTURE, texture, pixels, format, type);
}

// The record index is the only link between this command and its pixels: a result is matched by
// passing that index as the user value to OnReadPixels.
void JBGfxRetained::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                               uint32_t bytesPerPixel, JBGfxListener* listener, uintptr_t user) {
    if (!listener) return;
    Write(JBGFX_CMD_READ_PIXELS, x, y, width, height, format, type, bytesPerPixel);
    Record(listener, user);
}

void JBGfxRetained::RenderbufferStorage(JGLEnum internalFormat, int32_t width, int32_t height) {
    Write(JBGFX_CMD_RENDERBUFFER_STORAGE, internalFormat, width, height);
}

void JBGfxRetained::ResetState() { U32(JBGFX_CMD_RESET_STATE); }

void JBGfxRetained::Scissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    Write(JBGFX_CMD_SCISSOR, x, y, width, height);
}

// The text is written apart from Write, whose const char* overload would measure it with strlen.
// Using the given length allows source that has no terminator or holds zero bytes.
void JBGfxRetained::ShaderSource(JBGfxResource& shader, const char* text, uint64_t length) {
    Write(JBGFX_CMD_SHADER_SOURCE, shader);
    Text(text, length);
}

void JBGfxRetained::StencilMask(uint32_t mask) { Write(JBGFX_CMD_STENCIL_MASK, mask); }

// The signed reference keeps its bits when written as unsigned: -1 is stored as 0xFFFFFFFF, and a
// reader must convert it back.
void JBGfxRetained::StencilFunc(JGLEnum comparison, int32_t reference, uint32_t mask) {
    Write(JBGFX_CMD_STENCIL_FUNC, comparison, reference, mask);
}

void JBGfxRetained::StencilOp(JGLEnum stencilFail, JGLEnum depthFail, JGLEnum pass) {
    Write(JBGFX_CMD_STENCIL_OP, stencilFail, depthFail, pass);
}

void JBGfxRetained::TexEnvi(JGLEnum parameter, int32_t value) { Write(JBGFX_CMD_TEX_ENVI, parameter, value); }

// Signed sizes and the level are recorded as given, without a range check; only the pixel buffer
// needs work beforehand, to be kept alive.
void JBGfxRetained::TexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height, JGLEnum format,
                               JGLEnum type, JBSharedConstBuffer* pixels) {
    Keep(pixels);
    Write(JBGFX_CMD_TEX_IMAGE_2D, level, internalFormat, width, height, format, type, pixels);
}

void JBGfxRetained::TexParameteri(JGLEnum parameter, JGLEnum value) {
    Write(JBGFX_CMD_TEX_PARAMETERI, parameter, value);
}

void JBGfxRetained::TexSubImage2D(int32_t level, int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format,
                                  JGLEnum type, JBSharedConstBuffer* pixels) {
    Keep(pixels);
    Write(JBGFX_CMD_TEX_SUB_IMAGE_2D, level, x, y, width, height, format, type, pixels);
}

void JBGfxRetained::UniformBlockBinding(JBGfxResource& program, uint32_t blockIndex, uint32_t binding) {
    Write(JBGFX_CMD_UNIFORM_BLOCK_BINDING, program, blockIndex, binding);
}

// A width of 4 and a count of 2 write 8 floats, 32 bytes, after the header. The header holds count
// as given, even when it is zero or negative, so a reader must also treat such a count as no
// values.
void JBGfxRetained::UniformFloat(int32_t location, int32_t index, uint32_t width, int32_t count, const float* values) {
    Write(JBGFX_CMD_UNIFORM_FLOAT, location, index, width, count);
    // Every element of an array uniform is kept, not only the first.
    uint64_t n = count > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(count) : 0;
    // Null values are written as zeros, so that the number of values still agrees with the header.
    for (uint64_t i = 0; i < n; ++i) F32(values ? values[i] : 0.0f);
}

// Same layout as UniformFloat, with integers, and the two must stay in step.
void JBGfxRetained::UniformInt(int32_t location, int32_t index, uint32_t width, int32_t count, const int32_t* values) {
    Write(JBGFX_CMD_UNIFORM_INT, location, index, width, count);
    // The sign is tested before the cast, as -1 would otherwise become a huge unsigned count.
    // Multiplying in 64 bits keeps the product from wrapping at 32.
    uint64_t n = count > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(count) : 0;
    for (uint64_t i = 0; i < n; ++i) I32(values ? values[i] : 0);
}

void JBGfxRetained::UseProgram(JBGfxResource& program) { Write(JBGFX_CMD_USE_PROGRAM, program); }

// The one-byte normalized flag leaves the later arguments unaligned: stride starts 17 bytes into
// the command, so a reader should copy the values out rather than cast pointers.
void JBGfxRetained::VertexAttribPointer(uint32_t index, int32_t size, JGLEnum type, bool normalized, int32_t stride,
                                        JBSharedConstBuffer* data, uint64_t offset) {
    Keep(data);
    Write(JBGFX_CMD_VERTEX_ATTRIB_POINTER, index, size, type, normalized, stride, data, offset);
}

void JBGfxRetained::Viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    Write(JBGFX_CMD_VIEWPORT, x, y, width, height);
}

// ---------------------------------------------------------------------------
// Results

void JBGfxRetained::OnGfxEvent(uint32_t event, uintptr_t user) {
    // Here user is the record index, not the value the original caller gave. An index without a
    // record is ignored.
    if (JBGfxListenerRecord* record = RecordAt(user)) {
        record->kind = JBGFX_RESULT_EVENT;
        record->event = event;
    }
}

// The result is only stored; the record's own listener is not called. The pixels stay with the
// record until the destructor frees them.
void JBGfxRetained::OnReadPixels(JBCopyOnWrite& pixels, uintptr_t user) {
    if (JBGfxListenerRecord* record = RecordAt(user)) {
        record->kind = JBGFX_RESULT_PIXELS;
        record->pixels.Assign(pixels);
    }
}

// The kind says which field holds the latest result. A later result of another kind changes it but
// leaves this location in place, so check kind before reading a field.
void JBGfxRetained::OnUniformLocation(uint32_t location, uintptr_t user) {
    if (JBGfxListenerRecord* record = RecordAt(user)) {
        record->kind = JBGFX_RESULT_UNIFORM_LOCATION;
        record->uniformLocation = location;
    }
}

// Kept in its own field and under its own kind, so a block index cannot be mistaken for a uniform
// location, though both are plain 32-bit numbers.
void JBGfxRetained::OnUniformBlockIndex(uint32_t index, uintptr_t user) {
    if (JBGfxListenerRecord* record = RecordAt(user)) {
        record->kind = JBGFX_RESULT_UNIFORM_BLOCK_INDEX;
        record->uniformBlockIndex = index;
    }
}
