// Script face of the image texture: the texture's rows, then the image's,
// then the two names that mark what to upload.
#include "rudo-gfx/textures/RUDOImageTexture.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {
// "invalidate" and "updateRegion": self alone marks everything; otherwise
// x min, y min, x max, y max (Lua's order) mark that rectangle.
void ImageTextureMark(RUDOImageTexture& self, RUDOLuaCall& call) {
    if (!call.HasNext()) {
        self.Invalidate();
        return;
    }
    const int32_t x0 = call.Next(0), y0 = call.Next(0), x1 = call.Next(0), y1 = call.Next(0);
    self.UpdateRegion(JBMetaRect<int32_t>{x0, x1, y0, y1});
}
}  // namespace

/// local canvas = RUDOImageTexture.new()
/// canvas:init(64, 64)                         -- pixels
/// canvas:fillRect(0, 0, 32, 32, 1, 0, 0, 1)   -- a red corner
/// canvas:invalidate()                         -- uploads the changed pixels at the next draw
/// -- deck:setTexture(canvas)
RUDO_LUA_FACE(RUDOImageTexture) {
    face.Methods({
        // The image's size, known before the texture is made.
        /// () -> width, height: integer [pixels]
        /// The image's size, known before the texture is made.
        {"getSize", "U",
         [](RUDOImageTexture& self, RUDOLuaCall& call) {
             call.Return(self.RUDOImage::GetWidth(), self.RUDOImage::GetHeight());
         }},
        /// () -> nothing, or (xMin: integer [pixels], yMin: integer, xMax: integer, yMax: integer) -> nothing
        /// After changing the image's pixels, marks what to upload at the next draw: all of it, or the rectangle (clamped to the image; marks add up until the upload). The same function as updateRegion.
        {"invalidate", "U", ImageTextureMark},
        /// () -> nothing, or (xMin: integer [pixels], yMin: integer, xMax: integer, yMax: integer) -> nothing
        /// Marks the rectangle of changed pixels (or, with no arguments, the whole image) to upload at the next draw; the same function as invalidate.
        {"updateRegion", "U", ImageTextureMark},
    });
}
