// RUDOPartitionCell: the hulls of one partition cell (or of one of the
// partition's lists), in the order they joined.
//
// An array of slots rather than a list linked through the hulls: a query
// walking a cell knows the hulls well ahead of the one it tests and asks for
// their memory early, where a linked list would show each next hull only
// once the current one had arrived (a cache miss per hull, one after the
// other). Each hull knows its slot, so leaving is constant time: the slot is
// emptied, and the empty slots are squeezed out, the order kept, when they
// come to outnumber the hulls (at the next hull that joins), or dropped at
// once when the cell becomes empty.
//
//     cell.PushBack(hull);                       // leaves its old cell first
//     for (uint32_t i = 0; i < cell.SlotCount(); ++i)
//         if (RUDOPartitionHull* h = cell.Slot(i)) ...;
//     RUDOPartitionCell::Remove(hull);
#pragma once

#include <cstdint>
#include <vector>

class RUDOPartitionHull;

class RUDOPartitionCell {
public:
    RUDOPartitionCell() = default;
    RUDOPartitionCell(const RUDOPartitionCell&) = delete;
    RUDOPartitionCell& operator=(const RUDOPartitionCell&) = delete;
    // The hulls still held are let go (they name no cell any more).
    ~RUDOPartitionCell();

    // Takes the hull out of the cell it is in (this one too), then appends it.
    void PushBack(RUDOPartitionHull& hull);
    // Takes the hull out of its cell; a hull in none is left alone.
    static void Remove(RUDOPartitionHull& hull);

    uint32_t Count() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    // Slots, in order; an empty one holds null. A walk that moves hulls out
    // goes on by index: leaving never shifts the slots.
    uint32_t SlotCount() const { return static_cast<uint32_t>(mSlots.size()); }
    RUDOPartitionHull* Slot(uint32_t i) const { return mSlots[i]; }
    RUDOPartitionHull* const* Slots() const { return mSlots.data(); }

private:
    // Drops the empty slots, the order kept, renumbering the hulls moved.
    void Squeeze();

    std::vector<RUDOPartitionHull*> mSlots;
    uint32_t mCount = 0;
};
