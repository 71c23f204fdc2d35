// The tiled quad deck and the quad grid deck.
#include "rudo-deck/RUDOTiledQuadDeck.h"

#include <algorithm>
#include <cmath>

#include "jb-gfx/JGLEnum.h"
#include "rudo-deck/RUDOStretchDeck.h"
#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-grid/RUDOGrid.h"

namespace {

// Pushes the item's material with the deck shader unless it has one.
bool TiledQuadPushMaterial(RUDOMaterialBatchHolder& holder, uint32_t index) {
    // On false nothing has been pushed, so a caller must Pop only after true.
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!materials) return false;
    materials->Push(holder.GetMaterial(index, true));
    materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    materials->LoadGfxState();
    return true;
}

}  // namespace

// --- tiled quad deck -----------------------------------------------------------

RUDOTiledQuadDeck::RUDOTiledQuadDeck() {
    JB_RTTI_INIT(RUDODeck, RUDOMaterialBatchHolder);
    mUVRect.Init(0.0f, 0.0f, 1.0f, 1.0f);
    mRect.Init(0.0f, 0.0f, 1.0f, 1.0f);
}

void RUDOTiledQuadDeck::Draw(uint32_t index) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOTexturedQuad::BindVertexFormat();
    if (!TiledQuadPushMaterial(*this, index)) return;
    RUDOGfxState& state = gfx->GetGfxState();
    // Each axis scale is the length of that axis's row in the model matrix, so rotation does not
    // disturb it: a row (0, 3, 0) gives 3. Lengths carry no sign, so a mirrored axis still yields
    // a positive tile count.
    const JBMatrix4x4& model = state.GetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
    float s[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float* v = model.m + axis * 4;
        s[axis] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    JBMatrix4x4 unscale;
    unscale.Ident();
    // A collapsed axis has nothing to take back.
    for (int axis = 0; axis < 3; ++axis) unscale.m[axis * 5] = s[axis] != 0.0f ? 1.0f / s[axis] : 1.0f;
    JBMatrix4x4 toWorld, toClip;
    // The inverse scale acts before the model matrix, which leaves rotation and translation in
    // place while tile corners keep their unscaled size. The scale removed here comes back in
    // DrawTiles as the number of copies.
    JBMatrix4x4::Multiply(toWorld, unscale, model);
    JBMatrix4x4::Multiply(toClip, toWorld, state.GetMtx(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX));
    state.SetVertexTransformMtx(toClip);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    DrawTiles(s[0], s[1]);
    RUDOMaterialMgr::Get()->Pop();
}

// Expects the material and transforms to be bound already, as Draw does. The condition is written
// as a negation so that a NaN scale is turned away too. A scale of 0 on either axis lays no tiles.
void RUDOTiledQuadDeck::DrawTiles(float sx, float sy) const {
    // More copies than the float counters can step through: nothing, not an endless loop.
    if (!(sx < RUDOStretchDeck::MAX_TILES && sy < RUDOStretchDeck::MAX_TILES)) return;
    // The absolute value keeps the tile size positive when the edges were given in reverse. The
    // texture spans below keep their sign, so a reversed UV rectangle mirrors the picture in each
    // tile.
    const float tw = std::fabs(mRect.xMax - mRect.xMin), th = std::fabs(mRect.yMax - mRect.yMin);
    // Scaling the minimum corner makes the tiles cover the same span as the stretched rectangle
    // would. With x from -16 to 16 and a scale of 4, tiling starts at -64 and four tiles of 32 end
    // at 64.
    const float ox = sx * mRect.xMin, oy = sy * mRect.yMin;
    const float du = mUVRect.xMax - mUVRect.xMin, dv = mUVRect.yMax - mUVRect.yMin;
    RUDOTexturedQuad quad;
    for (float c = 0.0f; c < sx; c += 1.0f) {
        // This is 1 for a whole column and the remainder for the last. A scale of 2.5 gives 1, 1
        // and 0.5. The same fraction shortens both the corners and the UVs, so a cut tile shows
        // part of the picture instead of squeezing it.
        const float fx = std::min(sx - c, 1.0f);
        for (float r = 0.0f; r < sy; r += 1.0f) {
            const float fy = std::min(sy - r, 1.0f);
            quad.mCorners.Init(ox + c * tw, oy + r * th, ox + (c + fx) * tw, oy + (r + fy) * th);
            quad.SetUVs(mUVRect.xMin, mUVRect.yMin, mUVRect.xMin + fx * du, mUVRect.yMin + fy * dv);
            quad.Draw();
        }
    }
}

// --- quad grid deck ------------------------------------------------------------

RUDOQuadGridDeck::RUDOQuadGridDeck() {
    JB_RTTI_INIT(RUDODeck, RUDOMaterialBatchHolder);
    mUVRect.Init(0.0f, 0.0f, 1.0f, 1.0f);
}

