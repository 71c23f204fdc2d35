// Script face of the vertex array (its resource rows are inherited).
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOVertexArray) {
    face.Methods({
        {"reserveVAOs", "U*",
         [](RUDOVertexArray& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, RUDOVertexArray::kMaxVAOs, "count")) return;
             JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
             if (count == 0 && device && !device->SupportsClientArrays()) {
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "zero VAO is not allowed");
                 return;
             }
             self.ReserveVAOs(count);
         }},
        {"reserveVertexBuffers", "U*",
         [](RUDOVertexArray& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOVertexArray::kMaxVertexBuffers, "count")) self.ReserveVertexBuffers(count);
         }},
        {"setVertexBuffer", "U**",
         [](RUDOVertexArray& self, RUDOLuaCall& call) {
             uint32_t slot = 1;
             if (call.NextType() == LUA_TNUMBER) slot = call.Next(1u);
             RUDOVertexBuffer* buffer = call.NextObject<RUDOVertexBuffer>(false);
             RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
             if (buffer && buffer->GetState() == STATE_UNINITIALIZED) {
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "using uninitialized gfx resource");
                 return;
             }
             self.SetVertexBuffer(slot - 1, buffer, format);
         }},
    });
}
