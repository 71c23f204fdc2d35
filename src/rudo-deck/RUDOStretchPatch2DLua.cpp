// Script face of the stretch patch: spans, UV rects and the rect, with
// 1-based indices checked against their arrays.
#include "rudo-deck/RUDOStretchPatch2D.h"
#include "rudo-deck/RUDOStretchPatchFace.h"

/// local frame = RUDOStretchPatch2D.new()
/// frame:ninePatch()            -- corners keep their size, edges and middle stretch
/// frame:setRect(-16, -16, 16, 16)
/// frame:setStretchFactor(1)
/// -- frame:setTexture("panel.png"); prop:setDeck(frame); prop:setScl(4, 2)
RUDO_LUA_FACE(RUDOStretchPatch2D) {
    using Self = RUDOStretchPatch2D;
    RUDOStretchPatchRows(face);
    face.Methods({
        /// () -> nothing
        /// Makes the patch a nine-patch: three rows and three columns of 25 %, 50 % and 25 %, only the middle ones stretching.
        {"ninePatch", "U", [](Self& self, RUDOLuaCall&) { self.NinePatch(); }},
        /// (index: integer [1-based] = 1, percent: number [0..1] = 0, canStretch: boolean = false) -> nothing
        /// A column's share of the rectangle's width and whether it stretches; an index outside the reserved columns is reported and changes nothing.
        {"setColumn", "UNNB",
         [](Self& self, RUDOLuaCall& call) { RUDOStretchPatchSetSpan(self.mColumns, self, call); }},
        /// (index: integer [1-based] = 1, percent: number [0..1] = 0, canStretch: boolean = false) -> nothing
        /// A row's share of the rectangle's height (row 1 at the bottom) and whether it stretches; an index outside the reserved rows is reported.
        {"setRow", "UNNB", [](Self& self, RUDOLuaCall& call) { RUDOStretchPatchSetSpan(self.mRows, self, call); }},
    });
}
