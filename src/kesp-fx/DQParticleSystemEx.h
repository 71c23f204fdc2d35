// DQParticleSystemEx: a particle system that also marks, each drawn frame,
// the part of the display its sprites cover in a tile grid the script
// gives it. The grid spans the whole display (display x and y from -1 to 1
// onto columns 0..W and rows 0..H); each sprite stamps the cells under a
// square of its item's largest extent times the coverage scale with 1.
// The pass never clears the grid: scripts fill it with 0 before the frames
// they want to measure.
#pragma once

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

    RUDOLuaSharedPtr<RUDOGrid> mCoverageGrid;
    float mCoverageScale = 1.0f;
};
