// Script face of every GPU resource: its states, event and pipelines, and
// the methods that age, release, affirm and abandon it.
#include "rudo-gfx/resources/RUDOGfxResource.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGfxResource) {
    face.Constants({
        /// Resource state: nothing loaded yet.
        {"STATE_UNINITIALIZED", STATE_UNINITIALIZED},
        /// Resource state: set up, its data not yet read.
        {"STATE_READY_FOR_CPU_CREATE", STATE_READY_FOR_CPU_CREATE},
        /// Resource state: data read, not yet on the graphics device.
        {"STATE_READY_FOR_GPU_CREATE", STATE_READY_FOR_GPU_CREATE},
        /// Resource state: ready to draw with.
        {"STATE_READY_TO_BIND", STATE_READY_TO_BIND},
        /// Resource state: loading failed.
        {"STATE_ERROR", STATE_ERROR},
        /// Event: the resource was created on the graphics device (listener gets the resource).
        {"GFX_EVENT_CREATED", RUDOGfxResource::GFX_EVENT_CREATED},
        /// Pipeline id: create on the drawing side.
        {"DRAWING_PIPELINE", RUDOGfxResource::DRAWING_PIPELINE},
        /// Pipeline id: create on the loading side.
        {"LOADING_PIPELINE", RUDOGfxResource::LOADING_PIPELINE},
    });
    auto release = [](RUDOGfxResource& self, RUDOLuaCall& call) {
        uint32_t age = static_cast<uint32_t>(call.Next(0));
        call.Return(self.SoftReleaseFromScript(age));
    };
    face.Methods({
        /// () -> frames: number
        /// How many frames since the resource was last drawn with.
        {"getAge", "U", [](RUDOGfxResource& self, RUDOLuaCall& call) { call.Return(self.GetAge()); }},
        /// () -> state: number
        /// Where the resource is in its life (a STATE_* value).
        {"getResourceState", "U", [](RUDOGfxResource& self, RUDOLuaCall& call) { call.Return(self.GetState()); }},
        /// (age: number [frames] = 0) -> released: boolean
        /// Frees the resource's device memory when it is at least this many frames unused; it reloads when drawn again.
        {"purge", "U*", release},
        /// (age: number [frames] = 0) -> released: boolean
        /// The same as purge.
        {"softRelease", "U*", release},
        /// () -> nothing
        /// Creates the resource now instead of at its first use.
        {"affirm", "U", [](RUDOGfxResource& self, RUDOLuaCall&) { self.AffirmFromScript(); }},
        /// () -> nothing
        /// Forgets the device copy without freeing it (after the device was lost).
        {"abandon", "U", [](RUDOGfxResource& self, RUDOLuaCall&) { self.AbandonFromScript(); }},
        /// (pipeline: number = 0) -> nothing
        /// Queues the resource's creation on the device, on DRAWING_PIPELINE or LOADING_PIPELINE.
        {"scheduleForGPUCreate", "U*",
         [](RUDOGfxResource& self, RUDOLuaCall& call) {
             self.ScheduleForGPUCreate(static_cast<uint32_t>(call.Next(0u)));
         }},
        /// (reloader: function = nil) -> nothing
        /// A function that loads the resource again when it was released.
        {"setReloader", "U*",
         [](RUDOGfxResource& self, RUDOLuaCall& call) { self.SetReloader(call, call.Position()); }},
    });
}
