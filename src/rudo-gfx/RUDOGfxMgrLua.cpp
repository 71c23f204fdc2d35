// Script face of the graphics manager: its events and pipelines (the
// listener functions come with its event-source base), the device limits,
// the default frame buffer and the scripts' hold on the resource
// bookkeeping. Purging and renewing run at once in the single-thread loop;
// in the two-thread loop they wait for the next bookkeeping update on the
// render thread.
#include <sys/stat.h>
#include <unistd.h>

#include "jb-vfs/JBFileSys.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGfxMgr) {
    face.Constants({
        {"EVENT_CONTEXT_DETECT", RUDOGfxMgr::EVENT_CONTEXT_DETECT},
        {"EVENT_RESIZE", RUDOGfxMgr::EVENT_RESIZE},
        {"DRAWING_PIPELINE", RUDOGfxMgr::DRAWING_PIPELINE},
        {"LOADING_PIPELINE", RUDOGfxMgr::LOADING_PIPELINE},
    });
    face.Methods({
        {"enablePipelineLogging", "",
         [](RUDOGfxMgr& self, RUDOLuaCall& call) {
             self.GetPipelineClerk().SetPipelineLogging(call.Next(false));
             // A "renderlogs" that is a link goes as a link: what it points
             // to is not emptied.
             const std::string logs = JBFileSys::GetAbsoluteFilePath("renderlogs");
             struct stat st;
             if (lstat(logs.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(logs.c_str());
             JBFileSys::DeleteDirectory("renderlogs", true, true);
             JBFileSys::AffirmPath("renderlogs");
         }},
        {"getFrameBuffer", "",
         [](RUDOGfxMgr& self, RUDOLuaCall& call) {
             if (RUDOFrameBuffer* fb = self.GetDefaultFrameBuffer()) call.Return(static_cast<RUDOLuaObject*>(fb));
         }},
        {"getMaxTextureSize", "", [](RUDOGfxMgr& self, RUDOLuaCall& call) { call.Return(self.GetMaxTextureSize()); }},
        {"getMaxTextureUnits", "", [](RUDOGfxMgr& self, RUDOLuaCall& call) { call.Return(self.GetMaxTextureUnits()); }},
        {"getViewSize", "",
         [](RUDOGfxMgr& self, RUDOLuaCall& call) {
             RUDOGfxState& state = self.GetGfxState();
             call.Return(state.GetBufferWidth(), state.GetBufferHeight());
         }},
        {"purgeResources", "",
         [](RUDOGfxMgr& self, RUDOLuaCall& call) {
             self.GetResourceClerk().RequestPurge(static_cast<uint32_t>(call.Next(0)));
         }},
        {"renewResources", "", [](RUDOGfxMgr& self, RUDOLuaCall&) { self.GetResourceClerk().RequestRenew(); }},
    });
}
