// The shader node's script face has no rows of its own: scripts see the
// node's rows and the shader's, both inherited.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOShaderNode.h"

RUDO_LUA_FACE(RUDOShaderNode) {}
