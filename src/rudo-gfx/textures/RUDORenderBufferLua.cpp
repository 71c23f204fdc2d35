// Script faces of the render buffer and the colour-buffer texture.
#include "rudo-gfx/textures/RUDOColorBufferTexture.h"
#include "rudo-gfx/textures/RUDORenderBuffer.h"
#include "rudo-gfx/textures/RUDOTargetSizeArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {
// "initDepthBuffer" and its siblings: only their own format describes the buffer.
template <int32_t Kind, JGLEnum Format>
void RenderBufferInitKind(RUDORenderBuffer& self, RUDOLuaCall& call) {
    uint32_t w, h;
    if (!RUDONextTargetSize(call, w, h)) return;
    const uint32_t format = call.Next(0u);
    if (format == Format) self.Describe(Kind, w, h, format);
}
}  // namespace

/// local depth = RUDORenderBuffer.new()
/// depth:initDepthBuffer(256, 256, RUDOTexture.GL_DEPTH_COMPONENT16)   -- pixels
/// -- frame:setDepthBuffer(depth) (a RUDOMRTFrameBuffer of the same size)
RUDO_LUA_FACE(RUDORenderBuffer) {
    face.Methods({
        /// (width: integer [pixels], height: integer [pixels], format: number = 8-bit RGBA) -> nothing
        /// Describes the buffer as a colour buffer of this size for a RUDOMRTFrameBuffer; a size that is not a whole number from 1 to the device's limit is refused with a report.
        {"initColorBuffer", "UNN*",
         [](RUDORenderBuffer& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             const uint32_t format = call.Next(static_cast<uint32_t>(JGL_PIXEL_FORMAT_RGBA));
             self.Describe(RUDORenderBufferBase::KIND_COLOR, w, h, format);
         }},
        /// (width: integer [pixels], height: integer [pixels], format: number) -> nothing
        /// Describes the buffer as a depth buffer; the format must be GL_DEPTH_COMPONENT16 (RUDOTexture's constant), anything else does nothing.
        {"initDepthBuffer", "UNN*",
         RenderBufferInitKind<RUDORenderBufferBase::KIND_DEPTH, JGL_PIXEL_FORMAT_DEPTH_COMPONENT16>},
        /// (width: integer [pixels], height: integer [pixels], format: number) -> nothing
        /// Describes the buffer as a combined depth and stencil buffer; the format must be GL_DEPTH24_STENCIL8, anything else does nothing.
        {"initDepthStencilBuffer", "UNN*",
         RenderBufferInitKind<RUDORenderBufferBase::KIND_DEPTH_STENCIL, JGL_PIXEL_FORMAT_DEPTH24_STENCIL8>},
        /// (width: integer [pixels], height: integer [pixels], format: number) -> nothing
        /// Describes the buffer as a stencil buffer; the format must be GL_STENCIL_INDEX8, anything else does nothing.
        {"initStencilBuffer", "UNN*",
         RenderBufferInitKind<RUDORenderBufferBase::KIND_STENCIL, JGL_PIXEL_FORMAT_STENCIL_INDEX8>},
        /// (width: integer [pixels], height: integer [pixels]) -> nothing
        /// Gives the buffer a new size (kind and format kept); frame buffers using it attach it again at their next use. A size out of range is refused with a report.
        {"resize", "UNN",
         [](RUDORenderBuffer& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             self.SetSize(w, h);
         }},
    });
}

/// local colour = RUDOColorBufferTexture.new()
/// colour:init(256, 256)   -- pixels
/// -- frame:setColorBuffer(1, colour) (a RUDOMRTFrameBuffer); deck:setTexture(colour) shows what it drew
RUDO_LUA_FACE(RUDOColorBufferTexture) {
    face.Methods({
        /// (width: integer [pixels], height: integer [pixels], format: number = 8-bit RGBA) -> nothing
        /// Describes the texture as a colour buffer of this size that a RUDOMRTFrameBuffer draws into and props can draw as a texture; a size out of range is refused with a report.
        {"init", "UNN*",
         [](RUDOColorBufferTexture& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             const uint32_t format = call.Next(static_cast<uint32_t>(JGL_PIXEL_FORMAT_RGBA));
             self.RUDORenderBufferBase::Init(w, h, format);
         }},
        /// (width: integer [pixels], height: integer [pixels]) -> nothing
        /// Gives the texture a new size; a size out of range is refused with a report.
        {"resize", "UNN",
         [](RUDOColorBufferTexture& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             self.SetSize(w, h);
         }},
    });
}
