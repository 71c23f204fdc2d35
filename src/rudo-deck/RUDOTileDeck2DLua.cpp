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

// A size a script asks for; refused with a report when no grid may have it.
void TileDeckSizeRefused(RUDOLuaCall& call, uint32_t width, uint32_t height) {
    RUDOLogReporter::LogF(&call, LOG_ERROR, "Grid size %u x %u refused: a grid holds at most %llu cells\n", width,
                          height, static_cast<unsigned long long>(RUDOGridSpace::MAX_CELLS));
}

}  // namespace

/// local tiles = RUDOTileDeck2D.new()
/// tiles:setSize(4, 2)                    -- the texture cut into 4 x 2 tiles, 1 the top-left
/// tiles:setRect(-0.5, -0.5, 0.5, 0.5)    -- each fills a grid cell
/// -- tiles:setTexture("tiles.png"); a grid prop then draws it: map:setDeck(tiles)
RUDO_LUA_FACE(RUDOTileDeck2D) {
    using Self = RUDOTileDeck2D;
    face.Methods({
        /// (x0: number [model units] = 0, y0: number = 0, x1: number = 0, y1: number = 0, x2: number = 0, y2: number = 0, x3: number = 0, y3: number = 0) -> nothing
        /// The four corners of the quad every tile is drawn on.
        {"setQuad", "UNNNNNNNN",
         [](Self& self, RUDOLuaCall& call) {
             TileDeckReadQuad(call, self.mQuad.mCorners);
             self.SetBoundsDirty();
         }},
        /// (xMin: number [model units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> nothing
        /// The rectangle every tile is drawn on (-0.5, -0.5, 0.5, 0.5 fills a grid cell scaled to the tile size).
        {"setRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             TileDeckReadRect(call, self.mQuad.mCorners);
             self.SetBoundsDirty();
         }},
        /// (u0: number = 0, v0: number = 0, u1: number = 0, v1: number = 0, u2: number = 0, v2: number = 0, u3: number = 0, v3: number = 0) -> nothing
        /// The texture corners within one tile's cell of the sheet, matching setQuad's corners.
        {"setUVQuad", "UNNNNNNNN", [](Self& self, RUDOLuaCall& call) { TileDeckReadQuad(call, self.mQuad.mUVs); }},
        /// (uMin: number = 0, vMin: number = 0, uMax: number = 0, vMax: number = 0) -> nothing
        /// The texture rectangle within one tile's cell of the sheet (0..1 the whole cell).
        {"setUVRect", "UNNNN", [](Self& self, RUDOLuaCall& call) { TileDeckReadRect(call, self.mQuad.mUVs); }},
        /// (width: integer [tiles] = 0, height: integer [tiles] = 0, cellWidth: number = 1 / width, cellHeight: number = 1 / height, xOff: number = 0, yOff: number = 0, tileWidth: number = cellWidth, tileHeight: number = cellHeight) -> nothing
        /// Cuts the texture into a sheet of width x height tiles, item 1 the top-left and numbered along rows; the defaults spread them over the whole texture. A sheet of more cells than a grid holds is refused with a report.
        {"setSize", "UNN******",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t width = call.Next(0u), height = call.Next(0u);
             // 1/0 is an infinite pitch, as the division gives it.
             const float cellWidth = call.Next(1.0f / static_cast<float>(width));
             const float cellHeight = call.Next(1.0f / static_cast<float>(height));
             const float xOff = call.Next(0.0f), yOff = call.Next(0.0f);
             const float tileWidth = call.Next(cellWidth), tileHeight = call.Next(cellHeight);
             if (!self.SetSheet(width, height, cellWidth, cellHeight, xOff, yOff, tileWidth, tileHeight))
                 TileDeckSizeRefused(call, width, height);
         }},
        /// (transform: RUDOTransform) -> nothing
        /// Moves the quad's corners by the transform's placement as it is now (brought up to date first).
        {"transform", "UU",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* t = TileDeckTransform(call)) {
                 self.mQuad.Transform(t->GetLocalToWorldMtx());
                 self.SetBoundsDirty();
             }
         }},
        /// (transform: RUDOTransform) -> nothing
        /// Moves the quad's texture corners by the transform's placement as it is now.
        {"transformUV", "UU",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* t = TileDeckTransform(call)) self.mQuad.TransformUVs(t->GetLocalToWorldMtx());
         }},
    });
}
