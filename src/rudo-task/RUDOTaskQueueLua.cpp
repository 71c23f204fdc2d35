// The script face of the task queue: a factory class with no rows of its
// own; scripts create queues and hand them to the functions that start tasks.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-task/RUDOTaskQueue.h"

RUDO_LUA_FACE(RUDOTaskQueue) {}
