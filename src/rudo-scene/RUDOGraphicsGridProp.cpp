/*
 * Draws a grid of deck tiles, either the range of cells in view or one cell named by its address.
 * Draw sets up the graphics state, picks the range and hands it to DrawGridRange, which gives each
 * shown tile its own model-to-world matrix inside one deck batch. AddToSortBuffer walks a view
 * range found the same way and pushes each shown cell with an address that Draw can turn back into
 * a coordinate. Drawing reads the captured grid and deck when the render manager uses captured
 * state, while sorting and bounds read the live ones.
 */
#include "rudo-scene/RUDOGraphicsGridProp.h"

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-grid/RUDOFancyGrid.h"
#include "rudo-scene/RUDOPartitionResult.h"

namespace {

// A tile is drawn when it names an item and is not hidden.
bool GridPropTileDrawn(uint32_t tile) { return tile != 0 && (tile & RUDOGrid::TILE_HIDE) == 0; }

}  // namespace

const RUDOGrid* RUDOGraphicsGridProp::GetDrawingGrid() const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render && render->UsesCapturedState() ? mRenderGrid.GetGrid() : GetGrid();
}

bool RUDOGraphicsGridProp::GetDrawingCellColor(const RUDOGrid& grid, uint32_t addr, JBColorVec& color) const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) return mRenderGrid.GetCellColor(addr, color);
    const RUDOFancyGrid* fancy = AsType<RUDOFancyGrid>(static_cast<const RTTIBase*>(&grid));
    if (!fancy) return false;
    color = fancy->GetCellColor(addr);
    return true;
}

void RUDOGraphicsGridProp::GetViewRange(const RUDOGrid& grid, RUDODeck& deck, RUDOGridCoord& first,
                                        RUDOGridCoord& last) {
    first = last = RUDOGridCoord(-1, -1);
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    GetGridRangeInView(captured ? RenderRecord().mWorldToLocalMtx : GetWorldToLocalMtx(), &grid, &deck, first, last);
}

void RUDOGraphicsGridProp::Draw(int32_t subPrimID) {
    const RUDOGrid* grid = GetDrawingGrid();
    RUDODeck* deck = GetDrawingDeck();
    // These checks come before LoadGfxState, so once the material batch is pushed the function
    // runs through to PopGfxState, which takes it off again.
    if (!IsDrawnVisible() || !deck || !grid || IsDrawnClear()) return;
    LoadGfxState();
    LoadUVTransform();
    RUDOGridCoord first, last;
    // RUDOGraphicsPropBase::AddToSortBuffer pushes 0xFFFFFFFF, which is -1 as an int32_t and
    // stands for the whole view here.
    if (subPrimID == -1) GetViewRange(*grid, *deck, first, last);
    else first = last = grid->CellAddrToCoord(subPrimID);
    DrawGridRange(first, last);
    PopGfxState();
}

