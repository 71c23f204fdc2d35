/*
 * Draws a block of grid cells as one deck item, by giving the second deck a fresh model matrix for
 * each visible cell. Draw and GetBounds both shift the region to its offset, so the two
 * calculations must agree. A drawn copy gets its own grid and the second deck's drawn copy, so
 * drawing it does not read the live grid.
 */
#include "rudo-deck/RUDOMetaTileDeck2D.h"

#include "rudo-gfx/RUDOGfxMgr.h"

void RUDOMetaTileDeck2D::Draw(uint32_t index) {
    RUDOGrid* grid = GetGrid();
    RUDODeck* deck = GetDeck();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    const uint64_t count = mMetaTiles.Size();
    if (count == 0 || !grid || !deck || !gfx || grid->mWidth <= 0 || grid->mHeight <= 0) return;
    // Item indices wrap: with three meta tiles, index 4 draws meta tile 1. The count check above
    // keeps the modulo from dividing by zero.
    const RUDOMetaTile& m = mMetaTiles[index % count];
    RUDOGfxState& state = gfx->GetGfxState();
    // Held by value because the loop overwrites the state's matrix, and every cell must start from
    // the original.
    const JBMatrix4x4 model = state.GetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
    const float w = grid->mTileWidth;
    const float h = grid->mTileHeight;
    // With first column 2, tile width 16 and offset 5, dx is -27, which moves the corner at 32 to
    // 5.
    const float dx = m.mXOff - static_cast<float>(m.mFirstX) * w;
    const float dy = m.mYOff - static_cast<float>(m.mFirstY) * h;
    // The 64-bit counters can step past a last cell of INT32_MAX without overflowing.
    for (int64_t y = m.mFirstY; y <= m.mLastY; ++y) {
        for (int64_t x = m.mFirstX; x <= m.mLastX; ++x) {
            const RUDOGridCoord c(static_cast<int32_t>(x), static_cast<int32_t>(y));
            const RUDOGridCoord wrapped = grid->WrapCoord(c.x, c.y);
            const uint32_t tile = grid->GetTile(wrapped.x, wrapped.y);
            // Cells name items as the grid props read them; no flip or turn here.
            if (tile == 0 || (tile & RUDOGrid::TILE_HIDE)) continue;
            // Uses the unwrapped coordinate, so repeated cells land beside the originals instead
            // of on top of them.
            const JBMetaVec3D<float> p = grid->GetTilePoint3D(c, RUDOGridSpace::TILE_CENTER, 0.0f);
            // model . T(p + d) . S(w, h)
            JBMatrix4x4 cell = model;
            for (int r = 0; r < 3; ++r) {
                const float c0 = model.At(r, 0), c1 = model.At(r, 1);
                cell.At(r, 3) = model.At(r, 3) + (p.x + dx) * c0 + (p.y + dy) * c1;
                cell.At(r, 0) = c0 * w;
                cell.At(r, 1) = c1 * h;
            }
            state.SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, cell);
            // Tile 0 means empty, so stored numbers are one above the deck's item index: tile 1
            // draws item 0.
            deck->Draw((tile & RUDOGrid::TILE_INDEX_MASK) - 1u);
        }
    }
}

JBBounds RUDOMetaTileDeck2D::GetBounds(uint32_t index) {
    RUDOGrid* grid = GetGrid();
    const uint64_t count = mMetaTiles.Size();
    if (!grid || count == 0) return JBBounds();
    const RUDOMetaTile& m = mMetaTiles[index % count];
    JBMetaRect<float> r =
        grid->GetCellRangeRect(RUDOGridCoord(m.mFirstX, m.mFirstY), RUDOGridCoord(m.mLastX, m.mLastY));
    // xMax must be moved before xMin is overwritten: 32 to 64 with offset 5 becomes 5 to 37, the
    // width kept.
    r.xMax += m.mXOff - r.xMin;
    r.xMin = m.mXOff;
    r.yMax += m.mYOff - r.yMin;
    r.yMin = m.mYOff;
    JBBounds b;
    b.Init(r);
    return b;
}

JBBounds RUDOMetaTileDeck2D::GetBounds() {
    const uint64_t count = mMetaTiles.Size();
    if (!GetGrid() || count == 0) return JBBounds();
    JBBox box = GetBounds(0u).mBox;
    for (uint64_t i = 1; i < count; ++i) box.Grow(GetBounds(static_cast<uint32_t>(i)).mBox);
    JBBounds b;
    b.Init(box);
    return b;
}

void RUDOMetaTileDeck2D::CopyDrawnItems(RUDODeck& copy, bool) {
    RUDOMetaTileDeck2D& to = static_cast<RUDOMetaTileDeck2D&>(copy);
    CopyItems(to.mMetaTiles, mMetaTiles);
    if (const RUDOGrid* grid = mGrid.Get()) {
        // A grid the copy already has is refilled, not replaced.
        if (!to.mGrid) to.mGrid.Set(&to, new RUDOGrid());
        to.mGrid->CopyForDrawing(*grid);
    } else {
        to.mGrid.Set(&to, nullptr);
    }
    RUDODeck* deck = mDeck.Get();
    to.mDeck.Set(&to, deck ? deck->CaptureDrawnCopy() : nullptr);
}

bool RUDOMetaTileDeck2D::SetMetaTile(uint64_t index, int32_t x, int32_t y, int32_t width, int32_t height, float xOff,
                                     float yOff) {
    if (index >= mMetaTiles.Size()) return false;
    RUDOMetaTile& m = mMetaTiles[index];
    m.mFirstX = x;
    m.mFirstY = y;
    // The last cell is inclusive: x 2 and width 4 end at 5, while width 0 ends at 1 and Draw's
    // loop never runs. The sum must fit in 32 bits, which the script face ensures by limiting its
    // numbers.
    m.mLastX = x + width - 1;
    m.mLastY = y + height - 1;
    m.mXOff = xOff;
    m.mYOff = yOff;
    SetBoundsDirty();
    return true;
}
