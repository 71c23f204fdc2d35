// Script face of the frame buffer: grabbing its pixels into an image, at
// once or armed for later, and taking the grabbed image.
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {
// The most pixels one grab reads (a 16384 x 16384 target).
constexpr uint64_t kFrameBufferGrabLimit = uint64_t(16384) * 16384;
// A corner within +-(2^30 - 1) keeps corner + side, and the row counted
// from the other edge for a flipped grab, within an int.
constexpr int64_t kFrameBufferGrabReach = (int64_t(1) << 30) - 1;

int32_t FrameBufferGrabSide(RUDOLuaCall& call, int32_t def) {
    const double v = call.Next(static_cast<double>(def));
    if (!(v > 0.0)) return 0;
    return v > 16384.0 ? 16384 : static_cast<int32_t>(v);
}

// (self, [image], [flip], [callback]): the image and the flag may be left
// out (or nil); a userdata of another class is reported and counts as none.
void FrameBufferGrabArgs(RUDOLuaCall& call, RUDOImage*& image, bool& flip) {
    if (call.NextType() == LUA_TUSERDATA) image = call.NextObject<RUDOImage>(true);
    else if (call.NextType() == LUA_TNIL) call.Skip();
    if (call.NextType() == LUA_TBOOLEAN) flip = call.Next(true);
    else if (call.NextType() == LUA_TNIL) call.Skip();
}
}  // namespace

/// local window = RUDOGfxMgr.getFrameBuffer()   -- the window's
/// local shot = RUDOImage.new()
/// window:grabNextFrame(shot)                   -- the next frame's pixels land in the image
/// -- window:isPendingGrab() is true until that frame is drawn
RUDO_LUA_FACE(RUDOFrameBuffer) {
    face.Methods({
        /// (discard: boolean = false) -> image: RUDOImage or nil
        /// The image the last grabNextFrame filled (or is to fill); with discard the frame buffer lets go of it, so a later grab makes a new one.
        {"getGrabbedImage", "U*",
         [](RUDOFrameBuffer& self, RUDOLuaCall& call) {
             const bool discard = call.Next(false);
             call.Return(static_cast<RUDOLuaObject*>(self.mGrabImage.Get()));
             if (discard) self.mGrabImage.Set(&self, nullptr);
         }},
        /// (image: RUDOImage = nil, flip: boolean = true) -> nothing
        /// Reads the frame buffer's pixels now into the image (made RGBA of the buffer's size); with flip the image's first row is the top of the frame. It reads the device, so in the two-thread loop it works only from a render function (elsewhere it is refused with a report); without an image the pixels are read and dropped.
        {"grabCurrentFrame", "UU*",
         [](RUDOFrameBuffer& self, RUDOLuaCall& call) {
             RUDOImage* image = call.NextObject<RUDOImage>(false);
             const bool flip = call.Next(true);
             self.GrabImage(image, 0, 0, static_cast<int32_t>(self.mBufferWidth),
                            static_cast<int32_t>(self.mBufferHeight), flip);
         }},
        /// (image: RUDOImage, x: integer [pixels] = 0, y: integer = 0, width: integer = 0, height: integer = 0, flip: boolean = true) -> nothing
        /// Reads a rectangle of the frame buffer now into the image; with flip, y counts from the top and the first row is the top. Sides are capped at 16384 pixels, corners refused beyond +-(2^30 - 1); in the two-thread loop only from a render function, as grabCurrentFrame.
        {"grabCurrentFrameRect", "UUNNNN*",
         [](RUDOFrameBuffer& self, RUDOLuaCall& call) {
             RUDOImage* image = call.NextObject<RUDOImage>(false);
             int32_t x = 0, y = 0;
             if (!call.NextInt(x, -kFrameBufferGrabReach, kFrameBufferGrabReach, "x") ||
                 !call.NextInt(y, -kFrameBufferGrabReach, kFrameBufferGrabReach, "y"))
                 return;
             const int32_t w = FrameBufferGrabSide(call, 0), h = FrameBufferGrabSide(call, 0);
             const bool flip = call.Next(true);
             // Sizes come from the script: bounded before the device allocates.
             if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kFrameBufferGrabLimit) return;
             self.GrabImage(image, x, y, w, h, flip);
         }},
        /// (image: RUDOImage = nil, flip: boolean = true, callback: function = nil) -> nothing
        /// Reads the whole frame buffer into the image once the next frame is drawn (into a new image of the buffer's size when none is given or held), then calls callback(image) once; the image and the flag may be left out. The callback is called even when the script kept no reference to this frame buffer. getGrabbedImage gives the image afterwards.
        {"grabNextFrame", "U***",
         [](RUDOFrameBuffer& self, RUDOLuaCall& call) {
             RUDOImage* image = nullptr;
             bool flip = true;
             FrameBufferGrabArgs(call, image, flip);
             self.ArmGrab(image, flip);
             self.SetGrabCallback(call, call.Position());
         }},
        /// () -> pending: boolean
        /// Whether a grab armed by grabNextFrame waits for its frame.
        {"isPendingGrab", "U", [](RUDOFrameBuffer& self, RUDOLuaCall& call) { call.Return(self.mGrabPending); }},
    });
}
