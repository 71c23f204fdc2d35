// placeholder, filled below
#include "rudo-lua/RUDOLuaRuntime.h"
void RUDOLuaOpenVfsIO(lua_State*) {}
