// DQProp shows scripts KESPProp's face and nothing more.
#include "kesp-game/DQProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQProp) {}
