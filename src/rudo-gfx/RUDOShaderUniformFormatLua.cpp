// Script face of the uniform format (no rows of its own yet).
#include "rudo-gfx/RUDOShaderUniformFormat.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOShaderUniformFormat) {}
