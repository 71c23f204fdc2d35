/*
 * Answers device queries from the program table and flavour given at construction, from mInfo,
 * whose limits read 0 until start-up fills them, and from the live GL context.
 */
#include "jb-gfx/JBGfxDeviceGLBase.h"

#include <GL/glew.h>

void JBGfxDeviceGLBase::GetBuiltinShaderSource(uint32_t kind, std::string& vertex, std::string& fragment) {
    if (kind >= kBuiltinCount) {
        vertex.clear();
        fragment.clear();
        return;
    }
    vertex = mBuiltins[kind].vertex;
    fragment = mBuiltins[kind].fragment;
}

JGLEnum JBGfxDeviceGLBase::FromNativeEnum(uint32_t native) { return JBGfxGLBlendFactorFromNative(native); }

uint32_t JBGfxDeviceGLBase::ToNativeEnum(JGLEnum value) { return JBGfxGLToNative(value, mFlavour); }

uint32_t JBGfxDeviceGLBase::GetCap(JGLEnum key) {
    if (key == JGL_CAPS_MAX_TEXTURE_SIZE) return mInfo.maxTextureSize;
    if (key == JGL_CAPS_MAX_TEXTURE_UNITS) return mInfo.textureUnits;
    return 0;
}

JGLEnum JBGfxDeviceGLBase::GetError() { return JBGfxGLGetError(); }

const char* JBGfxDeviceGLBase::GetString(JGLEnum name) {
    // A name with no native value becomes 0, for which glGetString gives null, so the caller gets
    // an empty text.
    const GLubyte* text = glGetString(ToNativeEnum(name));
    return text ? reinterpret_cast<const char*>(text) : "";
}
