// Script face of every GPU resource: its states, event and pipelines, and
// the methods that age, release, affirm and abandon it.
#include "rudo-gfx/resources/RUDOGfxResource.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGfxResource) {
    face.Constants({
        {"STATE_UNINITIALIZED", STATE_UNINITIALIZED},
        {"STATE_READY_FOR_CPU_CREATE", STATE_READY_FOR_CPU_CREATE},
        {"STATE_READY_FOR_GPU_CREATE", STATE_READY_FOR_GPU_CREATE},
        {"STATE_READY_TO_BIND", STATE_READY_TO_BIND},
        {"STATE_ERROR", STATE_ERROR},
        {"GFX_EVENT_CREATED", RUDOGfxResource::GFX_EVENT_CREATED},
        {"DRAWING_PIPELINE", RUDOGfxResource::DRAWING_PIPELINE},
        {"LOADING_PIPELINE", RUDOGfxResource::LOADING_PIPELINE},
    });
    auto release = [](RUDOGfxResource& self, RUDOLuaCall& call) {
        uint32_t age = static_cast<uint32_t>(call.Next(0));
        call.Return(self.SoftReleaseFromScript(age));
    };
    face.Methods({
        {"getAge", "U", [](RUDOGfxResource& self, RUDOLuaCall& call) { call.Return(self.GetAge()); }},
        {"getResourceState", "U", [](RUDOGfxResource& self, RUDOLuaCall& call) { call.Return(self.GetState()); }},
        {"purge", "U", release},
        {"softRelease", "U", release},
        {"affirm", "U", [](RUDOGfxResource& self, RUDOLuaCall&) { self.AffirmFromScript(); }},
        {"abandon", "U", [](RUDOGfxResource& self, RUDOLuaCall&) { self.AbandonFromScript(); }},
        {"scheduleForGPUCreate", "U",
         [](RUDOGfxResource& self, RUDOLuaCall& call) {
             self.ScheduleForGPUCreate(static_cast<uint32_t>(call.Next(0u)));
         }},
        {"setReloader", "U", [](RUDOGfxResource& self, RUDOLuaCall& call) { self.SetReloader(call, call.Position()); }},
    });
}
