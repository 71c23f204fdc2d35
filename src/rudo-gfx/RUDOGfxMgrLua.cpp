// Script face of the graphics manager: its events and pipelines (the
// listener functions come with its event-source base), the device limits,
// the default frame buffer and the scripts' hold on the resource
// bookkeeping. Purging and renewing run at once in the single-thread loop;
// in the two-thread loop they wait for the next bookkeeping update on the
// render thread.
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// RUDOGfxMgr.setListener(RUDOGfxMgr.EVENT_RESIZE, function(width, height) end)   -- the window's new size, in pixels
/// local window = RUDOGfxMgr.getFrameBuffer()   -- the window's, for window:grabNextFrame(image)
RUDO_LUA_FACE(RUDOGfxMgr) {
    face.Constants({
        /// Event raised, with no arguments, once the graphics context is set up at start-up (limits known, resources renewed); its listener runs on the render thread in the two-thread loop.
        {"EVENT_CONTEXT_DETECT", RUDOGfxMgr::EVENT_CONTEXT_DETECT},
        /// Event raised with the new width and height in pixels after the window's frame buffer was resized.
        {"EVENT_RESIZE", RUDOGfxMgr::EVENT_RESIZE},
        /// Id of the command pipeline that carries the frame's drawing to the render thread.
        {"DRAWING_PIPELINE", RUDOGfxMgr::DRAWING_PIPELINE},
        /// Id of the command pipeline that carries resource loading to the render thread.
        {"LOADING_PIPELINE", RUDOGfxMgr::LOADING_PIPELINE},
    });
    face.Methods({
        /// (enable: boolean = false) -> nothing
        /// Switches the logging of graphics command pipelines and empties the folder "renderlogs" in the working folder (made anew).
        {"enablePipelineLogging", "",
         [](RUDOGfxMgr& self, RUDOLuaCall& call) { self.EnablePipelineLogging(call.Next(false)); }},
        /// () -> frameBuffer: RUDOFrameBuffer
        /// The window's frame buffer, for reading back frames (grabNextFrame) or giving a layer: the same object on every call, whether or not the script keeps it.
        {"getFrameBuffer", "",
         [](RUDOGfxMgr& self, RUDOLuaCall& call) {
             if (RUDOFrameBuffer* fb = self.GetScriptFrameBuffer()) call.Return(static_cast<RUDOLuaObject*>(fb));
         }},
        /// () -> pixels: integer
        /// The widest and highest texture the device takes; 0 before the graphics context is set up.
        {"getMaxTextureSize", "", [](RUDOGfxMgr& self, RUDOLuaCall& call) { call.Return(self.GetMaxTextureSize()); }},
        /// () -> count: integer
        /// How many texture units the device reports (the engine uses at most 32); 0 before the graphics context is set up.
        {"getMaxTextureUnits", "", [](RUDOGfxMgr& self, RUDOLuaCall& call) { call.Return(self.GetMaxTextureUnits()); }},
        /// () -> width, height: number [pixels]
        /// The size of the frame buffer being drawn into (the window's outside a frame buffer); 0, 0 before the first frame.
        {"getViewSize", "",
         [](RUDOGfxMgr& self, RUDOLuaCall& call) {
             RUDOGfxState& state = self.GetGfxState();
             call.Return(state.GetBufferWidth(), state.GetBufferHeight());
         }},
        /// (age: integer [frames] = 0) -> nothing
        /// Releases the GPU copies of resources not drawn within this many frames (they load again when next drawn). In the two-thread loop it happens at the next hand-over.
        {"purgeResources", "",
         [](RUDOGfxMgr& self, RUDOLuaCall& call) {
             self.GetResourceClerk().RequestPurge(static_cast<uint32_t>(call.Next(0)));
         }},
        /// () -> nothing
        /// Makes every GPU resource again from its source, as after a lost graphics context; in the two-thread loop it happens at the next hand-over.
        {"renewResources", "", [](RUDOGfxMgr& self, RUDOLuaCall&) { self.GetResourceClerk().RequestRenew(); }},
    });
}
