// Script face of the script-built atlas.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-skeleton/RUDOSpineAtlas.h"

/// local page = RUDOTexture.new()
/// page:load("hero.png")                           -- the texture the regions are cut from
/// local atlas = RUDOSpineAtlas.new()
/// atlas:addRegion("head", page, 64, 64, 64, 64)   -- name, texture, width, height, original width, height (pixels)
RUDO_LUA_FACE(RUDOSpineAtlas) {
    using T = RUDOSpineAtlas;
    face.Methods({
        /// (name: string, texture: RUDOTexture, width: number = 0, height: number = 0, originalWidth: number = 0, originalHeight: number = 0, offsetX: number = 0, offsetY: number = 0, x: number = 0, y: number = 0, index: number = -1, rotate: boolean = false, pageWidth: number = texture's, pageHeight: number = texture's) -> ok: boolean
        /// Adds one image region (sizes and places in pixels on the texture page) that skeleton attachments of that
        /// name draw; then load data with RUDOSpineSkeletonData's loadWithAtlas. A number that is not finite or out of
        /// range logs an error and adds nothing.
        {"addRegion", "USU************",
         [](T& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             RUDOTexture* texture = call.NextObject<RUDOTexture>();
             if (!texture) return;
             static const char* const kNames[8] = {
                 "width", "height", "original width", "original height", "offset x", "offset y", "x", "y"};
             float v[8];
             for (int i = 0; i < 8; ++i)
                 if (!call.NextFinite(v[i], kNames[i])) return;
             const int index = call.Next(-1);
             const bool rotate = call.Next(false);
             float pw, ph;
             if (!call.NextFinite(pw, "page width", -1.0f) || !call.NextFinite(ph, "page height", -1.0f)) return;
             if (!self.AddRegion(name, texture, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], index, rotate, pw,
                                 ph)) {
                 RUDOLogReporter::LogF(
                     &call, LOG_ERROR,
                     "%s: region '%s' refused: numbers within %.0f and a page of some size expected\n",
                     call.CalledName(), name, double(T::kMaxPixels));
                 return;
             }
             call.Return(true);
         }},
    });
}
