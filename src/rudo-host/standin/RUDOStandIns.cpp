#include "rudo-host/standin/RUDOGfxMgr.h"
#include "rudo-lua/object/RUDOLuaBinding.h"

void RUDOGfxMgr::FillClassTable(RUDOLuaState& state) {
    RUDOSetConstant(state, "EVENT_CONTEXT_DETECT", EVENT_CONTEXT_DETECT);
    RUDOSetConstant(state, "EVENT_RESIZE", EVENT_RESIZE);
    RUDOGlobalEventSource::FillListenerFunctions<RUDOGfxMgr>(state);
}
