// Script face of the graphics grid prop: everything comes from the grid
// prop base and the graphics prop base.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOGraphicsGridProp.h"

RUDO_LUA_FACE(RUDOGraphicsGridProp) {}
