// The shared OpenGL command implementations.
//
// Sections: objects (allocate, delete, bind); buffers and textures;
// shaders and programs; pipeline state and drawing; queries.
#include "jb-gfx/JBGfxImmediateGLBase.h"

#include <GL/glew.h>

#include "jb-core/jb_alloc.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "jb-vfs/JBVfsStdio.h"

namespace {

// A null buffer is allowed and gives null, which the texture calls below pass on as "no pixels":
// OpenGL then makes storage with undefined contents.
const void* Pixels(JBSharedConstBuffer* buffer) { return buffer ? buffer->GetConstBuffer() : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// Objects

void JBGfxImmediateGLBase::Allocate(JBGfxResource& r) {
    // Cleared first, so that a record of a type without a native object leaves through the default
    // branch with name 0 rather than an old one.
    r.nativeName = 0;
    // ALLOCATED marks a native object this class made itself. Delete frees nothing under any other
    // status.
    r.status = JBGFX_STATUS_ALLOCATED;
    GLuint name = 0;
    switch (r.type) {
        case JBGFX_RESOURCE_BUFFER: glGenBuffers(1, &name); break;
        case JBGFX_RESOURCE_FRAMEBUFFER: glGenFramebuffers(1, &name); break;
        case JBGFX_RESOURCE_PROGRAM: name = glCreateProgram(); break;
        case JBGFX_RESOURCE_SHADER: {
            // OpenGL fixes a shader's stage when the object is created, so the descriptor has to
            // be on the record before this call; without one the shader becomes a vertex shader.
            const JBGfxShaderDesc* desc = r.Desc<JBGfxShaderDesc>();
            name = glCreateShader(Native(desc ? desc->shaderType : JGL_SHADER_TYPE_VERTEX));
            break;
        }
        case JBGFX_RESOURCE_TEXTURE: glGenTextures(1, &name); break;
        case JBGFX_RESOURCE_RENDERBUFFER: glGenRenderbuffers(1, &name); break;
        case JBGFX_RESOURCE_VERTEX_ARRAY: glGenVertexArrays(1, &name); break;
        default:
            // The remaining types have no OpenGL object here. The record goes back to empty, so a
            // later Delete of it makes no OpenGL call.
            r.type = JBGFX_RESOURCE_NONE;
            r.status = JBGFX_STATUS_EMPTY;
            return;
    }
    r.nativeName = name;
}

// Takes what it needs from the record, empties it, then frees the native object. Since the status
// is empty afterwards, a second Delete of the same record does nothing. A WRAPPED record, as
// GetCurrentFramebufferTo makes, is only emptied: its frame buffer belongs to whoever created it.
void JBGfxImmediateGLBase::Delete(JBGfxResource& r) {
    uint32_t type = r.type;
    uint32_t status = r.status;
    GLuint name = r.nativeName;
    // Type and status must be copied before this, because Reset clears both. It leaves nativeName
    // as it was, so the old number alone does not show that a record is live.
    r.Reset();
    if (status != JBGFX_STATUS_ALLOCATED) return;
    GLint flagged = 0;
    switch (type) {
        case JBGFX_RESOURCE_BUFFER: glDeleteBuffers(1, &name); break;
        case JBGFX_RESOURCE_FRAMEBUFFER:
            // Deleting the bound frame buffer binds the window's.
            glDeleteFramebuffers(1, &name);
            // Deleting the bound frame buffer binds the window's.
            if (mFramebuffer == name) BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ, JBGfxResource::EMPTY);
            break;
        case JBGFX_RESOURCE_PROGRAM:
            // OpenGL may hand the same name to a later program. A leftover entry would give that
            // program the wrong uniform location, or make SendTargetFlip believe the value had
            // already been sent.
            mTargetFlips.erase(name);
            // OpenGL keeps a program that is in use until another takes its place. With mProgram
            // at 0, SendTargetFlip leaves the uniforms alone until the next UseProgram.
            if (mProgram == name) mProgram = 0;
            // A deleted program that is still in use lives on with its delete flag set, so the
            // flag is asked for first and a second delete is not sent.
            glGetProgramiv(name, GL_DELETE_STATUS, &flagged);
            if (!flagged) glDeleteProgram(name);
            break;
        case JBGFX_RESOURCE_SHADER:
            // A shader deleted while attached to a program likewise stays, flagged, until it is
            // detached or the program goes.
            glGetShaderiv(name, GL_DELETE_STATUS, &flagged);
            if (!flagged) glDeleteShader(name);
            break;
        case JBGFX_RESOURCE_TEXTURE: glDeleteTextures(1, &name); break;
        case JBGFX_RESOURCE_RENDERBUFFER: glDeleteRenderbuffers(1, &name); break;
        case JBGFX_RESOURCE_VERTEX_ARRAY: glDeleteVertexArrays(1, &name); break;
        default: break;
    }
}

// Describes the frame buffer OpenGL has bound for drawing at this moment, read from the context
// and not from mFramebuffer, so one bound by other code is found too. Any descriptor already on
// the record is left in place.
void JBGfxImmediateGLBase::GetCurrentFramebufferTo(JBGfxResource& fb) {
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    fb.nativeName = static_cast<uint32_t>(name);
    fb.type = JBGFX_RESOURCE_FRAMEBUFFER;
    // WRAPPED keeps Delete from destroying a frame buffer that was not made through Allocate.
    fb.status = JBGFX_STATUS_WRAPPED;
}

// Units count from 0. BindTexture and the texture calls that name no texture then act on the unit
// chosen here.
void JBGfxImmediateGLBase::ActiveTexture(uint32_t unit) { glActiveTexture(GL_TEXTURE0 + unit); }

void JBGfxImmediateGLBase::BindBuffer(JGLEnum target, JBGfxResource& buffer) {
    glBindBuffer(Native(target), buffer.nativeName);
}

void JBGfxImmediateGLBase::BindBufferRange(JGLEnum target, uint32_t index, JBGfxResource& buffer, uint64_t offset,
                                           uint64_t size) {
    glBindBufferRange(Native(target), index, buffer.nativeName, static_cast<GLintptr>(offset),
                      static_cast<GLsizeiptr>(size));
}

// Binds the frame buffer and brings everything that depends on the target's direction into line
// with it. The height comes from the descriptor: a frame buffer without one gets height 0, so
// DrawsFlipped is false for it and it is drawn unflipped. The flip uniform is not sent here but by
// the next draw, since the program may still change before that.
void JBGfxImmediateGLBase::BindFramebuffer(JGLEnum target, JBGfxResource& fb) {
    glBindFramebuffer(Native(target), fb.nativeName);
    // Read before mFramebuffer and mTargetHeight change, because DrawsFlipped is worked out from
    // both; the last line compares this old answer with the new one.
    const bool flipped = DrawsFlipped();
    mFramebuffer = fb.nativeName;
    const JBGfxFramebufferDesc* desc = fb.nativeName ? fb.Desc<JBGfxFramebufferDesc>() : nullptr;
    mTargetHeight = desc ? static_cast<int32_t>(desc->height) : 0;
    if (!FlipsTargets()) return;
    // The boxes are counted against the new target; a flipped target turns
    // the winding round, so the engine's front faces stay front faces.
    SendViewport();
    SendScissor();
    // Sent only when the direction changes. Going from the window to a flipped target selects
    // GL_CW, going back selects GL_CCW, and a move between two flipped targets leaves it alone.
    // The comparison relies on OpenGL's initial GL_CCW and on nothing else setting the front face.
    if (flipped != DrawsFlipped()) glFrontFace(DrawsFlipped() ? GL_CW : GL_CCW);
}

// Goes to OpenGL directly rather than through BindFramebuffer: the engine's binding has not
// changed, so the height, boxes and winding still hold. GL_FRAMEBUFFER sets the draw and the read
// binding together.
void JBGfxImmediateGLBase::RestoreFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer); }

