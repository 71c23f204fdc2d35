// The script rows both stretch patches share: their counts, the rectangle,
// the UV rects and the reading of a span (each face documents its own span
// rows, since only the extended patch's spans tile).
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-deck/RUDODeckLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// A span's fields after its index: percent and stretch, then the tile flag
// where the span has one (the extended patch's).
template <class Span>
auto RUDOStretchPatchReadTile(RUDOLuaCall& call, Span& span, int) -> decltype(span.mTile, void()) {
    span.mTile = call.Next(false);
}
template <class Span>
void RUDOStretchPatchReadTile(RUDOLuaCall&, Span&, long) {}

template <class Span>
void RUDOStretchPatchReadSpanFields(RUDOLuaCall& call, Span& span) {
    span.mPercent = call.Next(0.0f);
    span.mCanStretch = call.Next(false);
    RUDOStretchPatchReadTile(call, span, 0);
}

// (index, fields...): an index outside the spans is reported and changes nothing.
template <class P, class Span>
void RUDOStretchPatchSetSpan(JBLeanArray<Span>& spans, P& self, RUDOLuaCall& call) {
    uint64_t index;
    if (!RUDODeckIndexArg(call, spans.Size(), index)) return;
    Span span{};
    RUDOStretchPatchReadSpanFields(call, span);
    spans[index] = span;
    self.SpansChanged();
}

template <class P>
void RUDOStretchPatchRows(RUDOLuaFaceOf<P>& face) {
    face.Methods({
        /// (count: integer = 0) -> nothing
        /// How many columns (vertical bands, laid from the rectangle's left) the patch has; set each with setColumn. A count over the limit is refused with a report.
        {"reserveColumns", "UN",
         [](P& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveColumns(count);
         }},
        /// (count: integer = 0) -> nothing
        /// How many rows (horizontal bands, laid from the rectangle's bottom upwards) the patch has; set each with setRow.
        {"reserveRows", "UN",
         [](P& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveRows(count);
         }},
        /// (count: integer = 0) -> nothing
        /// How many items (texture rectangles) the patch has, each set to the whole texture.
        {"reserveUVRects", "UN",
         [](P& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveUVRects(count);
         }},
        /// (xMin: number [model units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> nothing
        /// The patch's rectangle at the prop's scale 1.
        {"setRect", "UNNNN",
         [](P& self, RUDOLuaCall& call) {
             JBMetaRect<float> rect;
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             rect.Init(x0, y0, x1, y1);
             self.SetRect(rect);
         }},
        /// (index: integer [1-based] = 1, xMin: number = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> nothing
        /// The part of the texture an item shows (UV from 0 to 1, v running down); an index outside the reserved items is reported.
        {"setUVRect", "UNNNNN",
         [](P& self, RUDOLuaCall& call) {
             uint64_t index;
             if (!RUDODeckIndexArg(call, self.mUVRects.Size(), index)) return;
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.mUVRects[index].Init(x0, y0, x1, y1);
             self.MarkItemsChanged();
         }},
    });
}
