// Script face of the tile deck: its one quad and the sheet's size (which
// replaces the grid space's "setSize": no per-cell data is resized).
#include "rudo-deck/RUDOTileDeck2D.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransformBase.h"

namespace {

void TileDeckReadQuad(RUDOLuaCall& call, JBQuad& quad) {
    for (JBMetaVec2D<float>& v : quad.mV) {
        const float x = call.Next(0.0f);
        const float y = call.Next(0.0f);
        v.Init(x, y);
    }
}

void TileDeckReadRect(RUDOLuaCall& call, JBQuad& quad) {
    const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
    quad.Init(x0, y0, x1, y1);
}

// The transform argument brought up to date, or null (reported).
RUDOTransformBase* TileDeckTransform(RUDOLuaCall& call) {
    RUDOTransformBase* t = call.NextObject<RUDOTransformBase>();
    if (t) t->ForceUpdate();
    return t;
}

}  // namespace

RUDO_LUA_FACE(RUDOTileDeck2D) {
    using Self = RUDOTileDeck2D;
    face.Methods({
        {"setQuad", "UNNNNNNNN",
         [](Self& self, RUDOLuaCall& call) {
             TileDeckReadQuad(call, self.mQuad.mCorners);
             self.SetBoundsDirty();
         }},
        {"setRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             TileDeckReadRect(call, self.mQuad.mCorners);
             self.SetBoundsDirty();
         }},
        {"setUVQuad", "UNNNNNNNN", [](Self& self, RUDOLuaCall& call) { TileDeckReadQuad(call, self.mQuad.mUVs); }},
        {"setUVRect", "UNNNN", [](Self& self, RUDOLuaCall& call) { TileDeckReadRect(call, self.mQuad.mUVs); }},
        {"setSize", "UNN******",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t width = call.Next(0u), height = call.Next(0u);
             // 1/0 is an infinite pitch, as the division gives it.
             const float cellWidth = call.Next(1.0f / static_cast<float>(width));
             const float cellHeight = call.Next(1.0f / static_cast<float>(height));
             const float xOff = call.Next(0.0f), yOff = call.Next(0.0f);
             const float tileWidth = call.Next(cellWidth), tileHeight = call.Next(cellHeight);
             if (!RUDOGridSpace::IsAcceptableSize(width, height)) {
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "Grid size %u x %u refused: a grid holds at most %llu cells\n",
                                       width, height, static_cast<unsigned long long>(RUDOGridSpace::MAX_CELLS));
                 return;
             }
             self.SetSheet(static_cast<int32_t>(width), static_cast<int32_t>(height), cellWidth, cellHeight, xOff,
                           yOff, tileWidth, tileHeight);
         }},
        {"transform", "UU",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* t = TileDeckTransform(call)) {
                 self.mQuad.Transform(t->GetLocalToWorldMtx());
                 self.SetBoundsDirty();
             }
         }},
        {"transformUV", "UU",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* t = TileDeckTransform(call)) self.mQuad.TransformUVs(t->GetLocalToWorldMtx());
         }},
    });
}