void JBGfxImmediateGLBase::BindRenderbuffer(JBGfxResource& rb) { glBindRenderbuffer(GL_RENDERBUFFER, rb.nativeName); }

void JBGfxImmediateGLBase::BindTexture(JBGfxResource& texture) { glBindTexture(GL_TEXTURE_2D, texture.nativeName); }

void JBGfxImmediateGLBase::BindVertexArray(JBGfxResource& va) { glBindVertexArray(va.nativeName); }

// ---------------------------------------------------------------------------
// Buffers and textures

uint32_t JBGfxImmediateGLBase::BufferTarget(const JBGfxResource& buffer) const {
    const JBGfxBufferDesc* desc = buffer.Desc<JBGfxBufferDesc>();
    return Native(desc ? desc->target : JGL_BUFFER_TARGET_ARRAY);
}

// Gives the buffer new storage of the given size, replacing what it held, and leaves it bound to
// its descriptor's target. For an index buffer that binding is part of the bound vertex array, so
// an upload while a vertex array is bound also changes which indices that array uses.
void JBGfxImmediateGLBase::BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                                      JGLEnum usage) {
    GLenum target = BufferTarget(buffer);
    glBindBuffer(target, buffer.nativeName);
    glBufferData(target, static_cast<GLsizeiptr>(size), JBGfxDataPointer(data, offset), Native(usage));
}

