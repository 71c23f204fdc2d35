// Script face of the extended stretch patch: spans with their tile flags,
// UV rects and the rect, with 1-based indices checked against their arrays.
#include "rudo-deck/RUDOStretchPatchEx.h"
#include "rudo-deck/RUDOStretchPatchFace.h"

/// local frame = RUDOStretchPatchEx.new()
/// frame:reserveRows(3); frame:reserveColumns(3)
/// -- the middle row and column stretch by repeating their texture
/// frame:setRow(1, 0.25, false); frame:setRow(2, 0.5, true, true); frame:setRow(3, 0.25, false)
/// frame:setColumn(1, 0.25, false); frame:setColumn(2, 0.5, true, true); frame:setColumn(3, 0.25, false)
/// frame:setRect(-16, -16, 16, 16)
RUDO_LUA_FACE(RUDOStretchPatchEx) {
    using Self = RUDOStretchPatchEx;
    RUDOStretchPatchRows(face);
    face.Methods({
        /// (index: integer [1-based] = 1, percent: number [0..1] = 0, canStretch: boolean = false, tile: boolean = false) -> nothing
        /// A column's share of the rectangle's width, whether it stretches and whether a stretching column repeats its piece of texture instead of stretching it; an index outside the reserved columns is reported and changes nothing.
        {"setColumn", "UNNB*",
         [](Self& self, RUDOLuaCall& call) { RUDOStretchPatchSetSpan(self.mColumns, self, call); }},
        /// (index: integer [1-based] = 1, percent: number [0..1] = 0, canStretch: boolean = false, tile: boolean = false) -> nothing
        /// A row's share of the rectangle's height (row 1 at the bottom), whether it stretches and whether it repeats its texture when it does; an index outside the reserved rows is reported.
        {"setRow", "UNNB*", [](Self& self, RUDOLuaCall& call) { RUDOStretchPatchSetSpan(self.mRows, self, call); }},
    });
}
