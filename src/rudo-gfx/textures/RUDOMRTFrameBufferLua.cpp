// Script face of the multiple-render-target frame buffer: its slots and
// buffers (slots are 1-based here).
#include "rudo-gfx/textures/RUDOMRTFrameBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {
// "setDepthBuffer" and its siblings: a userdata that is a buffer, else nothing.
template <uint32_t Which>
void MRTSetSpecial(RUDOMRTFrameBuffer& self, RUDOLuaCall& call) {
    if (call.NextType() != LUA_TUSERDATA) return;
    RUDORenderBufferBase* buffer = call.NextObject<RUDORenderBufferBase>(true);
    if (buffer) self.SetSpecialBuffer(Which, buffer);
}
template <uint32_t Which>
void MRTGetSpecial(RUDOMRTFrameBuffer& self, RUDOLuaCall& call) {
    call.Return(static_cast<RUDOLuaObject*>(self.GetSpecialBuffer(Which)));
}
}  // namespace

RUDO_LUA_FACE(RUDOMRTFrameBuffer) {
    face.Methods({
        {"getColorBuffer", "UN",
         [](RUDOMRTFrameBuffer& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             RUDORenderBufferBase* buffer = index >= 1 ? self.GetColorBuffer(index - 1) : nullptr;
             call.Return(static_cast<RUDOLuaObject*>(buffer));
         }},
        {"getDepthBuffer", "U", MRTGetSpecial<RUDOMRTFrameBuffer::SLOT_DEPTH>},
        {"getDepthStencilBuffer", "U", MRTGetSpecial<RUDOMRTFrameBuffer::SLOT_DEPTH_STENCIL>},
        {"getStencilBuffer", "U", MRTGetSpecial<RUDOMRTFrameBuffer::SLOT_STENCIL>},
        {"reserveColorBuffers", "UN",
         [](RUDOMRTFrameBuffer& self, RUDOLuaCall& call) { self.ReserveColorBuffers(call.Next(1u)); }},
        {"setBufferSize", "UNN",
         [](RUDOMRTFrameBuffer& self, RUDOLuaCall& call) {
             const uint32_t w = call.Next(0u), h = call.Next(0u);
             self.SetFrameBufferSize(w, h);
         }},
        {"setColorBuffer", "UNU",
         [](RUDOMRTFrameBuffer& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             RUDORenderBufferBase* buffer = nullptr;
             if (call.NextType() != LUA_TNONE) buffer = call.NextObject<RUDORenderBufferBase>(true);
             if (index >= 1) self.SetColorBuffer(index - 1, buffer);
         }},
        {"setDepthBuffer", "UU", MRTSetSpecial<RUDOMRTFrameBuffer::SLOT_DEPTH>},
        {"setDepthStencilBuffer", "UU", MRTSetSpecial<RUDOMRTFrameBuffer::SLOT_DEPTH_STENCIL>},
        {"setStencilBuffer", "UU", MRTSetSpecial<RUDOMRTFrameBuffer::SLOT_STENCIL>},
    });
}
