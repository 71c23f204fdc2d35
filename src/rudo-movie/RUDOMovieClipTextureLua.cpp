// Script face of the clip texture: the texture base's constants and methods
// and none of its own.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-movie/RUDOMovieClipTexture.h"

RUDO_LUA_FACE(RUDOMovieClipTexture) {}
