// Script face of the graphics manager: its two events (the listener
// functions come with its event-source base) and the scripts' hold on the
// resource bookkeeping. Purging and renewing run at once in the
// single-thread loop; in the two-thread loop they wait for the next
// bookkeeping update on the render thread.
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGfxMgr) {
    face.Constants({
        {"EVENT_CONTEXT_DETECT", RUDOGfxMgr::EVENT_CONTEXT_DETECT},
        {"EVENT_RESIZE", RUDOGfxMgr::EVENT_RESIZE},
    });
    face.Methods({
        {"purgeResources", "",
         [](RUDOGfxMgr& self, RUDOLuaCall& call) {
             self.GetResourceClerk().RequestPurge(static_cast<uint32_t>(call.Next(0)));
         }},
        {"renewResources", "", [](RUDOGfxMgr& self, RUDOLuaCall&) { self.GetResourceClerk().RequestRenew(); }},
    });
}
