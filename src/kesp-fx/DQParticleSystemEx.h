// DQParticleSystemEx: a particle system that also marks, each drawn frame,
// the part of the display its sprites cover in a tile grid the script
// gives it. The grid spans the whole display (display x and y from -1 to 1
// onto columns 0..W and rows 0..H); each sprite stamps the cells under a
// square of its item's largest extent times the coverage scale with 1.
// The pass never clears the grid: scripts fill it with 0 before the frames
// they want to measure. In the two-thread loop the frame marks a copy of
// its own, sized as the grid was at the hand-over, and the marks reach the
// script's grid at the next hand-over that finds the system (the update
// thread waiting): scripts never see the grid change under them.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-particles/RUDOParticleSystem.h"

class DQParticleSystemEx : public RUDOParticleSystem {
public:
    RUDO_LUA_FACTORY_CLASS(DQParticleSystemEx)
    DQParticleSystemEx() { JB_RTTI_INIT(RUDOParticleSystem); }

    void Draw(int32_t subPrimID) override;
    // The coverage pass alone, under the graphics state's current
    // world-to-display matrix.
    void MarkCoverage();
    void CaptureRenderTable() override;
    void CaptureRenderState() override;

    RUDOLuaSharedPtr<RUDOGrid> mCoverageGrid;
    float mCoverageScale = 1.0f;

private:
    // The last frame's marks into the grid they were made for.
    void HandOverMarks();

    // What one pass reads: the hand-over's copies on the render thread, the
    // live fields in the one-thread loop, so that neither path reads what
    // the other thread writes.
    struct CoverageView {
        RUDOGrid* grid;
        const JBLeanArray<YUTParticleSprite>& ring;
        uint32_t count;
        double width, height;
        float scale;
        bool captured;
    };
    void MarkCoverage(const CoverageView& view);

    // Render side: the grid, its size and the scale of the hand-over, and
    // the cells marked, one flag per (column, row) the pass can stamp
    // (0..width by 0..height).
    JBStrongPtr<RUDOGrid> mRenderGrid;
    int32_t mRenderColumns = 0, mRenderRows = 0;
    float mRenderCoverageScale = 1.0f;
    std::vector<uint8_t> mRenderMarks;
    bool mRenderMarked = false;
};
