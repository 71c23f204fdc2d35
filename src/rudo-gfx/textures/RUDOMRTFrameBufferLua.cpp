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

/// local frame = RUDOMRTFrameBuffer.new()
/// frame:setBufferSize(256, 256)   -- pixels: set first
/// local colour = RUDOColorBufferTexture.new()
/// colour:init(256, 256)
/// frame:reserveColorBuffers(1)
/// frame:setColorBuffer(1, colour)   -- layer:setFrameBuffer(frame) draws into it, deck:setTexture(colour) shows it
RUDO_LUA_FACE(RUDOMRTFrameBuffer) {
    face.Methods({
        /// (index: integer [1-based] = 1) -> buffer: RUDORenderBuffer or RUDOColorBufferTexture or nil
        /// The buffer in this colour slot; nil for an empty or missing slot.
        {"getColorBuffer", "UN",
         [](RUDOMRTFrameBuffer& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             RUDORenderBufferBase* buffer = index >= 1 ? self.GetColorBuffer(index - 1) : nullptr;
             call.Return(static_cast<RUDOLuaObject*>(buffer));
         }},
        /// () -> buffer: RUDORenderBuffer or nil
        /// The depth buffer set.
        {"getDepthBuffer", "U", MRTGetSpecial<RUDOMRTFrameBuffer::SLOT_DEPTH>},
        /// () -> buffer: RUDORenderBuffer or nil
        /// The combined depth and stencil buffer set.
        {"getDepthStencilBuffer", "U", MRTGetSpecial<RUDOMRTFrameBuffer::SLOT_DEPTH_STENCIL>},
        /// () -> buffer: RUDORenderBuffer or nil
        /// The stencil buffer set.
        {"getStencilBuffer", "U", MRTGetSpecial<RUDOMRTFrameBuffer::SLOT_STENCIL>},
        /// (count: integer = 1) -> nothing
        /// How many colour slots the frame buffer has: slots kept up to the count, new ones empty, those beyond let go.
        {"reserveColorBuffers", "UN",
         [](RUDOMRTFrameBuffer& self, RUDOLuaCall& call) { self.ReserveColorBuffers(call.Next(1u)); }},
        /// (width: integer [pixels] = 0, height: integer = 0) -> nothing
        /// The frame buffer's size; every buffer it attaches must be this size, or it is left out. Set it first: it makes the frame buffer ready to create.
        {"setBufferSize", "UNN",
         [](RUDOMRTFrameBuffer& self, RUDOLuaCall& call) {
             const uint32_t w = call.Next(0u), h = call.Next(0u);
             self.SetFrameBufferSize(w, h);
         }},
        /// (index: integer [1-based] = 1, buffer: RUDORenderBuffer or RUDOColorBufferTexture = nil) -> nothing
        /// Puts a colour buffer in a reserved slot (nil empties it); an index outside the slots does nothing. Attached when the frame buffer is next drawn into.
        {"setColorBuffer", "UNU",
         [](RUDOMRTFrameBuffer& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             RUDORenderBufferBase* buffer = nullptr;
             if (call.NextType() != LUA_TNONE) buffer = call.NextObject<RUDORenderBufferBase>(true);
             if (index >= 1) self.SetColorBuffer(index - 1, buffer);
         }},
        /// (buffer: RUDORenderBuffer) -> nothing
        /// The depth buffer; once set it cannot be removed, and anything but a buffer does nothing.
        {"setDepthBuffer", "UU", MRTSetSpecial<RUDOMRTFrameBuffer::SLOT_DEPTH>},
        /// (buffer: RUDORenderBuffer) -> nothing
        /// The combined depth and stencil buffer (used instead of separate ones); once set it cannot be removed.
        {"setDepthStencilBuffer", "UU", MRTSetSpecial<RUDOMRTFrameBuffer::SLOT_DEPTH_STENCIL>},
        /// (buffer: RUDORenderBuffer) -> nothing
        /// The stencil buffer; once set it cannot be removed.
        {"setStencilBuffer", "UU", MRTSetSpecial<RUDOMRTFrameBuffer::SLOT_STENCIL>},
    });
}
