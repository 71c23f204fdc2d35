// The screen-coverage particle system: the sprites drawn as the base draws
// them, then every sprite's square projected onto the coverage grid.
#include "kesp-fx/DQParticleSystemEx.h"

#include <algorithm>
#include <cmath>

#include "jb-math/JBMatrix4x4.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"

void DQParticleSystemEx::Draw(int32_t subPrimID) {
    RUDOParticleSystem::Draw(subPrimID);
    if (!IsDrawnVisible() || !GetDrawingDeck() || IsDrawnClear() || !mCoverageGrid.Get()) return;
    MarkCoverage();
}

void DQParticleSystemEx::MarkCoverage() {
    RUDOGrid* grid = mCoverageGrid.Get();
    RUDODeck* deck = GetDrawingDeck();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!grid || !deck || !gfx) return;
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    const JBLeanArray<YUTParticleSprite>& ring = captured ? mRenderSprites : mSprites;
    uint32_t count = captured ? mRenderSpriteCount : mSpriteCount;
    const uint32_t capacity = static_cast<uint32_t>(ring.Size());
    if (count > capacity) count = capacity;  // every slot is live; their order does not matter here
    const double width = grid->mWidth, height = grid->mHeight;
    JBMatrix4x4 local, toDisplay;
    local.Init(GetDrawingLocalToWorldMtx());
    JBMatrix4x4::Multiply(toDisplay, local, gfx->GetGfxState().GetMtx(RUDOGfxStateCPUCache::WORLD_TO_DISPLAY_MTX));
    // A display coordinate's column or row, clamped to the grid.
    auto cellOf = [](float display, double cells) {
        const double at = (double(display) * 0.5 + 0.5) * cells;
        return static_cast<int32_t>(std::clamp(at, 0.0, cells));
    };
    for (uint32_t i = 0; i < count; ++i) {
        const YUTParticleSprite& s = ring[i];
        if (double(s.mColor[3]) < 0.01) continue;
        if (double(s.mScale[0]) < 0.00001 || double(s.mScale[1]) < 0.00001 || double(s.mScale[2]) < 0.00001)
            continue;
        JBBox box = deck->GetBounds(s.mDeckIndex - 1u).mBox;
        box.Scale(JBMetaVec3D<float>{s.mScale[0], s.mScale[1], 0.0f});
        const float r = box.GetMaxExtent() * mCoverageScale;
        JBMetaVec3D<float> low{s.mLoc[0] - r, s.mLoc[1] - r, s.mLoc[2]};
        JBMetaVec3D<float> high{s.mLoc[0] + r, s.mLoc[1] + r, s.mLoc[2]};
        toDisplay.Transform(low);
        toDisplay.Transform(high);
        const int32_t col0 = cellOf(low.x, width), row0 = cellOf(low.y, height);
        const int32_t col1 = cellOf(high.x, width), row1 = cellOf(high.y, height);
        for (int32_t row = row0; row <= row1; ++row)
            for (int32_t col = col0; col <= col1; ++col) grid->SetTile(col, row, 1u);
    }
}