void RUDOGraphicsGridProp::DrawGridRange(RUDOGridCoord first, RUDOGridCoord last) {
    const RUDOGrid* grid = GetDrawingGrid();
    RUDODeck* deck = GetDrawingDeck();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!grid || !deck || !gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    const float tw = grid->mTileWidth;
    const float th = grid->mTileHeight;

    JBMetaAffine3D<float> w;
    JBMatrix4x4 m = GetWorldDrawingMtx();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) w.At(r, c) = m.At(r, c);
    // Taken before the loop because SetPenColorVec below overwrites the state's pen: modulating
    // that one instead would compound, two cells of 0.5 giving 0.5 and then 0.25 of the prop's
    // colour.
    const JBColorVec pen = state.mState.mPenColor;

    deck->BeginDrawBatch();
    for (int32_t y = first.y; y <= last.y; ++y) {
        for (int32_t x = first.x; x <= last.x; ++x) {
            const int32_t addr = grid->GetCellAddr(x, y);
            const uint32_t tile = grid->GetTileAtAddr(static_cast<uint32_t>(addr));
            if (!GridPropTileDrawn(tile)) continue;
            // The position is asked for with the raw x and y, not the wrapped cell, so a repeated
            // tile is placed where that repeat appears in the view.
            const JBMetaVec2D<float> p = grid->GetTilePoint(RUDOGridCoord(x, y), RUDOGridSpace::TILE_CENTER);
            const float sx = (tile & RUDOGrid::TILE_X_FLIP) ? -tw : tw;
            const float sy = (tile & RUDOGrid::TILE_Y_FLIP) ? -th : th;
            JBMetaAffine3D<float> a = w;
            for (int r = 0; r < 3; ++r) {
                const float w0 = w.At(r, 0);
                const float w1 = w.At(r, 1);
                // With an identity world matrix and 32 by 32 tiles, an unflipped turn gives the x
                // and y columns (0, 32) and (-32, 0); an x flip changes the second to (32, 0).
                if (tile & RUDOGrid::TILE_TURN) {
                    // The tile's x axis runs along the cell's y axis, its y
                    // axis along the cell's negative x axis.
                    a.At(r, 0) = sy * w1;
                    a.At(r, 1) = -sx * w0;
                } else {
                    a.At(r, 0) = sx * w0;
                    a.At(r, 1) = sy * w1;
                }
                a.At(r, 3) = w.At(r, 3) + p.x * w0 + p.y * w1;
            }
            state.SetAffineMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, a);
            JBColorVec cell;
            if (GetDrawingCellColor(*grid, static_cast<uint32_t>(addr), cell)) {
                JBColorVec c = pen;
                c.Modulate(cell);
                state.SetPenColorVec(c);
            }
            deck->Draw((tile & RUDOGrid::TILE_INDEX_MASK) - 1u);
        }
    }
    deck->EndDrawBatch();
}

void RUDOGraphicsGridProp::AddToSortBuffer(RUDOPartitionResultBuffer& buffer, uint32_t key) {
    RUDOGrid* grid = GetGrid();
    RUDODeck* deck = GetDeck();
    if (!(mFlags & FLAGS_EXPAND_FOR_SORT) || !grid || !deck) {
        RUDOGraphicsPropBase::AddToSortBuffer(buffer, key);
        return;
    }
    const JBMetaAffine3D<float>& l = GetLocalToWorldMtx();
    RUDOGridCoord first, last;
    GetViewRange(*grid, *deck, first, last);
    for (int32_t y = first.y; y <= last.y; ++y) {
        for (int32_t x = first.x; x <= last.x; ++x) {
            const RUDOGridCoord wrapped = grid->WrapCoord(x, y);
            const uint32_t tile = grid->GetTile(wrapped.x, wrapped.y);
            if (!GridPropTileDrawn(tile)) continue;
            const int32_t id = grid->GetCellAddrForCoord(RUDOGridCoord(x, y));
            JBMetaVec3D<float> p = grid->GetTilePoint3D(RUDOGridCoord(x, y), RUDOGridSpace::TILE_CENTER, 0.0f);
            JBBox box = deck->GetBounds((tile & RUDOGrid::TILE_INDEX_MASK) - 1u).mBox;
            box.Offset(p);
            box.Transform(l);
            // The point must stay local until the box has been offset by it; only then is it
            // turned into the world position that goes with the result.
            l.Transform(p);
            buffer.PushResult(this, key, static_cast<uint32_t>(id), mPriority, p, box);
        }
    }
}

JBBounds RUDOGraphicsGridProp::GetModelBounds() {
    RUDOGrid* grid = GetGrid();
    JBBounds bounds;
    if (!grid) return bounds;
    // A repeating grid is not confined to its frame, so the frame would be too small a bound.
    if (grid->mRepeat != 0) {
        bounds.mStatus = JBBounds::BOUNDS_GLOBAL;
        return bounds;
    }
    bounds.Init(grid->GetFrame());
    return bounds;
}
