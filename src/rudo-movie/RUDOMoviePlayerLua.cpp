// Script face of the movie player: no constants or methods of its own.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-movie/RUDOMoviePlayer.h"

RUDO_LUA_FACE(RUDOMoviePlayer) {}
