/*
 * Builds the classic OpenGL flavour on top of the shared GL base: shader sources written with
 * attribute, varying and loose uniforms, the macros they need, the device's start-up and the
 * commands that this flavour sends itself. Init needs a current GL context, because it loads entry
 * points and then queries the driver into mInfo. AppendShaderPrelude reads mInfo.isES, so shader
 * text has to be put together after Init. The buffer uploads bind, write and unbind on their own
 * and leave nothing bound at the target they used.
 */
#include "jb-gfx/JBGfxDeviceGL.h"

#include <GL/glew.h>

namespace {

// One flag for the whole process, not one per device: a second device skips glewInit but still
// reads its own version and limits.
bool gClassicEntryPointsPending = true;

// LOWP and MEDP are not GLSL words. AppendShaderPrelude defines them, so none of the sources using
// them compiles without the prelude in front.
const char* const kClassicVertex0 =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying LOWP vec4 colorVarying; varying "
    "MEDP vec2 uvVarying; void main () { gl_Position = position; uvVarying = uv; colorVarying = color; }";
// Rounds x and y to the nearest multiple of 1 / snap. With xSnap 100, x = 0.126 gives floor(12.6 +
// 0.5) = 13, so 0.13. Both snap uniforms must be set to non-zero values before drawing, as they
// are divisors.
const char* const kClassicVertex1 =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; uniform float xSnap; uniform float ySnap; "
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; void main () { gl_Position.x = floor (( "
    "position.x * xSnap ) + 0.5 ) / xSnap; gl_Position.y = floor (( position.y * ySnap ) + 0.5 ) / ySnap; "
    "gl_Position.z = position.z; gl_Position.w = position.w; uvVarying = uv; colorVarying = color; }";
const char* const kClassicVertex2 =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying MEDP vec2 uvVarying; void main () { "
    "gl_Position = position; uvVarying = uv; }";
const char* const kClassicVertex5 =
    "attribute vec4 position; attribute vec4 color; varying LOWP vec4 colorVarying; void main () { gl_Position = "
    "position; colorVarying = color; }";
// The tint ucolor is multiplied in per vertex, so the fragment shader paired with this one only
// passes the interpolated colour on.
const char* const kClassicVertex6 =
    "attribute vec4 position; attribute vec4 color; uniform mat4 transform; uniform vec4 ucolor; varying LOWP vec4 "
    "colorVarying; void main () { gl_Position = transform * position; colorVarying = color * ucolor; }";
const char* const kClassicVertex7 =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; uniform mat4 transform; uniform vec4 ucolor; "
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; void main () { gl_Position = transform * "
    "position; uvVarying = uv; colorVarying = color * ucolor; }";
const char* const kClassicFragment0 =
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main () { "
    "gl_FragColor = texture2D ( sampler, uvVarying ) * colorVarying; }";
const char* const kClassicFragment2 =
    "varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main () { gl_FragColor = texture2D ( sampler, "
    "uvVarying ); }";
// Index 3 is the texture's alpha, and it scales all four components of the vertex colour: (1, 0.5,
// 0, 1) at alpha 0.5 gives (0.5, 0.25, 0, 0.5). The texture's own red, green and blue are ignored.
const char* const kClassicFragment3 =
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main () { "
    "gl_FragColor = colorVarying * texture2D ( sampler, uvVarying )[ 3 ]; }";
const char* const kClassicFragment5 = "varying LOWP vec4 colorVarying; void main () { gl_FragColor = colorVarying; }";
const char* const kClassicFragment6 = "varying LOWP vec4 colorVarying; void main() { gl_FragColor = colorVarying; }";
const char* const kClassicFragment7 =
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main() { "
    "gl_FragColor = texture2D ( sampler, uvVarying ) * colorVarying; }";

// Pairs are found by position, so their order must be kept. Within a pair, each varying the
// fragment shader reads must be written by the vertex shader under the same name and type, or
// linking fails.
const JBGfxGLBuiltin kClassicBuiltins[JBGfxDeviceGLBase::kBuiltinCount] = {
    {kClassicVertex0, kClassicFragment0}, {kClassicVertex1, kClassicFragment0}, {kClassicVertex2, kClassicFragment2},
    {kClassicVertex0, kClassicFragment3}, {kClassicVertex1, kClassicFragment3}, {kClassicVertex5, kClassicFragment5},
    {kClassicVertex6, kClassicFragment6}, {kClassicVertex7, kClassicFragment7},
};

}  // namespace

// ---------------------------------------------------------------------------
// Device

JBGfxDeviceGL::JBGfxDeviceGL() : JBGfxDeviceClass(JBGFX_GL_FLAVOUR_CLASSIC, kClassicBuiltins) {
    JB_RTTI_INIT(RTTIBase);
}

// Appends to the caller's string and returns that same string. Macros act only on text after them,
// so the shader's body must follow this.
std::string& JBGfxDeviceGL::AppendShaderPrelude(JGLEnum shaderType, std::string& source) {
    if (!mInfo.isES) {
        source += "#define LOWP\n #define MEDP\n #define HIGHP\n";
        return source;
    }
    source += "#define LOWP lowp\n #define MEDP mediump\n #define HIGHP highp\n";
    // GLSL ES gives fragment shaders no default precision for float, so an unqualified float there
    // would not compile. Vertex shaders have defaults and need no such lines.
    if (shaderType == JGL_SHADER_TYPE_FRAGMENT) source += "precision mediump int;\n precision mediump float;\n";
    return source;
}

void JBGfxDeviceGL::Init() {
    if (gClassicEntryPointsPending) {
        (void)glewInit();
        gClassicEntryPointsPending = false;
    }
    // The version is parsed first because the two steps after it work from mInfo.
    JBGfxParseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), mInfo);
    JBGfxGLUseFramebufferExtension(mInfo);
    JBGfxGLMeasureLimits(mInfo, nullptr);
}

// ---------------------------------------------------------------------------
// Immediate interface

void JBGfxImmediateGL::BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                                  JGLEnum usage) {
    GLenum target = BufferTarget(buffer);
    glBindBuffer(target, buffer.nativeName);
    // Makes a new store of the given size, so the buffer's earlier contents are lost even if the
    // size is unchanged.
    glBufferData(target, static_cast<GLsizeiptr>(size), JBGfxDataPointer(data, offset), Native(usage));
    // A buffer left bound to the array target would turn later client-memory pointers into offsets
    // within it. Whatever was bound here before the upload is gone too and must be bound again.
    glBindBuffer(target, 0);
}

void JBGfxImmediateGL::BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                                     uint64_t dataOffset) {
    GLenum target = BufferTarget(buffer);
    glBindBuffer(target, buffer.nativeName);
    // Overwrites part of the existing store. The range from offset to offset + size must lie
    // within the size last given to BufferData, otherwise GL raises an error and writes nothing.
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                    JBGfxDataPointer(data, dataOffset));
    glBindBuffer(target, 0);
}

void JBGfxImmediateGL::Color(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void JBGfxImmediateGL::EnableClientState(JGLEnum array) { glEnableClientState(Native(array)); }
void JBGfxImmediateGL::DisableClientState(JGLEnum array) { glDisableClientState(Native(array)); }
void JBGfxImmediateGL::EnableVertexAttribArray(uint32_t index) { glEnableVertexAttribArray(index); }
void JBGfxImmediateGL::TexEnvi(JGLEnum parameter, int32_t value) {
    glTexEnvi(GL_TEXTURE_ENV, Native(parameter), value);
}

void JBGfxImmediateGL::VertexAttribPointer(uint32_t index, int32_t size, JGLEnum type, bool normalized, int32_t stride,
                                           JBSharedConstBuffer* data, uint64_t offset) {
    // GL reads the last argument as a byte offset when an array buffer is bound and as a client
    // address when none is. Client memory is read at the draw, not here, so it must live until
    // then.
    glVertexAttribPointer(index, size, Native(type), normalized ? GL_TRUE : GL_FALSE, stride,
                          JBGfxDataPointer(data, offset));
}