// Writes into storage that BufferData has already made; offset plus size must stay within it, or
// OpenGL raises an error and changes nothing. dataOffset counts in the source data, offset in the
// buffer.
void JBGfxImmediateGLBase::BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size,
                                         JBSharedConstBuffer* data, uint64_t dataOffset) {
    GLenum target = BufferTarget(buffer);
    glBindBuffer(target, buffer.nativeName);
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                    JBGfxDataPointer(data, dataOffset));
}

void JBGfxImmediateGLBase::CompressedTexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height,
                                                int32_t imageSize, JBSharedConstBuffer* data) {
    glCompressedTexImage2D(GL_TEXTURE_2D, level, Native(internalFormat), width, height, 0, imageSize, Pixels(data));
}

// Gives a texture storage for its base level and each extra level, and leaves it bound to the
// active unit. Sizes and internal format come from the descriptor, while format and type describe
// the pixels passed in. Without a descriptor the defaults apply, which give a single level of
// width and height 0.
void JBGfxImmediateGLBase::AllocateTexture(JBGfxResource& texture, JBSharedConstBuffer* pixels, JGLEnum format,
                                           JGLEnum type) {
    glBindTexture(GL_TEXTURE_2D, texture.nativeName);
    // The levels are packed without padding, but OpenGL expects rows to start at multiples of 4 by
    // default. A row of three one-byte pixels would then be read as 4 bytes, and the rows after it
    // would be skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const JBGfxTextureDesc* desc = texture.Desc<JBGfxTextureDesc>();
    JBGfxTextureDesc defaults;
    if (!desc) desc = &defaults;
    // The pixel data holds the levels one after the other, each half the
    // size of the one before; a level the data does not hold in full gets
    // storage without pixels.
    const uint8_t* data = static_cast<const uint8_t*>(Pixels(pixels));
    uint64_t available = data ? pixels->GetSize() : 0;
    uint64_t at = 0;
    uint32_t bytes = JBGfxPixelBytes(format, type);
    // extraLevels does not count the base level, so the loop includes its upper bound: 0 still
    // makes one level, and 2 makes levels 0, 1 and 2.
    for (uint32_t level = 0; level <= desc->extraLevels; ++level) {
        uint32_t w = JBGfxLevelSide(desc->width, level), h = JBGfxLevelSide(desc->height, level);
        uint64_t size = static_cast<uint64_t>(w) * h * bytes;
        // With sides 4, 2 and 1 at 4 bytes a pixel the levels take 64, 16 and 4 bytes and start at
        // 0, 64 and 80. If only 70 bytes are there, level 0 gets its pixels, but level 1 would end
        // at 80 and gets none. Because the position moves on regardless, no level after a missing
        // one gets pixels either. A pixel size of 0 means the levels cannot be located, so none
        // gets any.
        const void* levelData = data && bytes && at + size <= available ? data + at : nullptr;
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(Native(desc->internalFormat)),
                     static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, Native(format), Native(type), levelData);
        at += size;
    }
    // Sampling with a mipmapping filter needs every level up to the last
    // one: the texture ends at the levels it has.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(desc->extraLevels));
}

void JBGfxImmediateGLBase::TexImage2D(int32_t level, JGLEnum internalFormat, int32_t width, int32_t height,
                                      JGLEnum format, JGLEnum type, JBSharedConstBuffer* pixels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(Native(internalFormat)), width, height, 0, Native(format),
                 Native(type), Pixels(pixels));
}

