/*
 * Builds the OpenGL 3.3 core flavour on the shared GL base: shader sources with in, out and
 * uniform blocks, the version prelude, a wrapper that can flip vertex output, and start-up with
 * error logging. Init needs a current context; it loads the entry points once per process, then
 * reads version and limits into mInfo. While the limits are measured, a file-level pointer leads
 * the plain logging callback back to the device.
 */
#include "jb-gfx/JBGfxDeviceGL3.h"

#include <GL/glew.h>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"

namespace {

// Entry points are loaded once per process for this device class.
bool gGL3EntryPointsPending = true;

const char* const kGL3Vertex0 =
    "in vec4 position; in vec2 uv; in vec4 color; out vec4 colorVarying; out vec2 uvVarying; void main () { "
    "gl_Position = position; uvVarying = uv; colorVarying = color; }";
// The block has no instance name, so its members are used bare. Their values come from a uniform
// buffer, not from single uniform calls.
const char* const kGL3Vertex1 =
    "in vec4 position; in vec2 uv; in vec4 color; uniform Snap { float xSnap; float ySnap; }; out vec4 "
    "colorVarying; out vec2 uvVarying; void main () { gl_Position.x = floor (( position.x * xSnap ) + 0.5 ) / "
    "xSnap; gl_Position.y = floor (( position.y * ySnap ) + 0.5 ) / ySnap; gl_Position.z = position.z; "
    "gl_Position.w = position.w; uvVarying = uv; colorVarying = color; }";
const char* const kGL3Vertex2 =
    "in vec4 position; in vec2 uv; in vec4 color; out vec2 uvVarying; void main () { gl_Position = position; "
    "uvVarying = uv; }";
const char* const kGL3Vertex5 =
    "in vec4 position; in vec4 color; out vec4 colorVarying; void main () { gl_Position = position; colorVarying = "
    "color; }";
const char* const kGL3Vertex6 =
    "in vec4 position; in vec4 color; uniform Main { mat4 transform; vec4 ucolor; }; out vec4 colorVarying; void "
    "main () { gl_Position = transform * position; colorVarying = color * ucolor; }";
const char* const kGL3Vertex7 =
    "in vec4 position; in vec2 uv; in vec4 color; uniform Main { mat4 transform; vec4 ucolor; }; out vec4 "
    "colorVarying; out vec2 uvVarying; void main () { gl_Position = transform * position; uvVarying = uv; "
    "colorVarying = color * ucolor; }";
// The core profile has no gl_FragColor, so each fragment shader declares an output of its own.
const char* const kGL3Fragment0 =
    "in vec4 colorVarying; in vec2 uvVarying; uniform sampler2D sampler; out vec4 FragColor; void main () { "
    "FragColor = texture ( sampler, uvVarying ) * colorVarying; }";
const char* const kGL3Fragment2 =
    "in vec2 uvVarying; uniform sampler2D sampler; out vec4 FragColor; void main () { FragColor = texture ( "
    "sampler, uvVarying ); }";
const char* const kGL3Fragment3 =
    "in vec4 colorVarying; in vec2 uvVarying; uniform sampler2D sampler; out vec4 FragColor; void main () { "
    "FragColor = colorVarying * texture ( sampler, uvVarying )[ 3 ]; }";
const char* const kGL3Fragment5 =
    "in vec4 colorVarying; out vec4 FragColor; void main () { FragColor = colorVarying; }";
const char* const kGL3Fragment6 = "in vec4 colorVarying; out vec4 FragColor; void main() { FragColor = colorVarying; }";
const char* const kGL3Fragment7 =
    "in vec4 colorVarying; in vec2 uvVarying; uniform sampler2D sampler; out vec4 FragColor; void main() { "
    "FragColor = texture ( sampler, uvVarying ) * colorVarying; }";

// Looked up by position, so the order must stay. The in and out names of a pair must match for it
// to link.
const JBGfxGLBuiltin kGL3Builtins[JBGfxDeviceGLBase::kBuiltinCount] = {
    {kGL3Vertex0, kGL3Fragment0}, {kGL3Vertex1, kGL3Fragment0}, {kGL3Vertex2, kGL3Fragment2},
    {kGL3Vertex0, kGL3Fragment3}, {kGL3Vertex1, kGL3Fragment3}, {kGL3Vertex5, kGL3Fragment5},
    {kGL3Vertex6, kGL3Fragment6}, {kGL3Vertex7, kGL3Fragment7},
};

// Set only while Init measures the limits and null otherwise, which makes LogCurrent do nothing
// outside that time.
JBGfxDeviceGL3* gLogging = nullptr;

void LogCurrent(const char* label) {
    if (gLogging) gLogging->LogErrors(label);
}

}  // namespace

