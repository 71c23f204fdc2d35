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
    if (!IsDrawnVisible() || !GetDrawingDeck() || IsDrawnClear()) return;
    MarkCoverage();
}

void DQParticleSystemEx::HandOverMarks() {
    if (mRenderMarked && mRenderGrid)
        for (int32_t row = 0; row <= mRenderRows; ++row)
            for (int32_t col = 0; col <= mRenderColumns; ++col)
                if (mRenderMarks[size_t(row) * size_t(mRenderColumns + 1) + size_t(col)])
                    mRenderGrid->SetTile(col, row, 1u);
    mRenderMarked = false;
}

void DQParticleSystemEx::CaptureRenderTable() {
    // Found hidden, the system captures no state, but its marks still go.
    HandOverMarks();
    RUDOParticleSystem::CaptureRenderTable();
}

void DQParticleSystemEx::CaptureRenderState() {
    RUDOParticleSystem::CaptureRenderState();
    HandOverMarks();
    RUDOGrid* grid = mCoverageGrid.Get();
    mRenderGrid.Set(grid);
    mRenderColumns = grid ? std::max(grid->mWidth, 0) : 0;
    mRenderRows = grid ? std::max(grid->mHeight, 0) : 0;
    mRenderCoverageScale = mCoverageScale;
    mRenderMarks.assign(grid ? size_t(mRenderColumns + 1) * size_t(mRenderRows + 1) : 0u, 0u);
}

void DQParticleSystemEx::MarkCoverage() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    // The flag first, and each side's fields read only on its own path.
    if (render && render->UsesCapturedState()) {
        if (RUDOGrid* grid = mRenderGrid.Get())
            MarkCoverage({grid, mRenderSprites, mRenderSpriteCount, double(mRenderColumns), double(mRenderRows),
                          mRenderCoverageScale, true});
    } else if (RUDOGrid* grid = mCoverageGrid.Get()) {
        MarkCoverage({grid, mSprites, mSpriteCount, double(grid->mWidth), double(grid->mHeight), mCoverageScale, false});
    }
}

void DQParticleSystemEx::MarkCoverage(const CoverageView& view) {
    RUDOGrid* grid = view.grid;
    RUDODeck* deck = GetDrawingDeck();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!deck || !gfx) return;
    const JBLeanArray<YUTParticleSprite>& ring = view.ring;
    uint32_t count = view.count;
    const uint32_t capacity = static_cast<uint32_t>(ring.Size());
    if (count > capacity) count = capacity;  // every slot is live; their order does not matter here
    const double width = view.width, height = view.height;
    const float scale = view.scale;
    const bool captured = view.captured;
    // The frame's marks wait in its copy; the one-thread loop marks the grid.
    auto mark = [&](int32_t col, int32_t row) {
        if (!captured) return grid->SetTile(col, row, 1u);
        mRenderMarks[size_t(row) * size_t(mRenderColumns + 1) + size_t(col)] = 1u;
        mRenderMarked = true;
    };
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
        const float r = box.GetMaxExtent() * scale;
        JBMetaVec3D<float> low{s.mLoc[0] - r, s.mLoc[1] - r, s.mLoc[2]};
        JBMetaVec3D<float> high{s.mLoc[0] + r, s.mLoc[1] + r, s.mLoc[2]};
        toDisplay.Transform(low);
        toDisplay.Transform(high);
        const int32_t col0 = cellOf(low.x, width), row0 = cellOf(low.y, height);
        const int32_t col1 = cellOf(high.x, width), row1 = cellOf(high.y, height);
        for (int32_t row = row0; row <= row1; ++row)
            for (int32_t col = col0; col <= col1; ++col) mark(col, row);
    }
}