void JBGfxImmediateGLBase::TexSubImage2D(int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                                         JGLEnum format, JGLEnum type, JBSharedConstBuffer* pixels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, Native(format), Native(type), Pixels(pixels));
}

// The value goes through the enumeration as well, so only parameters whose values are members can
// be set here. A plain number, such as the last level, needs a direct call as in AllocateTexture.
void JBGfxImmediateGLBase::TexParameteri(JGLEnum parameter, JGLEnum value) {
    glTexParameteri(GL_TEXTURE_2D, Native(parameter), static_cast<GLint>(Native(value)));
}

void JBGfxImmediateGLBase::RenderbufferStorage(JGLEnum internalFormat, int32_t width, int32_t height) {
    glRenderbufferStorage(GL_RENDERBUFFER, Native(internalFormat), width, height);
}

void JBGfxImmediateGLBase::CheckFramebufferStatus(JBGfxResource& fb) {
    // Bound directly, not with BindFramebuffer, which would record this as the engine's target and
    // send new boxes and winding. RestoreFramebuffer undoes the binding straight after the check.
    glBindFramebuffer(GL_FRAMEBUFFER, fb.nativeName);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    RestoreFramebuffer();
    // Callers bracket the check in an error scope and delete what they made
    // when the scope failed: a frame buffer that cannot be drawn into fails it.
    if (status != GL_FRAMEBUFFER_COMPLETE) mError = true;
}

void JBGfxImmediateGLBase::FramebufferRenderbuffer(JBGfxResource& fb, JGLEnum attachment, JBGfxResource& rb) {
    glBindFramebuffer(GL_FRAMEBUFFER, fb.nativeName);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, Native(attachment), GL_RENDERBUFFER, rb.nativeName);
    RestoreFramebuffer();
}

void JBGfxImmediateGLBase::FramebufferTexture2D(JBGfxResource& fb, JGLEnum attachment, JBGfxResource& texture,
                                                int32_t level) {
    glBindFramebuffer(GL_FRAMEBUFFER, fb.nativeName);
    glFramebufferTexture2D(GL_FRAMEBUFFER, Native(attachment), GL_TEXTURE_2D, texture.nativeName, level);
    RestoreFramebuffer();
}

void JBGfxImmediateGLBase::DrawBuffers(JBGfxResource& fb, const JGLEnum* attachments, uint32_t count) {
    // The table below has a fixed size, so further attachments are dropped rather than written
    // past its end.
    if (count > JBGFX_MAX_DRAW_BUFFERS) count = JBGFX_MAX_DRAW_BUFFERS;
    GLenum table[JBGFX_MAX_DRAW_BUFFERS] = {};
    // Entries left at 0 are GL_NONE, so the shader output with that index is discarded. A null
    // attachment list therefore turns off all count outputs.
    for (uint32_t i = 0; i < count && attachments; ++i) table[i] = attachments[i] ? Native(attachments[i]) : 0;
    // The list of draw buffers is stored in the frame buffer object itself, so it has to be bound
    // for the call, and the setting stays with it after the engine's own is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, fb.nativeName);
    glDrawBuffers(static_cast<GLsizei>(count), table);
    RestoreFramebuffer();
}

// ---------------------------------------------------------------------------
// Shaders and programs

void JBGfxImmediateGLBase::AttachShaders(JBGfxResource& program, JBGfxResource& vertex, JBGfxResource& fragment,
                                         JBGfxResource& geometry, JBGfxResource& tessEvaluation,
                                         JBGfxResource& tessControl) {
    JBGfxResource* order[] = {&vertex, &geometry, &tessEvaluation, &tessControl, &fragment};
    for (JBGfxResource* shader : order) {
        // Callers pass an empty record for a stage they do not use; those are skipped here, so
        // optional stages need no separate call.
        if (shader->status != JBGFX_STATUS_EMPTY) glAttachShader(program.nativeName, shader->nativeName);
    }
}

void JBGfxImmediateGLBase::AttachShader(JBGfxResource& program, JBGfxResource& shader) {
    glAttachShader(program.nativeName, shader.nativeName);
}

// Takes effect at the next link of the program, so it has to come before LinkProgram. The
// attribute type is not needed here.
void JBGfxImmediateGLBase::BindAttribLocation(JBGfxResource& program, uint32_t index, const char* name, JGLEnum) {
    glBindAttribLocation(program.nativeName, index, name ? name : "");
}

