// The script face of the task queue: a factory class with no rows of its
// own; scripts create queues and hand them to the functions that start tasks.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-task/RUDOTaskQueue.h"

/// local queue = RUDOTaskQueue.new()   -- a worker thread, made by its first task
/// local buffer = RUDODataBuffer.new()
/// buffer:setString("level data")
/// buffer:saveAsync("saves/level.bin", queue, function(buf, ok) end)   -- called on the main thread, a later step
RUDO_LUA_FACE(RUDOTaskQueue) {}
