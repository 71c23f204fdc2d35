// What the two OpenGL devices share: the version text parser, the error
// query, the measured limits and the frame-buffer extension fall-back.
#pragma once

#include <cstdint>

#include "jb-gfx/JGLEnum.h"

struct JBGfxGLInfo {
    bool isES = false;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t textureUnits = 0;
    uint32_t maxTextureSize = 0;
};

// Reads the version text as the driver gives it: "4.6.0 ..." or
// "OpenGL ES 3.2 ...". Major and minor are the first and third characters
// of what is left; a text shorter than three characters (or none) gives 0.0.
void JBGfxParseGLVersion(const char* text, JBGfxGLInfo& info);

// The next native error, as a member of the error block.
JGLEnum JBGfxGLGetError();

// Below version 3, where the driver has GL_EXT_framebuffer_object, the
// extension's entry points stand in for the missing core ones. True when
// the fall-back was taken.
bool JBGfxGLUseFramebufferExtension(const JBGfxGLInfo& info);

// Texture units (0 on a version 1 driver) and the largest texture size;
// `logErrors` is called after each query with its label.
void JBGfxGLMeasureLimits(JBGfxGLInfo& info, void (*logErrors)(const char* label));
