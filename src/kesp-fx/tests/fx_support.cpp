// The test deck's script face: no rows of its own.
#include "FxTestSupport.h"

#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(FxSquareDeck) {}
