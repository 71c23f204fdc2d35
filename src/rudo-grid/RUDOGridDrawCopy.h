// RUDOGridDrawCopy: a grid as a frame of the two-thread loop draws it. The
// hand-over (the update thread waiting) copies the grid's geometry and
// tiles, and resolves a fancy grid's cell colours (packed values or palette
// slots, whose colour nodes scripts animate) into plain colours; the frame
// then reads only the copy while scripts go on calling setTile, resizing
// the grid or recolouring its palette.
//
//     copy.Take(prop->GetGrid());                  // at the hand-over
//     const RUDOGrid* grid = copy.GetGrid();       // in the frame
//     JBColorVec c;
//     if (copy.GetCellColor(addr, c)) ...          // a fancy grid's cell
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-math/JBColorVec.h"
#include "rudo-grid/RUDOGrid.h"

class RUDOGridDrawCopy {
public:
    // The grid's state of now; null drops the copy (nothing to draw).
    void Take(const RUDOGrid* grid);
    // The copy; null before a Take of a grid.
    const RUDOGrid* GetGrid() const { return mShown ? mGrid.Get() : nullptr; }
    // Whether the grid copied was a fancy one, and then the colour its
    // cell `addr` had (as RUDOFancyGrid::GetCellColor gave it).
    bool GetCellColor(uint32_t addr, JBColorVec& color) const;

private:
    JBStrongPtr<RUDOGrid> mGrid;
    bool mShown = false;
    bool mFancy = false;
    std::vector<JBColorVec> mColors;
    // What the fancy grid answers for an address past its colour buffer.
    JBColorVec mOutside;
};