void JBGfxImmediateGLBase::ShaderSource(JBGfxResource& shader, const char* text, uint64_t length) {
    const GLchar* source = text ? text : "";
    // The length is passed explicitly, so the text need not end in a zero byte. A null text
    // becomes an empty source of length 0.
    GLint size = text ? static_cast<GLint>(length) : 0;
    glShaderSource(shader.nativeName, 1, &source, &size);
}

// A failed compile is reported through mError whether or not the log is wanted; printLog only
// decides if the driver's message is printed. If memory for the log runs out, the message is lost
// but the error stays recorded.
void JBGfxImmediateGLBase::CompileShader(JBGfxResource& shader, bool printLog) {
    glCompileShader(shader.nativeName);
    GLint ok = 0;
    glGetShaderiv(shader.nativeName, GL_COMPILE_STATUS, &ok);
    if (ok) return;
    mError = true;
    if (!printLog) return;
    GLint length = 0;
    glGetShaderiv(shader.nativeName, GL_INFO_LOG_LENGTH, &length);
    // The length OpenGL reports includes the closing zero, so 1 means an empty log and 0 means
    // none.
    if (length <= 1) return;
    char* log = static_cast<char*>(jb_malloc(static_cast<size_t>(length)));
    if (!log) return;
    glGetShaderInfoLog(shader.nativeName, length, nullptr, log);
    log[length - 1] = 0;
    jb_printf("%s\n", log);
    jb_free(log);
}

void JBGfxImmediateGLBase::LinkProgram(JBGfxResource& program, bool printLog) {
    glLinkProgram(program.nativeName);
    // A new link starts with its uniforms at 0 and may move them.
    mTargetFlips.erase(program.nativeName);
    GLint ok = 0;
    glGetProgramiv(program.nativeName, GL_LINK_STATUS, &ok);
    if (ok) return;
    // Set before the log is looked at, so each early return below still leaves the failure
    // recorded.
    mError = true;
    if (!printLog) return;
    GLint length = 0;
    glGetProgramiv(program.nativeName, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return;
    char* log = static_cast<char*>(jb_malloc(static_cast<size_t>(length)));
    if (!log) return;
    glGetProgramInfoLog(program.nativeName, length, nullptr, log);
    log[length - 1] = 0;
    jb_printf("%s\n", log);
    jb_free(log);
}

// mProgram mirrors OpenGL's current program, so SendTargetFlip can find its entry without asking
// the driver. A program made current by another route would leave the two out of step. The empty
// record, with name 0, unbinds.
void JBGfxImmediateGLBase::UseProgram(JBGfxResource& program) {
    glUseProgram(program.nativeName);
    mProgram = program.nativeName;
}

void JBGfxImmediateGLBase::UniformFloat(int32_t location, int32_t index, uint32_t width, int32_t count,
                                        const float* v) {
    // The width is the number of floats in one element and picks the call: 1 to 4 are scalars and
    // vectors, 9 and 16 are square matrices, passed column by column since transposing is off.
    // Another width sends nothing. The values go to the program in use, so UseProgram comes first.
    switch (width) {
        case 1: glUniform1fv(location + index, count, v); break;
        case 2: glUniform2fv(location + index, count, v); break;
        case 3: glUniform3fv(location + index, count, v); break;
        case 4: glUniform4fv(location + index, count, v); break;
        case 9: glUniformMatrix3fv(location + 3 * index, count, GL_FALSE, v); break;
        case 16: glUniformMatrix4fv(location + 4 * index, count, GL_FALSE, v); break;
        default: break;
    }
}

void JBGfxImmediateGLBase::UniformInt(int32_t location, int32_t, uint32_t width, int32_t count, const int32_t* v) {
    switch (width) {
        case 1: glUniform1iv(location, count, v); break;
        case 2: glUniform2iv(location, count, v); break;
        case 3: glUniform3iv(location, count, v); break;
        case 4: glUniform4iv(location, count, v); break;
        default: break;
    }
}

void JBGfxImmediateGLBase::UniformBlockBinding(JBGfxResource& program, uint32_t blockIndex, uint32_t binding) {
    glUniformBlockBinding(program.nativeName, blockIndex, binding);
}

void JBGfxImmediateGLBase::GetUniformLocation(JBGfxResource& program, const char* name, JBGfxListener* listener,
                                              uintptr_t user) {
    if (!listener) return;
    GLint location = glGetUniformLocation(program.nativeName, name ? name : "");
    // OpenGL answers -1 for a name that is not an active uniform, which reaches the listener as
    // 0xFFFFFFFF. The listener is called before this method returns.
    listener->OnUniformLocation(static_cast<uint32_t>(location), user);
}

void JBGfxImmediateGLBase::GetUniformBlockIndex(JBGfxResource& program, const char* name, JBGfxListener* listener,
                                                uintptr_t user) {
    if (!listener) return;
    GLuint index = glGetUniformBlockIndex(program.nativeName, name ? name : "");
    // An unknown block name arrives as GL_INVALID_INDEX, which is also 0xFFFFFFFF.
    listener->OnUniformBlockIndex(index, user);
}

// ---------------------------------------------------------------------------
// Pipeline state and drawing

void JBGfxImmediateGLBase::BlendFunc(JGLEnum source, JGLEnum destination) {
    glBlendFunc(Native(source), Native(destination));
}
void JBGfxImmediateGLBase::BlendMode(JGLEnum mode) { glBlendEquation(Native(mode)); }

void JBGfxImmediateGLBase::Clear(uint32_t flags) {
    GLbitfield mask = 0;
    if (flags & JBGFX_CLEAR_COLOR) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & JBGFX_CLEAR_DEPTH) mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & JBGFX_CLEAR_STENCIL) mask |= GL_STENCIL_BUFFER_BIT;
    // An empty mask makes no call. The scissor box, when enabled, and the colour, depth and
    // stencil write masks limit a clear just as they limit drawing.
    if (mask) glClear(mask);
}

