/*
 * Turns driver answers into JBGfxGLInfo fields and engine error codes. The version has to be
 * parsed first, because the frame-buffer fall-back and the limit queries both branch on
 * info.major. The GL calls need a current context, and the fall-back also needs GLEW initialised,
 * since it patches GLEW's global entry points.
 */
#include "jb-gfx/JBGfxGLCommon.h"

#include <GL/glew.h>

#include <cctype>
#include <cstring>
#include <string>

void JBGfxParseGLVersion(const char* text, JBGfxGLInfo& info) {
    std::string version = text ? text : "";
    // Lower case makes the ES search ignore case; the unsigned char cast keeps bytes above 127
    // valid for tolower.
    for (char& c : version) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char kES[] = "opengl es";
    info.isES = version.find(kES) != std::string::npos;
    if (info.isES) {
        version.erase(0, sizeof(kES) - 1);
        // Dropping up to the next space also removes a profile suffix: "opengl es-cm 1.1" leaves
        // "-cm 1.1", then "1.1".
        size_t space = version.find(' ');
        version.erase(0, space == std::string::npos ? version.size() : space + 1);
    }
    if (version.size() < 3) {
        info.major = 0;
        info.minor = 0;
        return;
    }
    // One digit each: "4.6.0" gives 4 from position 0 and 6 from position 2.
    info.major = static_cast<uint32_t>(version[0] - '0');
    info.minor = static_cast<uint32_t>(version[2] - '0');
}

JGLEnum JBGfxGLGetError() {
    // Each glGetError call takes one recorded error, so draining them means calling until
    // JGL_ERROR_NONE.
    switch (glGetError()) {
        case GL_NO_ERROR: return JGL_ERROR_NONE;
        case GL_INVALID_ENUM: return JGL_ERROR_INVALID_ENUM;
        case GL_INVALID_VALUE: return JGL_ERROR_INVALID_VALUE;
        case GL_INVALID_OPERATION: return JGL_ERROR_INVALID_OPERATION;
        case GL_OUT_OF_MEMORY: return JGL_ERROR_OUT_OF_MEMORY;
        default: return JGL_ERROR_UNKNOWN;
    }
}

bool JBGfxGLUseFramebufferExtension(const JBGfxGLInfo& info) {
    if (info.major >= 3 || !glewIsSupported("GL_EXT_framebuffer_object")) return false;
// Fills only null pointers, so core entry points the driver does have stay in use.
#define JBGFX_FALLBACK(core, ext) \
    if (!core) core = ext
    JBGFX_FALLBACK(__glewBindFramebuffer, __glewBindFramebufferEXT);
    JBGFX_FALLBACK(__glewCheckFramebufferStatus, __glewCheckFramebufferStatusEXT);
    JBGFX_FALLBACK(__glewDeleteFramebuffers, __glewDeleteFramebuffersEXT);
    JBGFX_FALLBACK(__glewGenFramebuffers, __glewGenFramebuffersEXT);
    JBGFX_FALLBACK(__glewIsFramebuffer, __glewIsFramebufferEXT);
    JBGFX_FALLBACK(__glewGetFramebufferAttachmentParameteriv, __glewGetFramebufferAttachmentParameterivEXT);
    JBGFX_FALLBACK(__glewBindRenderbuffer, __glewBindRenderbufferEXT);
    JBGFX_FALLBACK(__glewDeleteRenderbuffers, __glewDeleteRenderbuffersEXT);
    JBGFX_FALLBACK(__glewGenRenderbuffers, __glewGenRenderbuffersEXT);
    JBGFX_FALLBACK(__glewIsRenderbuffer, __glewIsRenderbufferEXT);
    JBGFX_FALLBACK(__glewGetRenderbufferParameteriv, __glewGetRenderbufferParameterivEXT);
    JBGFX_FALLBACK(__glewFramebufferTexture1D, __glewFramebufferTexture1DEXT);
    JBGFX_FALLBACK(__glewFramebufferTexture2D, __glewFramebufferTexture2DEXT);
    JBGFX_FALLBACK(__glewFramebufferTexture3D, __glewFramebufferTexture3DEXT);
    JBGFX_FALLBACK(__glewFramebufferRenderbuffer, __glewFramebufferRenderbufferEXT);
    JBGFX_FALLBACK(__glewRenderbufferStorage, __glewRenderbufferStorageEXT);
    JBGFX_FALLBACK(__glewGenerateMipmap, __glewGenerateMipmapEXT);
#undef JBGFX_FALLBACK
    return true;
}

void JBGfxGLMeasureLimits(JBGfxGLInfo& info, void (*logErrors)(const char* label)) {
    GLint value = 0;
    if (info.major == 1) {
        // Version 1 has no fragment shader stage, so the image unit query does not exist there.
        info.textureUnits = 0;
    } else {
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &value);
        info.textureUnits = static_cast<uint32_t>(value);
        if (logErrors) logErrors("get GL_MAX_TEXTURE_IMAGE_UNITS");
    }
    // A failed query leaves the variable untouched; the reset stops the unit count from passing as
    // a texture size.
    value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    info.maxTextureSize = static_cast<uint32_t>(value);
    if (logErrors) logErrors("get GL_MAX_TEXTURE_SIZE");
}
