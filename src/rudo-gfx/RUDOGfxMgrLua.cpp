// Script face of the graphics manager: its two events (the listener
// functions come with its event-source base).
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGfxMgr) {
    face.Constants({
        {"EVENT_CONTEXT_DETECT", RUDOGfxMgr::EVENT_CONTEXT_DETECT},
        {"EVENT_RESIZE", RUDOGfxMgr::EVENT_RESIZE},
    });
}
