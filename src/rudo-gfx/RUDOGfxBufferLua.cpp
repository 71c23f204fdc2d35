// Script face of every GPU buffer: targets and usage hints, reservation of
// the bytes and of the ring, and the upload requests.
#include "rudo-gfx/RUDOGfxBuffer.h"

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
        {"copyFromStream", "UU",
         [](RUDOGfxBuffer& self, RUDOLuaCall& call) {
             JBStream* source = dynamic_cast<JBStream*>(call.NextObject<RUDOLuaObject>());
             // An object that is no JBStream, or no object, leaves the cast null, and the call
             // ends with nothing copied.
             if (!source) return;
             // Without a count from the script, everything from the cursor to the end is copied:
             // length 100 with the cursor at 40 gives 60. The count passes through a double, which
             // is exact up to 2^53 bytes.
             const uint64_t rest = source->GetLength() - source->GetCursor();
             self.CopyFromStream(*source, static_cast<uint64_t>(call.Next(static_cast<double>(rest))));
         }},
        {"release", "U", [](RUDOGfxBuffer& self, RUDOLuaCall&) { self.ReleaseBuffer(); }},
        {"reserve", "U",
         [](RUDOGfxBuffer& self, RUDOLuaCall& call) { self.Reserve(static_cast<uint64_t>(call.Next(0.0))); }},
        {"reserveVBOs", "U",
         [](RUDOGfxBuffer& self, RUDOLuaCall& call) {
             const uint32_t count = call.Next(0u);
             JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
             // A missing argument counts as zero. Zero is refused only when a current device
             // exists and cannot draw from client arrays; with no current device it goes through
             // to ReserveVBOs. The return leaves the earlier reservation as it was.
             if (count == 0 && device && !device->SupportsClientArrays()) {
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "zero VBO is not allowed");
                 return;
             }
             self.ReserveVBOs(count);
         }},
        {"scheduleFlush", "U", [](RUDOGfxBuffer& self, RUDOLuaCall&) { self.ScheduleForGPUUpdate(); }},
        {"setUsageHint", "U", [](RUDOGfxBuffer& self, RUDOLuaCall& call) { self.SetUsageHint(call.Next(0u)); }},
    });
}
