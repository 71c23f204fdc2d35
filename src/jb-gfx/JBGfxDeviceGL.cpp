#include "jb-gfx/JBGfxDeviceGL.h"

#include <GL/glew.h>

namespace {

bool gEntryPointsPending = true;

const char* const kVertex0 =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying LOWP vec4 colorVarying; varying "
    "MEDP vec2 uvVarying; void main () { gl_Position = position; uvVarying = uv; colorVarying = color; }";
const char* const kVertex1 =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; uniform float xSnap; uniform float ySnap; "
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; void main () { gl_Position.x = floor (( "
    "position.x * xSnap ) + 0.5 ) / xSnap; gl_Position.y = floor (( position.y * ySnap ) + 0.5 ) / ySnap; "
    "gl_Position.z = position.z; gl_Position.w = position.w; uvVarying = uv; colorVarying = color; }";
const char* const kVertex2 =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying MEDP vec2 uvVarying; void main () { "
    "gl_Position = position; uvVarying = uv; }";
const char* const kVertex5 =
    "attribute vec4 position; attribute vec4 color; varying LOWP vec4 colorVarying; void main () { gl_Position = "
    "position; colorVarying = color; }";
const char* const kVertex6 =
    "attribute vec4 position; attribute vec4 color; uniform mat4 transform; uniform vec4 ucolor; varying LOWP vec4 "
    "colorVarying; void main () { gl_Position = transform * position; colorVarying = color * ucolor; }";
const char* const kVertex7 =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; uniform mat4 transform; uniform vec4 ucolor; "
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; void main () { gl_Position = transform * "
    "position; uvVarying = uv; colorVarying = color * ucolor; }";
const char* const kFragment0 =
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main () { "
    "gl_FragColor = texture2D ( sampler, uvVarying ) * colorVarying; }";
const char* const kFragment2 =
    "varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main () { gl_FragColor = texture2D ( sampler, "
    "uvVarying ); }";
const char* const kFragment3 =
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main () { "
    "gl_FragColor = colorVarying * texture2D ( sampler, uvVarying )[ 3 ]; }";
const char* const kFragment5 = "varying LOWP vec4 colorVarying; void main () { gl_FragColor = colorVarying; }";
const char* const kFragment6 = "varying LOWP vec4 colorVarying; void main() { gl_FragColor = colorVarying; }";
const char* const kFragment7 =
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main() { "
    "gl_FragColor = texture2D ( sampler, uvVarying ) * colorVarying; }";

const JBGfxGLBuiltin kBuiltins[JBGfxDeviceGLBase::kBuiltinCount] = {
    {kVertex0, kFragment0}, {kVertex1, kFragment0}, {kVertex2, kFragment2}, {kVertex0, kFragment3},
    {kVertex1, kFragment3}, {kVertex5, kFragment5}, {kVertex6, kFragment6}, {kVertex7, kFragment7},
};

}  // namespace

// ---------------------------------------------------------------------------
// Device

JBGfxDeviceGL::JBGfxDeviceGL() : JBGfxDeviceClass(JBGFX_GL_FLAVOUR_CLASSIC, kBuiltins) { JB_RTTI_INIT(RTTIBase); }

std::string& JBGfxDeviceGL::AppendShaderPrelude(JGLEnum shaderType, std::string& source) {
    if (!mInfo.isES) {
        source += "#define LOWP\n #define MEDP\n #define HIGHP\n";
        return source;
    }
    source += "#define LOWP lowp\n #define MEDP mediump\n #define HIGHP highp\n";
    if (shaderType == JGL_SHADER_TYPE_FRAGMENT) source += "precision mediump int;\n precision mediump float;\n";
    return source;
}

void JBGfxDeviceGL::Init() {
    if (gEntryPointsPending) {
        (void)glewInit();
        gEntryPointsPending = false;
    }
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
    glBufferData(target, static_cast<GLsizeiptr>(size), JBGfxDataPointer(data, offset), Native(usage));
    glBindBuffer(target, 0);
}

void JBGfxImmediateGL::BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                                     uint64_t dataOffset) {
    GLenum target = BufferTarget(buffer);
    glBindBuffer(target, buffer.nativeName);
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
    glVertexAttribPointer(index, size, Native(type), normalized ? GL_TRUE : GL_FALSE, stride,
                          JBGfxDataPointer(data, offset));
}
