// Script face of the stretch patch: spans, UV rects and the rect, with
// 1-based indices checked against their arrays.
#include "rudo-deck/RUDODeckLuaArgs.h"
#include "rudo-deck/RUDOStretchPatch2D.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

void StretchPatchSetSpan(JBLeanArray<RUDOStretchPatchSpan>& spans, RUDOStretchPatch2D& self, RUDOLuaCall& call) {
    uint64_t index;
    if (!RUDODeckIndexArg(call, spans.Size(), index)) return;
    const float percent = call.Next(0.0f);
    const bool canStretch = call.Next(false);
    spans[index] = RUDOStretchPatchSpan{percent, canStretch};
    self.SpansChanged();
}

}  // namespace

RUDO_LUA_FACE(RUDOStretchPatch2D) {
    using Self = RUDOStretchPatch2D;
    face.Methods({
        /// () -> nothing
        /// Makes the patch a nine-patch: three rows and three columns of 25 %, 50 % and 25 %, only the middle ones stretching.
        {"ninePatch", "U", [](Self& self, RUDOLuaCall&) { self.NinePatch(); }},
        /// (count: integer = 0) -> nothing
        /// How many columns (vertical bands, laid from the rectangle's left) the patch has; set each with setColumn. A count over the limit is refused with a report.
        {"reserveColumns", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveColumns(count);
         }},
        /// (count: integer = 0) -> nothing
        /// How many rows (horizontal bands, laid from the rectangle's bottom upwards) the patch has; set each with setRow.
        {"reserveRows", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveRows(count);
         }},
        /// (count: integer = 0) -> nothing
        /// How many items (texture rectangles) the patch has, each set to the whole texture.
        {"reserveUVRects", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveUVRects(count);
         }},
        /// (index: integer [1-based] = 1, percent: number [0..1] = 0, canStretch: boolean = false) -> nothing
        /// A column's share of the rectangle's width and whether it stretches; an index outside the reserved columns is reported and changes nothing.
        {"setColumn", "UNNB", [](Self& self, RUDOLuaCall& call) { StretchPatchSetSpan(self.mColumns, self, call); }},
        /// (index: integer [1-based] = 1, percent: number [0..1] = 0, canStretch: boolean = false) -> nothing
        /// A row's share of the rectangle's height (row 1 at the bottom) and whether it stretches; an index outside the reserved rows is reported.
        {"setRow", "UNNB", [](Self& self, RUDOLuaCall& call) { StretchPatchSetSpan(self.mRows, self, call); }},
        /// (xMin: number [model units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> nothing
        /// The patch's rectangle at the prop's scale 1.
        {"setRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             JBMetaRect<float> rect;
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             rect.Init(x0, y0, x1, y1);
             self.SetRect(rect);
         }},
        /// (index: integer [1-based] = 1, xMin: number = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> nothing
        /// The part of the texture an item shows (UV from 0 to 1, v running down); an index outside the reserved items is reported.
        {"setUVRect", "UNNNNN",
         [](Self& self, RUDOLuaCall& call) {
             uint64_t index;
             if (!RUDODeckIndexArg(call, self.mUVRects.Size(), index)) return;
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.mUVRects[index].Init(x0, y0, x1, y1);
             self.MarkItemsChanged();
         }},
    });
}
