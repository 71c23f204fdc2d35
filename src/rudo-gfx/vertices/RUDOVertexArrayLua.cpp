// Script face of the vertex array (its resource rows are inherited).
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local format = RUDOVertexFormatMgr.getFormat(RUDOVertexFormatMgr.XYZWC)
/// local vertices = RUDOVertexBuffer.new()
/// vertices:reserve(3 * format:getVertexSize())   -- bytes: three vertices
/// local array = RUDOVertexArray.new()
/// array:reserveVertexBuffers(1)
/// array:setVertexBuffer(1, vertices, format)     -- slot 1; RUDODraw.bindVertexArray(array) before a draw
RUDO_LUA_FACE(RUDOVertexArray) {
    face.Methods({
        /// (count: integer = 0) -> nothing
        /// How many GPU copies of the array to cycle through; 0 binds the buffers without an array object where the device allows it (otherwise refused with a report).
        {"reserveVAOs", "U*",
         [](RUDOVertexArray& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, RUDOVertexArray::kMaxVAOs, "count")) return;
             if (RUDOVertexArray::CanReserveVAOs(count)) self.ReserveVAOs(count);
             else RUDOLogReporter::LogF(&call, LOG_ERROR, "zero VAO is not allowed");
         }},
        /// (count: integer = 0) -> nothing
        /// How many vertex buffer slots the array has; a count over the limit is refused with a report.
        {"reserveVertexBuffers", "U*",
         [](RUDOVertexArray& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOVertexArray::kMaxVertexBuffers, "count")) self.ReserveVertexBuffers(count);
         }},
        /// (slot: integer [1-based] = 1, buffer: RUDOVertexBuffer, format: RUDOVertexFormat = nil) -> nothing
        /// Puts a vertex buffer with the format its vertices are read by into a slot (the slot number may be left out); a buffer not yet reserved is refused with a report.
        {"setVertexBuffer", "U**",
         [](RUDOVertexArray& self, RUDOLuaCall& call) {
             uint32_t slot = 1;
             if (call.NextType() == LUA_TNUMBER) slot = call.Next(1u);
             RUDOVertexBuffer* buffer = call.NextObject<RUDOVertexBuffer>(false);
             RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
             if (!self.SetReadyVertexBuffer(slot - 1, buffer, format))
                 RUDOLogReporter::LogF(&call, LOG_ERROR,
                                       "RUDOVertexArray:setVertexBuffer: %s: nothing is set; call buffer:reserve(bytes) "
                                       "first, then give it here",
                                       buffer ? "the buffer is not reserved yet" : "no RUDOVertexBuffer was given");
         }},
    });
}
