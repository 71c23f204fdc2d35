/*
 * Take snapshots a grid into a plain RUDOGrid that is made once and reused, with the resolved
 * colours in a vector beside it, and GetCellColor answers from that vector. A null grid only
 * clears the flags, so the old copy stays allocated but hidden.
 */
#include "rudo-grid/RUDOGridDrawCopy.h"

#include "rudo-grid/RUDOFancyGrid.h"

void RUDOGridDrawCopy::Take(const RUDOGrid* grid) {
    mShown = grid != nullptr;
    mFancy = false;
    if (!grid) return;
    if (!mGrid) mGrid.Set(new RUDOGrid());
    mGrid->CopyForDrawing(*grid);
    const RUDOFancyGrid* fancy = AsType<RUDOFancyGrid>(static_cast<const RTTIBase*>(grid));
    if (!fancy) {
        mColors.clear();
        return;
    }
    mFancy = true;
    // Every cell a draw may ask for: the colour buffer follows the size.
    const uint64_t cells = RUDOGrid::IsAcceptableSize(grid->mWidth, grid->mHeight)
                               ? uint64_t(uint32_t(grid->mWidth)) * uint64_t(uint32_t(grid->mHeight))
                               : 0;
    // The larger count wins, so tiles left over from a bigger size still have a colour each.
    const uint32_t count = static_cast<uint32_t>(cells > grid->GetTileCount() ? cells : grid->GetTileCount());
    mColors.resize(count);
    for (uint32_t addr = 0; addr < count; ++addr) mColors[addr] = fancy->GetCellColor(addr);
    mOutside = fancy->GetCellColor(0xFFFFFFFFu);
}

bool RUDOGridDrawCopy::GetCellColor(uint32_t addr, JBColorVec& color) const {
    if (!mShown || !mFancy) return false;
    color = addr < mColors.size() ? mColors[addr] : mOutside;
    return true;
}
