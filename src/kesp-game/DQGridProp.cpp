/*
 * Draws a range of tile-map cells, each with its own matrix. DrawGridRange walks the cells row by
 * row, both ends included, and skips those with nothing to show. For the rest it joins TileMtx
 * with the prop's world matrix, loads the result into the graphics state and draws the deck item.
 */
#include "kesp-game/DQGridProp.h"

#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-grid/RUDOGrid.h"

JBMetaAffine3D<float> DQGridProp::TileMtx(uint32_t tile, JBMetaVec2D<float> p, float tileWidth, float tileHeight) {
    JBMetaAffine3D<float> t;
    t.Ident();
    t.m[0] = (tile & RUDOGrid::TILE_X_FLIP) ? -tileWidth : tileWidth;
    t.m[4] = (tile & RUDOGrid::TILE_Y_FLIP) ? -tileHeight : tileHeight;
    t.m[9] = p.x;
    t.m[10] = p.y;
    t.m[11] = -p.y;
    return t;
}

void DQGridProp::DrawGridRange(RUDOGridCoord first, RUDOGridCoord last) {
    const RUDOGrid* grid = GetDrawingGrid();
    RUDODeck* deck = GetDrawingDeck();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    // Returns before BeginDrawBatch, so begin and end stay paired.
    if (!grid || !deck || !gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    JBMetaAffine3D<float> w;
    const JBMatrix4x4 m = GetWorldDrawingMtx();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) w.At(r, c) = m.At(r, c);

    deck->BeginDrawBatch();
    for (int32_t y = first.y; y <= last.y; ++y) {
        for (int32_t x = first.x; x <= last.x; ++x) {
            const uint32_t tile = grid->GetTileAtAddr(static_cast<uint32_t>(grid->GetCellAddr(x, y)));
            // 0 is an empty cell; bit 31 (hidden) makes the value negative.
            if (static_cast<int32_t>(tile) <= 0) continue;
            const JBMetaVec2D<float> p = grid->GetTilePoint(RUDOGridCoord(x, y), RUDOGridSpace::TILE_CENTER);
            JBMetaAffine3D<float> a;
            // The tile is placed in the prop's space first, then carried into the world by w.
            JBMetaAffine3D<float>::Multiply(a, TileMtx(tile, p, grid->mTileWidth, grid->mTileHeight), w);
            state.SetAffineMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, a);
            state.RefreshShader();
            // Tile 0 means empty, so tile 1 draws deck item 0.
            deck->Draw((tile & RUDOGrid::TILE_INDEX_MASK) - 1u);
        }
    }
    deck->EndDrawBatch();
}
