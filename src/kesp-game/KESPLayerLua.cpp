// Neither class adds a row to what its base shows scripts.
#include "kesp-game/KESPLayer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(KESPLayer) {}
RUDO_LUA_FACE(RUDOSceneContext) {}
