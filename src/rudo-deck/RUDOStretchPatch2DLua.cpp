// Script face of the stretch patch: spans, UV rects and the rect, with
// 1-based indices checked against their arrays.
#include "rudo-deck/RUDOStretchPatch2D.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

uint64_t StretchPatchCount(RUDOLuaCall& call) {
    const double n = call.Next(0.0);
    return n >= 1.0 ? static_cast<uint64_t>(n < 4294967295.0 ? n : 4294967295.0) : 0u;
}

// The 0-based index of argument 2 when it lies in an array of `size` (else logged, false).
bool StretchPatchIndex(RUDOLuaCall& call, uint64_t size, uint64_t& index) {
    const double n = call.Next(1.0);
    // Below 1 becomes an index past any array, which the check reports.
    index = n >= 1.0 && n < 1.8e19 ? static_cast<uint64_t>(n) - 1u : UINT64_MAX;
    return RUDOLogReporter::CheckIndex(index, size, &call);
}

void StretchPatchSetSpan(JBLeanArray<RUDOStretchPatchSpan>& spans, RUDOStretchPatch2D& self, RUDOLuaCall& call) {
    uint64_t index;
    if (!StretchPatchIndex(call, spans.Size(), index)) return;
    const float percent = call.Next(0.0f);
    const bool canStretch = call.Next(false);
    spans[index] = RUDOStretchPatchSpan{percent, canStretch};
    self.SpansChanged();
}

}  // namespace

RUDO_LUA_FACE(RUDOStretchPatch2D) {
    using Self = RUDOStretchPatch2D;
    face.Methods({
        {"ninePatch", "U", [](Self& self, RUDOLuaCall&) { self.NinePatch(); }},
        {"reserveColumns", "UN", [](Self& self, RUDOLuaCall& call) { self.ReserveColumns(StretchPatchCount(call)); }},
        {"reserveRows", "UN", [](Self& self, RUDOLuaCall& call) { self.ReserveRows(StretchPatchCount(call)); }},
        {"reserveUVRects", "UN", [](Self& self, RUDOLuaCall& call) { self.ReserveUVRects(StretchPatchCount(call)); }},
        {"setColumn", "UNNB", [](Self& self, RUDOLuaCall& call) { StretchPatchSetSpan(self.mColumns, self, call); }},
        {"setRow", "UNNB", [](Self& self, RUDOLuaCall& call) { StretchPatchSetSpan(self.mRows, self, call); }},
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
             if (!StretchPatchIndex(call, self.mUVRects.Size(), index)) return;
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.mUVRects[index].Init(x0, y0, x1, y1);
         }},
    });
}
