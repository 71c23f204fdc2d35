// Script face of the frame buffer (its grab methods come with the render
// target issue).
#include "rudo-gfx/RUDOFrameBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOFrameBuffer) {}
