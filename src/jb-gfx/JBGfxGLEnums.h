// Translation between the engine enumeration and OpenGL's numbers.
#pragma once

#include <cstdint>

#include "jb-gfx/JGLEnum.h"

enum JBGfxGLFlavour { JBGFX_GL_FLAVOUR_CLASSIC, JBGFX_GL_FLAVOUR_GL3 };

// The native value of a member in that backend; 0 for a member it lacks, a
// reserved value, or a number that is not a JGLEnum.
uint32_t JBGfxGLToNative(JGLEnum value, JBGfxGLFlavour flavour);

// Native blend factors back to their members; anything else gives 0.
JGLEnum JBGfxGLBlendFactorFromNative(uint32_t native);
