// Script face of every GPU buffer: targets and usage hints, reservation of
// the bytes and of the ring, and the upload requests.
#include "rudo-gfx/vertices/RUDOGfxBuffer.h"

#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGfxBuffer) {
    face.Constants({
        /// Buffer target: vertices.
        {"VERTEX_BUFFER", RUDOGfxBuffer::VERTEX_BUFFER},
        /// Buffer target: indices.
        {"INDEX_BUFFER", RUDOGfxBuffer::INDEX_BUFFER},
        /// Buffer target: shader uniform values.
        {"UNIFORM_BUFFER", RUDOGfxBuffer::UNIFORM_BUFFER},
        /// Usage hint (setUsageHint): rewritten now and then, drawn many times.
        {"BUFFER_USAGE_DYNAMIC_DRAW", RUDOGfxBuffer::BUFFER_USAGE_DYNAMIC_DRAW},
        /// Usage hint: written once, drawn many times (what a buffer of one GPU copy picks when no hint is set).
        {"BUFFER_USAGE_STATIC_DRAW", RUDOGfxBuffer::BUFFER_USAGE_STATIC_DRAW},
        /// Usage hint: rewritten every frame (what a buffer of several GPU copies picks when no hint is set).
        {"BUFFER_USAGE_STREAM_DRAW", RUDOGfxBuffer::BUFFER_USAGE_STREAM_DRAW},
    });
    face.Methods({
        /// (source: RUDOStream, size: integer [bytes] = what is left of the source) -> nothing
        /// Reserves `size` bytes and fills them from the source's cursor on, then uploads at the next resource update; a value that is no stream does nothing, a size over the limit is refused with a report.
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
        /// () -> nothing
        /// Frees the buffer's bytes and its GPU copies; reserve it again before use.
        {"release", "U", [](RUDOGfxBuffer& self, RUDOLuaCall&) { self.ReleaseBuffer(); }},
        /// (size: integer [bytes] = 0) -> nothing
        /// Gives the buffer `size` bytes (contents undefined, cursor at 0) to write with the stream methods, making it ready for the GPU; a size over the limit is refused with a report.
        {"reserve", "U*",
         [](RUDOGfxBuffer& self, RUDOLuaCall& call) {
             uint32_t size;
             if (call.NextCount(size, RUDOGfxBuffer::kMaxBytes, "size")) self.Reserve(size);
         }},
        /// (count: integer = 0) -> nothing
        /// How many GPU copies the buffer cycles through, one per flush, so a buffer rewritten each frame need not wait for the GPU; 0 draws from main memory where the device allows it (otherwise refused with a report).
        {"reserveVBOs", "U*",
         [](RUDOGfxBuffer& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, RUDOGfxBuffer::kMaxVBOs, "count")) return;
             if (RUDOGfxBuffer::CanReserveVBOs(count)) self.ReserveVBOs(count);
             else RUDOLogReporter::LogF(&call, LOG_ERROR, "zero VBO is not allowed");
         }},
        /// () -> nothing
        /// Uploads the bytes written since the last flush (from offset 0 to the cursor) at the next resource update, then moves the cursor back to 0.
        {"scheduleFlush", "U", [](RUDOGfxBuffer& self, RUDOLuaCall&) { self.ScheduleForGPUUpdate(); }},
        /// (hint: number = 0) -> nothing
        /// Tells the device how often the buffer changes (BUFFER_USAGE_*); 0 lets the buffer choose when it is made. Set before the buffer reaches the GPU.
        {"setUsageHint", "U*", [](RUDOGfxBuffer& self, RUDOLuaCall& call) { self.SetUsageHint(call.Next(0u)); }},
    });
}
