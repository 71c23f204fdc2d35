// Script face of the extended stretch patch: spans with their tile flags,
// UV rects and the rect, with 1-based indices checked against their arrays.
#include "rudo-deck/RUDODeckLuaArgs.h"
#include "rudo-deck/RUDOStretchPatchEx.h"

namespace {

void PatchExSetSpan(JBLeanArray<RUDOStretchPatchExSpan>& spans, RUDOStretchPatchEx& self, RUDOLuaCall& call) {
    uint64_t index;
    if (!RUDODeckIndexArg(call, spans.Size(), index)) return;
    const float percent = call.Next(0.0f);
    const bool canStretch = call.Next(false);
    const bool tile = call.Next(false);
    spans[index] = RUDOStretchPatchExSpan{percent, canStretch, tile};
    self.SpansChanged();
}

}  // namespace

RUDO_LUA_FACE(RUDOStretchPatchEx) {
    using Self = RUDOStretchPatchEx;
    face.Methods({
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
        /// (index: integer [1-based] = 1, percent: number [0..1] = 0, canStretch: boolean = false, tile: boolean = false) -> nothing
        /// A column's share of the rectangle's width, whether it stretches and whether a stretching column repeats its piece of texture instead of stretching it; an index outside the reserved columns is reported and changes nothing.
        {"setColumn", "UNNB", [](Self& self, RUDOLuaCall& call) { PatchExSetSpan(self.mColumns, self, call); }},
        /// (index: integer [1-based] = 1, percent: number [0..1] = 0, canStretch: boolean = false, tile: boolean = false) -> nothing
        /// A row's share of the rectangle's height (row 1 at the bottom), whether it stretches and whether it repeats its texture when it does; an index outside the reserved rows is reported.
        {"setRow", "UNNB", [](Self& self, RUDOLuaCall& call) { PatchExSetSpan(self.mRows, self, call); }},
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