void JBGfxImmediateGLBase::ClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void JBGfxImmediateGLBase::ColorMask(bool r, bool g, bool b, bool a) { glColorMask(r, g, b, a); }
void JBGfxImmediateGLBase::CullFace(JGLEnum mode) { glCullFace(Native(mode)); }
void JBGfxImmediateGLBase::DepthFunc(JGLEnum comparison) { glDepthFunc(Native(comparison)); }
void JBGfxImmediateGLBase::DepthMask(bool enable) { glDepthMask(enable ? GL_TRUE : GL_FALSE); }
void JBGfxImmediateGLBase::Enable(JGLEnum capability) { glEnable(Native(capability)); }
void JBGfxImmediateGLBase::Disable(JGLEnum capability) { glDisable(Native(capability)); }
void JBGfxImmediateGLBase::DisableVertexAttribArray(uint32_t index) { glDisableVertexAttribArray(index); }
void JBGfxImmediateGLBase::LineWidth(float width) { glLineWidth(width); }
void JBGfxImmediateGLBase::Scissor(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The box is kept as the engine gave it, counted from the bottom, and converted only when
    // sent. BindFramebuffer can so send it again for a target of another height or direction
    // without converting it twice.
    mScissor[0] = x, mScissor[1] = y, mScissor[2] = w, mScissor[3] = h;
    mScissorSet = true;
    SendScissor();
}

void JBGfxImmediateGLBase::Viewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    mViewport[0] = x, mViewport[1] = y, mViewport[2] = w, mViewport[3] = h;
    mViewportSet = true;
    SendViewport();
}

// Sends the stored box, counted from the other edge when the target is flipped. In a target 600
// high, a box at y 10 with height 100 starts at 600 - 10 - 100 = 490; for the window it stays at
// 10.
void JBGfxImmediateGLBase::SendViewport() {
    // Until the engine has set a viewport, the one the context started with stays in force;
    // sending the zeros held here would leave nothing visible.
    if (!mViewportSet) return;
    const int32_t* v = mViewport;
    glViewport(v[0], DrawsFlipped() ? mTargetHeight - v[1] - v[3] : v[1], v[2], v[3]);
}

void JBGfxImmediateGLBase::SendScissor() {
    // As with the viewport, a box never set is not sent: its size of 0 by 0 would cut away
    // everything once the scissor test is on.
    if (!mScissorSet) return;
    const int32_t* r = mScissor;
    glScissor(r[0], DrawsFlipped() ? mTargetHeight - r[1] - r[3] : r[1], r[2], r[3]);
}

