// Script face of every texture: the sampling and render-target format
// constants, and the methods for size, memory, filters, wrap and release
// (the resource rows are inherited and come first).
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOTextureBase) {
    face.Constants({
        {"GL_CLAMP", JGL_WRAP_MODE_CLAMP},
        {"GL_REPEAT", JGL_WRAP_MODE_REPEAT},
        {"GL_LINEAR", JGL_SAMPLE_LINEAR},
        {"GL_LINEAR_MIPMAP_LINEAR", JGL_SAMPLE_LINEAR_MIPMAP_LINEAR},
        {"GL_LINEAR_MIPMAP_NEAREST", JGL_SAMPLE_LINEAR_MIPMAP_NEAREST},
        {"GL_NEAREST", JGL_SAMPLE_NEAREST},
        {"GL_NEAREST_MIPMAP_LINEAR", JGL_SAMPLE_NEAREST_MIPMAP_LINEAR},
        {"GL_NEAREST_MIPMAP_NEAREST", JGL_SAMPLE_NEAREST_MIPMAP_NEAREST},
        {"GL_RGBA4", JGL_PIXEL_FORMAT_RGBA4},
        {"GL_RGB5_A1", JGL_PIXEL_FORMAT_RGB5_A1},
        {"GL_DEPTH_COMPONENT16", JGL_PIXEL_FORMAT_DEPTH_COMPONENT16},
        {"GL_DEPTH24_STENCIL8", JGL_PIXEL_FORMAT_DEPTH24_STENCIL8},
        {"GL_STENCIL_INDEX8", JGL_PIXEL_FORMAT_STENCIL_INDEX8},
        {"GL_RGBA8", JGL_PIXEL_FORMAT_RGBA8},
        {"GL_RGBA16F", JGL_PIXEL_FORMAT_RGBA16F},
        {"GL_RGBA32F", JGL_PIXEL_FORMAT_RGBA32F},
        {"GL_RGB16F", JGL_PIXEL_FORMAT_RGB16F},
        {"GL_RGB32F", JGL_PIXEL_FORMAT_RGB32F},
    });
    face.Methods({
        {"getMemoryUsage", "U",
         [](RUDOTextureBase& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.GetMemoryUsage())); }},
        {"getSize", "U",
         [](RUDOTextureBase& self, RUDOLuaCall& call) {
             // A file texture learns its size by loading the file.
             if (self.GetState() == STATE_READY_FOR_CPU_CREATE) self.DoCPUCreate();
             call.Return(self.GetWidth(), self.GetHeight());
         }},
        {"release", "U", [](RUDOTextureBase& self, RUDOLuaCall&) { self.Destroy(); }},
        {"setDebugName", "U",
         [](RUDOTextureBase& self, RUDOLuaCall& call) { self.mDebugName = call.Next<const char*>(""); }},
        {"setFilter", "UN",
         [](RUDOTextureBase& self, RUDOLuaCall& call) {
             const JGLEnum min = call.Next(static_cast<uint32_t>(JGL_SAMPLE_LINEAR));
             const JGLEnum mag = call.Next(min);
             self.SetFilter(min, mag);
         }},
        {"setWrap", "U",
         [](RUDOTextureBase& self, RUDOLuaCall& call) {
             // The new wrap reaches the device with the next update or creation.
             self.mWrap = call.Next(false) ? JGL_WRAP_MODE_REPEAT : JGL_WRAP_MODE_CLAMP;
         }},
    });
}
