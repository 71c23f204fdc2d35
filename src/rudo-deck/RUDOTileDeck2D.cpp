/*
 * Draws one tile out of a texture sheet by keeping a single quad and moving its texture
 * coordinates. SetSheet stores the layout, and Draw turns the item index into a cell and the cell
 * into a tile rectangle. That rectangle becomes the scale and offset given to the shared quad.
 * CopyDrawnItems hands the same state to the copy made for drawing.
 */
#include "rudo-deck/RUDOTileDeck2D.h"

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

RUDOTileDeck2D::RUDOTileDeck2D() {
    JB_RTTI_INIT(RUDODeck, RUDOMaterialBatchHolder, RUDOGridSpace);
    mQuad.mCorners.Init(-0.5f, -0.5f, 0.5f, 0.5f);
    mQuad.mUVs.Init(-0.5f, -0.5f, 0.5f, 0.5f);
}

bool RUDOTileDeck2D::SetSheet(uint32_t width, uint32_t height, float cellWidth, float cellHeight, float xOff,
                              float yOff, float tileWidth, float tileHeight) {
    if (!IsAcceptableSize(width, height)) return false;
    mWidth = static_cast<int32_t>(width);
    mHeight = static_cast<int32_t>(height);
    mCellWidth = cellWidth;
    mCellHeight = cellHeight;
    mXOff = xOff;
    mYOff = yOff;
    mTileWidth = tileWidth;
    mTileHeight = tileHeight;
    return true;
}

void RUDOTileDeck2D::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDOTileDeck2D& to = static_cast<RUDOTileDeck2D&>(copy);
    CopyDrawnBatchesTo(to);
    // A few values, some of them set through the grid space's own face:
    // copied at every hand-over.
    (void)changed;
    to.mQuad = mQuad;
    to.mXOff = mXOff;
    to.mYOff = mYOff;
    to.mCellWidth = mCellWidth;
    to.mCellHeight = mCellHeight;
    to.mTileWidth = mTileWidth;
    to.mTileHeight = mTileHeight;
    to.mWidth = mWidth;
    to.mHeight = mHeight;
    to.mShape = mShape;
    to.mRepeat = mRepeat;
}

JBBounds RUDOTileDeck2D::GetBounds(uint32_t) {
    JBBounds bounds;
    // The index plays no part because the tiles share one set of corners. Code that changes the
    // corners must mark the bounds dirty, as the script face does.
    bounds.Init(mQuad.mCorners.GetBounds());
    return bounds;
}

void RUDOTileDeck2D::Draw(uint32_t index) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    // These exits come before the material push, so Push and Pop stay paired.
    if (!gfx || !materials || mWidth <= 0 || mHeight <= 0) return;
    RUDOGfxState& state = gfx->GetGfxState();
    RUDOTexturedQuad::BindVertexFormat();
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    const JBMetaRect<float> r = GetTileRect(CellAddrToCoord(static_cast<int32_t>(index)));
    materials->Push(GetMaterial(index, true));
    materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    materials->LoadGfxState();
    // For a tile spanning x 0.25 to 0.5 and y 0 to 0.5, the centre is (0.375, 0.25). A stored
    // corner (-0.5, 0.5) then lands at 0.375 - 0.125 = 0.25 and 0.25 - 0.25 = 0.
    const float w = r.xMax - r.xMin, h = r.yMax - r.yMin;
    // The unit UV square's (u, v) lands at (centre.x + w u, centre.y - h v):
    // the corner with the larger y gets the tile's smaller v.
    mQuad.Draw(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, r.xMin + w * 0.5f, r.yMin + h * 0.5f, w, -h);
    materials->Pop();
}