JBGfxDeviceGL3::JBGfxDeviceGL3() : JBGfxDeviceClass(JBGFX_GL_FLAVOUR_GL3, kGL3Builtins) { JB_RTTI_INIT(RTTIBase); }

std::string& JBGfxDeviceGL3::AppendShaderPrelude(JGLEnum, std::string& source) {
    // GLSL allows only white space and comments before #version, so the string passed in must hold
    // no code yet.
    source += "#version 330 core\n#define MEDP\n#define LOWP\n#define HIGHP\n#define TEX_UP 1.0\n";
    return source;
}

// Lets a vertex shader be drawn upside down without changing its text. The first define renames
// the shader's main to jbUserMain; the text after it adds a real main that calls it and then
// negates y if the flip uniform is above 0.5. At 1.0 a y of 0.25 becomes -0.25. A uniform starts
// at 0 after linking, so nothing flips until it is set. Flipping also reverses the winding of
// triangles, which matters for culling.
void JBGfxDeviceGL3::GetShaderWrapper(JGLEnum shaderType, std::string& before, std::string& after) {
    before.clear();
    after.clear();
    // Other stages get two empty strings; clearing first drops anything the caller's strings still
    // held.
    if (shaderType != JGL_SHADER_TYPE_VERTEX) return;
    const std::string flip = JBGfxImmediateGLBase::kTargetFlipUniform;
    before = "#define main jbUserMain\n";
    after = "\n#undef main\nuniform float " + flip + ";\nvoid main() { jbUserMain(); if (" + flip +
            " > 0.5) gl_Position.y = -gl_Position.y; }\n";
}

void JBGfxDeviceGL3::LogErrors(const char* label) {
    // GL can hold several error flags and each query returns and clears one, so this repeats until
    // none is left.
    for (JGLEnum error = GetError(); error != JGL_ERROR_NONE; error = GetError()) {
        RUDOLogMgr::LogF(nullptr, LOG_ERROR, "GL ERROR: %s - %s\n", GetEnumName(error), label ? label : "<unknown>");
    }
}

void JBGfxDeviceGL3::Init() {
    // Handles hand the shared empty record around everywhere; this reference
    // is never given back, so its count can never reach 0.
    JBGfxResource::EMPTY.Retain();
    if (gGL3EntryPointsPending) {
        // Must be set before glewInit: older GLEW looks extensions up in a way core profiles
        // reject and would leave entry points null.
        glewExperimental = GL_TRUE;
        (void)glewInit();
        jb_printf("glew init\n");
        gGL3EntryPointsPending = false;
    }
    JBGfxParseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), mInfo);
    JBGfxGLUseFramebufferExtension(mInfo);
    // glewInit itself can leave an error behind on a core context. Draining it here keeps it from
    // being logged under a label of the limit queries.
    LogErrors("preinit");
    gLogging = this;
    JBGfxGLMeasureLimits(mInfo, LogCurrent);
    // Cleared so that no pointer to this device outlives the measuring.
    gLogging = nullptr;
    jb_printf("init gl3 done:%d, %d\n", static_cast<int>(mInfo.major), static_cast<int>(mInfo.minor));
}