// Set takes the owning object, so the grid is let go here while this deck can still be passed as
// the owner.
RUDOQuadGridDeck::~RUDOQuadGridDeck() { mGrid.Set(this, nullptr); }

JBBounds RUDOQuadGridDeck::GetBounds(uint32_t) {
    JBBounds bounds;
    const RUDOGrid* grid = mGrid.Get();
    if (!grid) return bounds;
    const float w = static_cast<float>(grid->mWidth) * grid->mCellWidth;
    const float h = static_cast<float>(grid->mHeight) * grid->mCellHeight;
    JBBox box;
    // Ordering the two ends keeps the minimum below the maximum when a cell size is negative: 4
    // cells of -16 give -64 to 0.
    box.mMin.Init(std::min(0.0f, w), std::min(0.0f, h), 0.0f);
    box.mMax.Init(std::max(0.0f, w), std::max(0.0f, h), 0.0f);
    bounds.Init(box);
    return bounds;
}

void RUDOQuadGridDeck::Draw(uint32_t) {
    const RUDOGrid* grid = mGrid.Get();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    // The size test also keeps the divisions by width and height below away from zero.
    if (!grid || !gfx || grid->mWidth <= 0 || grid->mHeight <= 0) return;
    const int32_t width = grid->mWidth, height = grid->mHeight;
    // With a UV range of 0 to 1 and 4 columns, each cell gets 0.25, so column 2 shows 0.5 to 0.75.
    // The share follows the cell's position, so skipped cells leave holes without shifting the
    // picture.
    const float du = (mUVRect.xMax - mUVRect.xMin) / static_cast<float>(width);
    const float dv = (mUVRect.yMax - mUVRect.yMin) / static_cast<float>(height);
    RUDOGfxState& state = gfx->GetGfxState();
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_DISPLAY_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    if (!TiledQuadPushMaterial(*this, 0)) return;
    const float cw = grid->mCellWidth, ch = grid->mCellHeight;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            if (grid->GetTile(c, r) == 0) continue;
            const float x0 = static_cast<float>(c) * cw, x1 = x0 + cw;
            const float y0 = static_cast<float>(r) * ch, y1 = y0 + ch;
            const float u0 = mUVRect.xMin + static_cast<float>(c) * du, u1 = u0 + du;
            const float v0 = mUVRect.yMin + static_cast<float>(r) * dv, v1 = v0 + dv;
            // The counts must match what is written below: 4 vertices and 6 indices. A refusal
            // leaves only the column loop, so the next row still tries and the Pop at the end is
            // reached.
            if (!state.BeginPrim(JGL_PRIM_TRIANGLES, 4, 6)) break;
            const uint32_t color = state.GetFinalColor32();
            const float corners[4][4] = {{x0, y1, u0, v1}, {x1, y1, u1, v1}, {x1, y0, u1, v0}, {x0, y0, u0, v0}};
            for (const float* p : corners) {
                state.WriteVtx(p[0], p[1], 0.0f, 1.0f);
                state.WriteUV(p[2], p[3]);
                state.WriteColor32(color);
            }
            // The two triangles share the diagonal from corner 0 to corner 2 and wind the same
            // way.
            for (uint16_t i : {0, 3, 2, 0, 2, 1}) state.WriteIndex(i);
            state.EndPrim();
        }
    RUDOMaterialMgr::Get()->Pop();
}

// --- drawn copies --------------------------------------------------------------

namespace {
// The copy's own grid, made on first need, as `grid` stands now.
void QuadDeckCopyGrid(RUDOLuaObject& owner, RUDOLuaSharedPtr<RUDOGrid>& to, const RUDOGrid* grid) {
    // Clearing the copy's grid matters here, or it would go on drawing the one from an earlier
    // hand-over.
    if (!grid) {
        to.Set(&owner, nullptr);
        return;
    }
    // The grid is created once and then refreshed in place, so later hand-overs reuse the object.
    if (!to) to.Set(&owner, new RUDOGrid());
    to->CopyForDrawing(*grid);
}
}  // namespace

void RUDOTiledQuadDeck::CopyDrawnItems(RUDODeck& copy, bool) {
    // The cast relies on the copy being of this same class, which is what NewDrawnCopy creates.
    RUDOTiledQuadDeck& to = static_cast<RUDOTiledQuadDeck&>(copy);
    CopyDrawnBatchesTo(to);
    to.mUVRect = mUVRect;
    to.mRect = mRect;
}

void RUDOQuadGridDeck::CopyDrawnItems(RUDODeck& copy, bool) {
    RUDOQuadGridDeck& to = static_cast<RUDOQuadGridDeck&>(copy);
    CopyDrawnBatchesTo(to);
    to.mUVRect = mUVRect;
    QuadDeckCopyGrid(to, to.mGrid, mGrid.Get());
}
