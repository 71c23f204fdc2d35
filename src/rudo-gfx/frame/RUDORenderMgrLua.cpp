// The render manager's script face: the render table, the frame count, the
// asynchronous, render-disabled and rate settings, and the material
// manager's batch switch mask. Its listeners come from the global event
// source's face.
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local layer = RUDOPartitionViewLayer.new()   -- with a viewport, it draws its props
/// RUDORenderMgr.setRender({ layer })           -- what each frame draws, in order
RUDO_LUA_FACE(RUDORenderMgr) {
    face.Constants({
        /// In the two-thread loop: just before the simulation's state is handed to the render thread (the last moment to change what this frame shows).
        {"EVENT_PRE_SYNC_RENDER_STATE", RUDORenderMgr::EVENT_PRE_SYNC_RENDER_STATE},
        /// In the two-thread loop: just after the state was handed to the render thread.
        {"EVENT_POST_SYNC_RENDER_STATE", RUDORenderMgr::EVENT_POST_SYNC_RENDER_STATE},
    });
    face.Methods({
        /// () -> table or nil
        /// The render table: what each frame draws.
        {"getRender", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) {
             if (!self.mRenderTable.PushRef(call)) {
                 lua_pop(call, 1);
                 lua_pushnil(call);
             }
             call.Returned(1);
         }},
        /// (render: table or layer = nil) -> nothing
        /// What each frame draws, in order: a table of layers, props and render functions (nested tables too). Without it the window stays empty.
        {"setRender", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) {
             int idx = call.Position();
             if (!lua_isnoneornil(call, idx)) {
                 self.mRenderTable.SetRef(call, idx);
             } else if (const char* report = self.ClearRenderTable()) {
                 RUDOLogReporter::LogF(call.GetLuaState(), LOG_WARNING, "%s", report);
             }
         }},
        /// () -> frames: number
        /// How many frames have been drawn.
        {"getRenderCount", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { call.Return(self.GetRenderCount()); }},
        /// () -> async: boolean
        /// Whether rendering runs on a thread of its own.
        {"isAsync", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { call.Return(self.IsAsync()); }},
        /// (async: boolean = false) -> nothing
        /// Draws on a thread of its own beside the simulation. Scripts then change props only from the simulation: render functions see the state synced at the end of the step.
        {"setAsync", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) {
             // Any value but a boolean (or none, false) is refused as the
             // letters refuse it.
             const int at = call.Position();
             const RUDOLuaState::Callee callee{"RUDORenderMgr", "setAsync", false, at};
             if (!lua_isnoneornil(call, at) && !RUDOLuaState(call.GetLuaState()).CheckParams(at, "B", true, &callee))
                 return;
             const char* report = nullptr;
             if (!self.RequestAsync(call.Next(false), report) && report)
                 RUDOLogReporter::LogF(call.GetLuaState(), LOG_WARNING, "%s", report);
         }},
        /// () -> disabled: boolean
        /// Whether frames are skipped.
        {"isRenderDisabled", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { call.Return(self.mSkipRendering == 1); }},
        /// (disabled: boolean = true) -> nothing
        /// Stops drawing frames (the simulation goes on), or with false starts again.
        {"setRenderDisabled", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) { self.mSkipRendering = call.Next(true) ? 1 : 0; }},
        /// (framesPerSecond: number = 60) -> nothing
        /// How many frames a second the two-thread loop aims to draw.
        {"setRenderRate", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { self.mFrameRate = call.Next(60.0f); }},
        /// (mask: number = all) -> nothing
        /// Which material batch switches are in force (bit i for switch i).
        {"setMaterialBatchSwitchMask", "",
         [](RUDORenderMgr& self, RUDOLuaCall& call) {
             uint32_t mask;
             if (!call.NextCount(mask, 0xFFFFFFFFu, "mask", 0xFFFFFFFFu)) return;
             if (RUDOMaterialMgr* materials = RUDOMaterialMgr::Get()) materials->SetSwitchMask(mask);
         }},
    });
}
