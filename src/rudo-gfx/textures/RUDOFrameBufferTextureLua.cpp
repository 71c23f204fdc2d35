// Script face of the frame-buffer texture: the frame buffer's rows, the
// texture's, then describing the target.
#include "rudo-gfx/textures/RUDOFrameBufferTexture.h"
#include "rudo-gfx/textures/RUDOTargetSizeArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOFrameBufferTexture) {
    face.Methods({
        {"init", "UNN***",
         [](RUDOFrameBufferTexture& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!RUDONextTargetSize(call, w, h)) return;
             const JGLEnum color = call.Next(static_cast<uint32_t>(JGL_PIXEL_FORMAT_RGBA8));
             const JGLEnum depth = call.Next(0u), stencil = call.Next(0u);
             self.DropSharedDepth();
             self.Init(w, h, color, depth, stencil);
         }},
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
