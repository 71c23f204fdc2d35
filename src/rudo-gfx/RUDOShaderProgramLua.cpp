// Script faces of the shader program and the shader (their rows come with
// the shader issue; the resource rows are inherited).
#include "rudo-gfx/RUDOShaderProgram.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOShaderProgram) {}

RUDO_LUA_FACE(RUDOShader) {}
