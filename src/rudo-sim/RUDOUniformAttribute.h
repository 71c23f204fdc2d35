// The node attribute operation on uniform values: what links and ease
// drivers do to a shader's or a uniform buffer's uniforms. The id's low 16
// bits address block (bits 12-15), uniform (6-11) and array item (0-5).
// ADD adds a non-zero float or integer to component 0 (read as its
// declaration stores it, float or integer); SET writes the
// operand by its kind (colour, float, integer, 3D affine, 3x3 or 4x4
// matrix, 3D vector); CHECK answers writable only. Uniforms are never read
// back: GET is not handled, nor is an id that addresses no uniform.
#pragma once

#include <cstdint>

#include "rudo-gfx/shaders/RUDOShaderUniform.h"
#include "rudo-gfx/shaders/RUDOShaderUniformSchema.h"
#include "rudo-sim/RUDOAttribute.h"

bool RUDOUniformAttrOp(RUDOShaderUniformSchema& schema, uint32_t attrID, RUDOAttribute& attr, uint32_t op);
