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

RUDO_LUA_FACE(RUDOImageTexture) {
    face.Methods({
        // The image's size, known before the texture is made.
        {"getSize", "U",
         [](RUDOImageTexture& self, RUDOLuaCall& call) {
             call.Return(self.RUDOImage::GetWidth(), self.RUDOImage::GetHeight());
         }},
        {"invalidate", "U", ImageTextureMark},
        {"updateRegion", "U", ImageTextureMark},
    });
}
