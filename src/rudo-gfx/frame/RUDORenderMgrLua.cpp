// The render manager's script face: the render table, the frame count, the
// asynchronous, render-disabled and rate settings, and the material
// manager's batch switch mask. Its listeners come from the global event
// source's face.
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDORenderMgr) {
    face.Constants({{"EVENT_PRE_SYNC_RENDER_STATE", RUDORenderMgr::EVENT_PRE_SYNC_RENDER_STATE},
                    {"EVENT_POST_SYNC_RENDER_STATE", RUDORenderMgr::EVENT_POST_SYNC_RENDER_STATE}});
    face.Methods({
        {"getRender", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) {
             if (!self.mRenderTable.PushRef(call)) {
                 lua_pop(call, 1);
                 lua_pushnil(call);
             }
             call.Returned(1);
         }},
        {"setRender", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) {
             int idx = call.Position();
             if (lua_isnoneornil(call, idx))
                 self.mRenderTable.Clear();
             else
                 self.mRenderTable.SetRef(call, idx);
         }},
        {"getRenderCount", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { call.Return(self.GetRenderCount()); }},
        {"isAsync", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { call.Return(self.IsAsync()); }},
        {"setAsync", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { self.SetAsync(call.Next(false)); }},
        {"isRenderDisabled", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) { call.Return(self.mSkipRendering == 1); }},
        {"setRenderDisabled", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) { self.mSkipRendering = call.Next(true) ? 1 : 0; }},
        {"setRenderRate", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { self.mFrameRate = call.Next(60.0f); }},
        {"setMaterialBatchSwitchMask", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) {
             uint32_t mask;
             if (!call.NextCount(mask, 0xFFFFFFFFu, "mask", 0xFFFFFFFFu)) return;
             if (RUDOMaterialMgr* materials = RUDOMaterialMgr::Get()) materials->SetSwitchMask(mask);
         }},
    });
}