// Called by each draw, because the value depends on both the program and the target, and either
// may have changed since the last one. Uniform values belong to a program, so each has its own
// record of what it was last sent.
void JBGfxImmediateGLBase::SendTargetFlip() {
    if (!FlipsTargets() || !mProgram) return;
    auto found = mTargetFlips.find(mProgram);
    // The first draw with a program looks the uniform up once and keeps the answer, even when it
    // is -1, so programs without it cost no further driver query.
    if (found == mTargetFlips.end()) {
        TargetFlip flip;
        flip.location = glGetUniformLocation(mProgram, kTargetFlipUniform);
        found = mTargetFlips.emplace(mProgram, flip).first;
    }
    TargetFlip& flip = found->second;
    const float want = DrawsFlipped() ? 1.0f : 0.0f;
    // A new entry starts with sent at -1, which equals neither 0 nor 1, so the first draw sends a
    // value even for the window. Later draws send only on a change: two draws into the same target
    // cause one glUniform1f.
    if (flip.location < 0 || flip.sent == want) return;
    glUniform1f(flip.location, want);
    flip.sent = want;
}
void JBGfxImmediateGLBase::StencilFunc(JGLEnum comparison, int32_t reference, uint32_t mask) {
    glStencilFunc(Native(comparison), reference, mask);
}
void JBGfxImmediateGLBase::StencilMask(uint32_t mask) { glStencilMask(mask); }
void JBGfxImmediateGLBase::StencilOp(JGLEnum sfail, JGLEnum dfail, JGLEnum pass) {
    glStencilOp(Native(sfail), Native(dfail), Native(pass));
}

void JBGfxImmediateGLBase::DrawArrays(JGLEnum primitive, int32_t first, int32_t count) {
    // Must come before the draw: the vertex stage reads the uniform during it, and BindFramebuffer
    // has already changed the boxes and winding to match.
    SendTargetFlip();
    glDrawArrays(Native(primitive), first, count);
}

void JBGfxImmediateGLBase::DrawElements(JGLEnum primitive, int32_t count, JGLEnum indexType, JBSharedConstBuffer* data,
                                        uint64_t offset) {
    SendTargetFlip();
    glDrawElements(Native(primitive), count, Native(indexType), JBGfxDataPointer(data, offset));
}

// Also switches the attribute on, since EnableVertexAttribArray does nothing in this base;
// DisableVertexAttribArray switches it off again. The array buffer bound at this moment is the one
// recorded for the attribute, so BindBuffer has to come first.
void JBGfxImmediateGLBase::VertexAttribPointer(uint32_t index, int32_t size, JGLEnum type, bool normalized,
                                               int32_t stride, JBSharedConstBuffer*, uint64_t offset) {
    // No client-side data in a core profile: the bytes always come from the
    // bound array buffer, at the offset.
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, Native(type), normalized ? GL_TRUE : GL_FALSE, stride,
                          JBGfxDataPointer(static_cast<const void*>(nullptr), offset));
}

void JBGfxImmediateGLBase::Flush(bool finish) {
    glFlush();
    if (finish) glFinish();
}

// ---------------------------------------------------------------------------
// Queries

void JBGfxImmediateGLBase::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum format, JGLEnum type,
                                      uint32_t bytesPerPixel, JBGfxListener* listener, uintptr_t user) {
    if (!listener) return;
    JBCopyOnWrite pixels;
    uint64_t size = 0;
    // Widened to 64 bits before multiplying, so a large area does not overflow 32 bits. A width or
    // height of 0 or less leaves the size at 0 and skips the read.
    if (width > 0 && height > 0) size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel;
    if (size > 0) {
        pixels.Reserve(size);
        if (void* bytes = pixels.GetBufferMutable()) {
            // The buffer holds tightly packed rows: without byte alignment a
            // row whose size is not a multiple of 4 would be padded and the
            // read would run past the end.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // Example: 5 by 2 pixels of 3 bytes need 30 bytes. With alignment 4 the second row
            // would start at 16 instead of 15 and end at 31, one byte too far.
            glReadPixels(x, y, width, height, Native(format), Native(type), bytes);
        }
    }
    // Called even when nothing was read, with an empty buffer for an empty area, so a caller
    // waiting for the answer always gets one.
    listener->OnReadPixels(pixels, user);
}
