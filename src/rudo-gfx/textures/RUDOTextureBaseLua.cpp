// Script face of every texture: the sampling and render-target format
// constants, and the methods for size, memory, filters, wrap and release
// (the resource rows are inherited and come first).
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOTextureBase) {
    face.Constants({
        /// Wrap mode: texture coordinates stop at the edges.
        {"GL_CLAMP", JGL_WRAP_MODE_CLAMP},
        /// Wrap mode: the texture repeats.
        {"GL_REPEAT", JGL_WRAP_MODE_REPEAT},
        /// Filter: blends neighbouring texels (smooth when scaled).
        {"GL_LINEAR", JGL_SAMPLE_LINEAR},
        /// Filter: blends between texels and between mipmap levels.
        {"GL_LINEAR_MIPMAP_LINEAR", JGL_SAMPLE_LINEAR_MIPMAP_LINEAR},
        /// Filter: blends texels of the nearest mipmap level.
        {"GL_LINEAR_MIPMAP_NEAREST", JGL_SAMPLE_LINEAR_MIPMAP_NEAREST},
        /// Filter: the nearest texel (crisp pixel art).
        {"GL_NEAREST", JGL_SAMPLE_NEAREST},
        /// Filter: the nearest texel, blended between mipmap levels.
        {"GL_NEAREST_MIPMAP_LINEAR", JGL_SAMPLE_NEAREST_MIPMAP_LINEAR},
        /// Filter: the nearest texel of the nearest mipmap level.
        {"GL_NEAREST_MIPMAP_NEAREST", JGL_SAMPLE_NEAREST_MIPMAP_NEAREST},
        /// Pixel format: 4 bits per channel.
        {"GL_RGBA4", JGL_PIXEL_FORMAT_RGBA4},
        /// Pixel format: 5 bits per colour, 1 bit alpha.
        {"GL_RGB5_A1", JGL_PIXEL_FORMAT_RGB5_A1},
        /// Pixel format: 16-bit depth (frame buffers).
        {"GL_DEPTH_COMPONENT16", JGL_PIXEL_FORMAT_DEPTH_COMPONENT16},
        /// Pixel format: 24-bit depth with 8-bit stencil (frame buffers).
        {"GL_DEPTH24_STENCIL8", JGL_PIXEL_FORMAT_DEPTH24_STENCIL8},
        /// Pixel format: 8-bit stencil (frame buffers).
        {"GL_STENCIL_INDEX8", JGL_PIXEL_FORMAT_STENCIL_INDEX8},
        /// Pixel format: 8 bits per channel.
        {"GL_RGBA8", JGL_PIXEL_FORMAT_RGBA8},
        /// Pixel format: 16-bit float per channel.
        {"GL_RGBA16F", JGL_PIXEL_FORMAT_RGBA16F},
        /// Pixel format: 32-bit float per channel.
        {"GL_RGBA32F", JGL_PIXEL_FORMAT_RGBA32F},
        /// Pixel format: 16-bit float colour, no alpha.
        {"GL_RGB16F", JGL_PIXEL_FORMAT_RGB16F},
        /// Pixel format: 32-bit float colour, no alpha.
        {"GL_RGB32F", JGL_PIXEL_FORMAT_RGB32F},
    });
    face.Methods({
        /// () -> bytes: number
        /// How much memory the texture takes.
        {"getMemoryUsage", "U",
         [](RUDOTextureBase& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.GetMemoryUsage())); }},
        /// () -> width, height: number [pixels]
        /// The texture's size; a file texture is read now if it was not yet.
        {"getSize", "U",
         [](RUDOTextureBase& self, RUDOLuaCall& call) {
             // A file texture learns its size by loading the file.
             if (self.GetState() == STATE_READY_FOR_CPU_CREATE) self.DoCPUCreate();
             call.Return(self.GetWidth(), self.GetHeight());
         }},
        /// () -> nothing
        /// Frees the texture's memory now; it is gone until loaded again.
        {"release", "U", [](RUDOTextureBase& self, RUDOLuaCall&) { self.Destroy(); }},
        /// (name: string = "") -> nothing
        /// A name for the texture in logs and reports.
        {"setDebugName", "U*",
         [](RUDOTextureBase& self, RUDOLuaCall& call) { self.mDebugName = call.Next<const char*>(""); }},
        /// (min: number = GL_LINEAR, mag: number = min) -> nothing
        /// How the texture is sampled when drawn smaller and larger: GL_NEAREST for crisp pixel art, GL_LINEAR for smooth.
        {"setFilter", "UN*",
         [](RUDOTextureBase& self, RUDOLuaCall& call) {
             const JGLEnum min = call.Next(static_cast<uint32_t>(JGL_SAMPLE_LINEAR));
             const JGLEnum mag = call.Next(min);
             self.SetFilter(min, mag);
         }},
        /// (repeat: boolean = false) -> nothing
        /// Whether texture coordinates outside 0..1 repeat the texture (true) or stop at its edge.
        {"setWrap", "U*",
         [](RUDOTextureBase& self, RUDOLuaCall& call) {
             // The new wrap reaches the device with the next update or creation.
             self.mWrap = call.Next(false) ? JGL_WRAP_MODE_REPEAT : JGL_WRAP_MODE_CLAMP;
         }},
    });
}
