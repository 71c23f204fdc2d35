// Script face of every texture (its constants and methods come with the
// texture issue; the resource rows are inherited).
#include "rudo-gfx/RUDOTextureBase.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOTextureBase) {}
