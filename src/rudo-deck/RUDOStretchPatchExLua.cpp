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
        {"reserveColumns", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveColumns(count);
         }},
        {"reserveRows", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveRows(count);
         }},
        {"reserveUVRects", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveUVRects(count);
         }},
        {"setColumn", "UNNB", [](Self& self, RUDOLuaCall& call) { PatchExSetSpan(self.mColumns, self, call); }},
        {"setRow", "UNNB", [](Self& self, RUDOLuaCall& call) { PatchExSetSpan(self.mRows, self, call); }},
        {"setRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             JBMetaRect<float> rect;
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             rect.Init(x0, y0, x1, y1);
             self.SetRect(rect);
         }},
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
