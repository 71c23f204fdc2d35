// Script face of the frame-buffer texture: the frame buffer's rows, the
// texture's, then describing the target.
#include "rudo-gfx/textures/RUDOFrameBufferTexture.h"
#include "rudo-gfx/textures/RUDOTargetSizeArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local target = RUDOFrameBufferTexture.new()
/// target:init(128, 128)   -- pixels
/// -- layer:setFrameBuffer(target) draws into it; deck:setTexture(target) shows it
RUDO_LUA_FACE(RUDOFrameBufferTexture) {
    face.Methods({
        /// (width: integer [pixels], height: integer [pixels], colorFormat: number = GL_RGBA8, depthFormat: number = 0, stencilFormat: number = 0) -> nothing
        /// Makes the texture a render target of this size, with a depth (GL_DEPTH_COMPONENT16) or stencil (GL_STENCIL_INDEX8) buffer when asked; give it to a layer's setFrameBuffer or RUDODraw.bindFrameBuffer, and draw it as a texture. A size that is not a whole number from 1 to the device's limit is refused with a report.
        {"init", "UNN***",
         [](RUDOFrameBufferTexture& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             const JGLEnum color = call.Next(static_cast<uint32_t>(JGL_PIXEL_FORMAT_RGBA8));
             const JGLEnum depth = call.Next(0u), stencil = call.Next(0u);
             self.DropSharedDepth();
             self.Init(w, h, color, depth, stencil);
         }},
        /// (width: integer [pixels], height: integer [pixels], colorFormat: number = GL_RGBA8, source: RUDOFrameBufferTexture) -> ok: true or nothing
        /// Makes the texture a render target that shares the depth and stencil buffers of another frame-buffer texture of the same size; true when done, nothing (and no change) when the sizes differ or no source is given.
        {"initWithSharedDepthBuffer", "UNNNU",
         [](RUDOFrameBufferTexture& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             const JGLEnum color = call.Next(static_cast<uint32_t>(JGL_PIXEL_FORMAT_RGBA8));
             RUDOFrameBufferTexture* source = call.NextObject<RUDOFrameBufferTexture>(true);
             if (self.InitWithSharedDepthBuffer(w, h, color, source)) call.Return(true);
         }},
    });
}
