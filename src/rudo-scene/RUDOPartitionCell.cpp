#include "rudo-scene/RUDOPartitionCell.h"

#include "rudo-scene/RUDOPartitionHull.h"

RUDOPartitionCell::~RUDOPartitionCell() {
    for (RUDOPartitionHull* hull : mSlots)
        if (hull) hull->mCell = nullptr;
}

void RUDOPartitionCell::PushBack(RUDOPartitionHull& hull) {
    Remove(hull);
    // Squeezing touches every hull kept, so it waits until the empty slots
    // are at least as many: each costs one move at most, once.
    uint32_t holes = SlotCount() - mCount;
    if (holes >= 8 && holes >= mCount) Squeeze();
    hull.mCell = this;
    hull.mCellSlot = SlotCount();
    mSlots.push_back(&hull);
    ++mCount;
}

void RUDOPartitionCell::Remove(RUDOPartitionHull& hull) {
    RUDOPartitionCell* cell = hull.mCell;
    if (!cell) return;
    cell->mSlots[hull.mCellSlot] = nullptr;
    hull.mCell = nullptr;
    if (--cell->mCount == 0) cell->mSlots.clear();
}

void RUDOPartitionCell::Squeeze() {
    uint32_t kept = 0;
    for (RUDOPartitionHull* hull : mSlots) {
        if (!hull) continue;
        hull->mCellSlot = kept;
        mSlots[kept++] = hull;
    }
    mSlots.resize(kept);
}
