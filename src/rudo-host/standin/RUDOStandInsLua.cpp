// Script face of the graphics manager's stand-in: its events.
#include "rudo-host/standin/RUDOGfxMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGfxMgr) {
    face.Constants({
        {"EVENT_CONTEXT_DETECT", RUDOGfxMgr::EVENT_CONTEXT_DETECT},
        {"EVENT_RESIZE", RUDOGfxMgr::EVENT_RESIZE},
    });
}
