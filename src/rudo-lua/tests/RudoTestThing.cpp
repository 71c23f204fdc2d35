// The (empty) script faces of the runtime tests' classes.
#include "RudoTestThing.h"

#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RudoTestThing) {}
RUDO_LUA_FACE(RudoOtherThing) {}
RUDO_LUA_FACE(RudoTestThingWithAVeryLongClassNameForReports) {}
