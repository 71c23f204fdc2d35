// Script faces of the stand-ins: the graphics manager's events, and the
// input classes scripts cannot create.
#include "rudo-host/standin/RUDOGfxMgr.h"
#include "rudo-host/standin/RUDOInputMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGfxMgr) {
    face.Constants({
        {"EVENT_CONTEXT_DETECT", RUDOGfxMgr::EVENT_CONTEXT_DETECT},
        {"EVENT_RESIZE", RUDOGfxMgr::EVENT_RESIZE},
    });
}

RUDO_LUA_FACE(RUDOSensor) {}
RUDO_LUA_FACE(RUDOInputDevice) {}
RUDO_LUA_FACE(RUDOInputMgr) {}
