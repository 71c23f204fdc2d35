// Script face of the frame buffer: grabbing its pixels into an image, at
// once or armed for later, and taking the grabbed image.
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {
// The most pixels one grab reads (a 16384 x 16384 target).
constexpr uint64_t kFrameBufferGrabLimit = uint64_t(16384) * 16384;

int32_t FrameBufferGrabSide(RUDOLuaCall& call, int32_t def) {
    const double v = call.Next(static_cast<double>(def));
    if (!(v > 0.0)) return 0;
    return v > 16384.0 ? 16384 : static_cast<int32_t>(v);
}
}  // namespace

RUDO_LUA_FACE(RUDOFrameBuffer) {
    face.Methods({
        {"getGrabbedImage", "U*",
         [](RUDOFrameBuffer& self, RUDOLuaCall& call) {
             const bool discard = call.Next(false);
             call.Return(static_cast<RUDOLuaObject*>(self.mGrabImage.Get()));
             if (discard) self.mGrabImage.Set(&self, nullptr);
         }},
        {"grabCurrentFrame", "UU*",
         [](RUDOFrameBuffer& self, RUDOLuaCall& call) {
             RUDOImage* image = call.NextObject<RUDOImage>(false);
             const bool flip = call.Next(true);
             self.GrabImage(image, 0, 0, static_cast<int32_t>(self.mBufferWidth),
                            static_cast<int32_t>(self.mBufferHeight), flip);
         }},
        {"grabCurrentFrameRect", "UUNNNN*",
         [](RUDOFrameBuffer& self, RUDOLuaCall& call) {
             RUDOImage* image = call.NextObject<RUDOImage>(false);
             const int32_t x = call.Next(0), y = call.Next(0);
             const int32_t w = FrameBufferGrabSide(call, 0), h = FrameBufferGrabSide(call, 0);
             const bool flip = call.Next(true);
             // Sizes come from the script: bounded before the device allocates.
             if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kFrameBufferGrabLimit) return;
             self.GrabImage(image, x, y, w, h, flip);
         }},
        {"grabNextFrame", "U***",
         [](RUDOFrameBuffer& self, RUDOLuaCall& call) {
             // (self, [image], [flip], [callback]): the image and the flag may be left out.
             RUDOImage* image = nullptr;
             if (call.NextType() == LUA_TUSERDATA) image = call.NextObject<RUDOImage>(true);
             else if (call.NextType() == LUA_TNIL) call.Skip();
             bool flip = true;
             if (call.NextType() == LUA_TBOOLEAN) flip = call.Next(true);
             else if (call.NextType() == LUA_TNIL) call.Skip();
             self.ArmGrab(image, flip);
             if (self.mGrabPending && call.NextType() == LUA_TFUNCTION) {
                 self.mGrabCallback.SetRef(&self, call, call.Position());
             } else {
                 self.mGrabCallback.Clear();
             }
         }},
        {"isPendingGrab", "U", [](RUDOFrameBuffer& self, RUDOLuaCall& call) { call.Return(self.mGrabPending); }},
    });
}
