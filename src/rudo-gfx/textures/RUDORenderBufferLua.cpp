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

RUDO_LUA_FACE(RUDORenderBuffer) {
    face.Methods({
        {"initColorBuffer", "UNN*",
         [](RUDORenderBuffer& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             const uint32_t format = call.Next(static_cast<uint32_t>(JGL_PIXEL_FORMAT_RGBA));
             self.Describe(RUDORenderBufferBase::KIND_COLOR, w, h, format);
         }},
        {"initDepthBuffer", "UNN*",
         RenderBufferInitKind<RUDORenderBufferBase::KIND_DEPTH, JGL_PIXEL_FORMAT_DEPTH_COMPONENT16>},
        {"initDepthStencilBuffer", "UNN*",
         RenderBufferInitKind<RUDORenderBufferBase::KIND_DEPTH_STENCIL, JGL_PIXEL_FORMAT_DEPTH24_STENCIL8>},
        {"initStencilBuffer", "UNN*",
         RenderBufferInitKind<RUDORenderBufferBase::KIND_STENCIL, JGL_PIXEL_FORMAT_STENCIL_INDEX8>},
        {"resize", "UNN",
         [](RUDORenderBuffer& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             self.SetSize(w, h);
         }},
    });
}

RUDO_LUA_FACE(RUDOColorBufferTexture) {
    face.Methods({
        {"init", "UNN*",
         [](RUDOColorBufferTexture& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             const uint32_t format = call.Next(static_cast<uint32_t>(JGL_PIXEL_FORMAT_RGBA));
             self.RUDORenderBufferBase::Init(w, h, format);
         }},
        {"resize", "UNN",
         [](RUDOColorBufferTexture& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             self.SetSize(w, h);
         }},
    });
}
