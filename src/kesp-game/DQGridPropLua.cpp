// DQGridProp shows scripts exactly the grid prop's face.
#include "kesp-game/DQGridProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQGridProp) {}
