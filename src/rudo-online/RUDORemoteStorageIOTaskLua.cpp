// The script face of "RUDORemoteStorageIOTask": the common class glue only.
#include "rudo-online/RUDORemoteStorageIOTask.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDORemoteStorageIOTask) {}
