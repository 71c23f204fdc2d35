// Script face of every GPU buffer: targets and usage hints, reservation of
// the bytes and of the ring, and the upload requests.
#include "rudo-gfx/vertices/RUDOGfxBuffer.h"

#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGfxBuffer) {
    face.Constants({
        {"VERTEX_BUFFER", RUDOGfxBuffer::VERTEX_BUFFER},
        {"INDEX_BUFFER", RUDOGfxBuffer::INDEX_BUFFER},
        {"UNIFORM_BUFFER", RUDOGfxBuffer::UNIFORM_BUFFER},
        {"BUFFER_USAGE_DYNAMIC_DRAW", RUDOGfxBuffer::BUFFER_USAGE_DYNAMIC_DRAW},
        {"BUFFER_USAGE_STATIC_DRAW", RUDOGfxBuffer::BUFFER_USAGE_STATIC_DRAW},
        {"BUFFER_USAGE_STREAM_DRAW", RUDOGfxBuffer::BUFFER_USAGE_STREAM_DRAW},
    });
    face.Methods({
        {"copyFromStream", "UU*",
         [](RUDOGfxBuffer& self, RUDOLuaCall& call) {
             JBStream* source = dynamic_cast<JBStream*>(call.NextObject<RUDOLuaObject>());
             if (!source) return;
             const uint64_t rest = source->GetLength() - source->GetCursor();
             const uint32_t most = RUDOGfxBuffer::kMaxBytes;
             uint32_t size;
             if (call.NextCount(size, most, "size", static_cast<uint32_t>(rest < most ? rest : most)))
                 self.CopyFromStream(*source, size);
         }},
        {"release", "U", [](RUDOGfxBuffer& self, RUDOLuaCall&) { self.ReleaseBuffer(); }},
        {"reserve", "U*",
         [](RUDOGfxBuffer& self, RUDOLuaCall& call) {
             uint32_t size;
             if (call.NextCount(size, RUDOGfxBuffer::kMaxBytes, "size")) self.Reserve(size);
         }},
        {"reserveVBOs", "U*",
         [](RUDOGfxBuffer& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, RUDOGfxBuffer::kMaxVBOs, "count")) return;
             JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
             if (count == 0 && device && !device->SupportsClientArrays()) {
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "zero VBO is not allowed");
                 return;
             }
             self.ReserveVBOs(count);
         }},
        {"scheduleFlush", "U", [](RUDOGfxBuffer& self, RUDOLuaCall&) { self.ScheduleForGPUUpdate(); }},
        {"setUsageHint", "U*", [](RUDOGfxBuffer& self, RUDOLuaCall& call) { self.SetUsageHint(call.Next(0u)); }},
    });
}
