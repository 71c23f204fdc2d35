/*
 * Sorts hulls into wrapping grids of square cells, or into the empty, global and oversize lists,
 * and holds each one while it is inside. InsertHull parks a hull on the empty list and schedules
 * its update; the hull's update then calls PlaceHull, which reads its world box and picks the grid
 * or list. Changes to the levels or the plane take the same path: the hulls are pulled out to the
 * empty list, then scheduled again. Each hull also has a numbered slot in a Lua table, which
 * OnBound fills for hulls already inside.
 */
#include "rudo-scene/RUDOPartition.h"

#include <cmath>

#include "rudo-lua/RUDOLuaRuntime.h"

// --- levels -------------------------------------------------------------------------------

void RUDOPartitionLevel::Init(float cellSize, uint32_t width, uint32_t height) {
    // Callers extract every hull first: the cells are empty here.
    if (!Fits(width, height)) return;
    const uint64_t total = static_cast<uint64_t>(width) * height;
    // A zero width or height zeroes both, so 0 x 16 leaves no array and a total of 0, which marks
    // a level that takes no hulls.
    mCells.reset(total ? new RUDOPartitionCell[total] : nullptr);
    mWidth = total ? width : 0;
    mHeight = total ? height : 0;
    mCellSize = cellSize;
}

// Rounding down keeps the cells even across the origin: with size 64, x = -10 falls in column -1,
// where truncation would put it in column 0 beside x = 10.
RUDOPartitionCoord RUDOPartitionLevel::LocToCoord(float x, float y) const {
    return {static_cast<int32_t>(std::floor(x / mCellSize)), static_cast<int32_t>(std::floor(y / mCellSize))};
}

uint32_t RUDOPartitionLevel::GetCellAddr(int32_t x, int32_t y) const {
    if (mWidth == 0 || mHeight == 0) return 0;
    // The 64-bit cast keeps the remainder signed; against the unsigned width a negative x would
    // first turn into a huge number. For width 16, x = -1 leaves -1, then 15, and with y = 2 the
    // address is 15 + 2 * 16 = 47.
    int64_t cx = x % static_cast<int64_t>(mWidth), cy = y % static_cast<int64_t>(mHeight);
    if (cx < 0) cx += mWidth;
    if (cy < 0) cy += mHeight;
    return static_cast<uint32_t>(cx + cy * mWidth);
}

static RUDOPartitionCoord RUDOPartitionCentreCoord(const RUDOPartitionLevel& level, const JBBox& box, uint32_t plane) {
    JBMetaRect<float> r = box.GetRect(plane);
    return level.LocToCoord((r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f);
}

void RUDOPartitionLevel::PlaceHull(RUDOPartitionHull& hull, uint32_t plane) {
    RUDOPartitionCoord c = RUDOPartitionCentreCoord(*this, hull.mWorldBounds.mBox, plane);
    RUDOPartitionCell& cell = mCells[GetCellAddr(c.x, c.y)];
    // A hull that stays in its cell keeps its slot, and so its order; PushBack would move it to
    // the end.
    if (hull.mCell != &cell) cell.PushBack(hull);
}

JBMetaRect<float> RUDOPartitionLevel::GetCellRectFor(const JBBox& box, uint32_t plane) const {
    RUDOPartitionCoord c = RUDOPartitionCentreCoord(*this, box, plane);
    float x = static_cast<float>(c.x) * mCellSize, y = static_cast<float>(c.y) * mCellSize;
    return {x, x + mCellSize, y, y + mCellSize};
}

// Every hull of the cell leaves its partition. Leaving empties a slot and
// never shifts the others.
static void RUDOPartitionClearCell(RUDOPartitionCell& cell) {
    for (uint32_t i = 0; i < cell.SlotCount(); ++i)
        if (RUDOPartitionHull* hull = cell.Slot(i)) hull->SetPartition(nullptr);
}

void RUDOPartitionLevel::Clear() {
    for (uint32_t i = 0; i < GetTotalCells(); ++i) RUDOPartitionClearCell(mCells[i]);
}

// --- the partition: storage ----------------------------------------------------------------

RUDOPartition::RUDOPartition() { JB_RTTI_INIT(RUDOLuaObject); }

// Gives the hulls back while the cells still exist; the cells' own destructors would only unlink
// them and leave the count that InsertHull took.
RUDOPartition::~RUDOPartition() { Clear(); }

void RUDOPartition::ClearCell(RUDOPartitionCell& cell) { RUDOPartitionClearCell(cell); }

void RUDOPartition::Clear() {
    for (auto& level : mLevels) level->Clear();
    ClearCell(mOversize);
    ClearCell(mGlobal);
    ClearCell(mEmpty);
}

void RUDOPartition::MoveHulls(RUDOPartitionCell& from, RUDOPartitionCell& to, RUDOPartitionLevel* level) {
    // Appending to the cell being walked would make the walk meet the same hulls again.
    if (&from == &to) return;
    for (uint32_t i = 0; i < from.SlotCount(); ++i) {
        if (RUDOPartitionHull* hull = from.Slot(i)) {
            to.PushBack(*hull);
            hull->mLevel = level;
        }
    }
}

void RUDOPartitionLevel::ExtractHulls(RUDOPartitionCell& target) {
    for (uint32_t i = 0; i < GetTotalCells(); ++i) {
        RUDOPartitionCell& cell = mCells[i];
        for (uint32_t k = 0; k < cell.SlotCount(); ++k) {
            if (RUDOPartitionHull* hull = cell.Slot(k)) {
                target.PushBack(*hull);
                hull->mLevel = nullptr;
            }
        }
    }
}

void RUDOPartition::ExtractHulls() {
    for (auto& level : mLevels) level->ExtractHulls(mEmpty);
    MoveHulls(mOversize, mEmpty, nullptr);
    MoveHulls(mGlobal, mEmpty, nullptr);
}

void RUDOPartition::ScheduleHullUpdates(RUDOPartitionCell& cell) {
    for (uint32_t i = 0; i < cell.SlotCount(); ++i)
        if (RUDOPartitionHull* hull = cell.Slot(i)) hull->ScheduleUpdate();
}

void RUDOPartition::ReserveLevels(uint32_t count) {
    // Hulls leave first, since dropping a level would leave their mLevel pointing at freed memory.
    // New levels start without cells and take no hull until SetLevel gives them some.
    ExtractHulls();
    while (mLevels.size() > count) mLevels.pop_back();
    while (mLevels.size() < count) mLevels.emplace_back(new RUDOPartitionLevel);
    ScheduleHullUpdates(mEmpty);
}

bool RUDOPartition::SetLevel(uint32_t number, float cellSize, uint32_t width, uint32_t height) {
    if (number < 1 || number > mLevels.size()) return false;
    ExtractHulls();
    mLevels[number - 1]->Init(cellSize, width, height);
    ScheduleHullUpdates(mEmpty);
    return true;
}

void RUDOPartition::SetPlane(uint32_t plane) {
    if (plane == mPlane) return;
    ExtractHulls();
    mPlane = plane;
    ScheduleHullUpdates(mEmpty);
}

void RUDOPartition::InsertHull(RUDOPartitionHull& hull) {
    if (hull.mPartition == this) return;
    // The hold's count first: the hull may live only through its old partition.
    hull.Retain();
    if (hull.mPartition) hull.mPartition->RemoveHull(hull);
    // A mask of 0 refuses the hull. It has left its old partition by then and ends up in none.
    uint32_t mask = hull.AffirmInterfaceMask(*this);
    if (mask == 0) {
        hull.Release();
        return;
    }
    // The entry comes before the hull joins a cell: if this binds the partition, OnBound does not
    // find the hull in its walk, and AddHullEntry writes the entry itself.
    AddHullEntry(hull);
    AffirmPriority(hull);
    mEmpty.PushBack(hull);
    hull.mLevel = nullptr;
    hull.mPartition = this;
    hull.mInterfaceMask = mask;
    hull.ScheduleUpdate();
    OnInsertHull(hull);
}

void RUDOPartition::RemoveHull(RUDOPartitionHull& hull) {
    if (hull.mPartition != this) return;
    RUDOPartitionCell::Remove(hull);
    hull.mLevel = nullptr;
    hull.mPartition = nullptr;
    hull.mInterfaceMask = 0;
    // The hook runs with the hull detached but still alive. Release comes last because it may drop
    // the last count, after which the hull must not be touched.
    OnRemoveHull(hull);
    RemoveHullEntry(hull);
    hull.Release();
}

// --- the partition: its hold of its hulls ---------------------------------------------------

namespace {

// The key of the table of hulls in the partition's ref table.
const char kHullTableKey = 0;

}  // namespace

template <class F>
void RUDOPartition::ForEachHull(F&& f) {
    auto each = [&f](RUDOPartitionCell& cell) {
        for (uint32_t i = 0; i < cell.SlotCount(); ++i)
            if (RUDOPartitionHull* hull = cell.Slot(i)) f(*hull);
    };
    for (auto& level : mLevels)
        for (uint32_t i = 0; i < level->GetTotalCells(); ++i) each(level->GetCell(i));
    each(mOversize);
    each(mGlobal);
    each(mEmpty);
}

bool RUDOPartition::PushHullTable(RUDOLuaState& state, bool make) {
    lua_State* L = state;
    int top = lua_gettop(L);
    if (!make && !IsBound()) return false;
    // Binds the partition when unbound: OnBound makes the table then.
    if (!PushRefTable(state) || lua_type(L, -1) != LUA_TTABLE ||
        !RUDOLuaState::PushKeyedTable(L, top + 1, &kHullTableKey, make)) {
        lua_settop(L, top);
        return false;
    }
    lua_remove(L, top + 1);
    return true;
}

// Slots count from 1, since 0 in mHoldSlot means no entry. Freed ones go out first: with 1 to 3
// handed out and 2 given back, the next hull takes 2 and mHoldSlots stays 3. A slot is taken even
// with no runtime, so that OnBound has a place to fill later.
void RUDOPartition::AddHullEntry(RUDOPartitionHull& hull) {
    uint32_t slot;
    if (!mFreeHoldSlots.empty()) {
        slot = mFreeHoldSlots.back();
        mFreeHoldSlots.pop_back();
    } else {
        slot = ++mHoldSlots;
    }
    hull.mHoldSlot = slot;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;
    int top = lua_gettop(L);
    if (PushHullTable(state, true)) {
        int table = lua_gettop(L);
        if (hull.PushLuaUserdata(state)) lua_rawseti(L, table, static_cast<int>(slot));
    }
    lua_settop(L, top);
}

void RUDOPartition::RemoveHullEntry(RUDOPartitionHull& hull) {
    uint32_t slot = hull.mHoldSlot;
    if (slot == 0) return;
    hull.mHoldSlot = 0;
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) {
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        lua_State* L = state;
        int top = lua_gettop(L);
        if (PushHullTable(state, false)) {
            lua_pushnil(L);
            lua_rawseti(L, -2, static_cast<int>(slot));
        }
        lua_settop(L, top);
    }
    // With no hull left, the slots start again from the first.
    if (mFreeHoldSlots.size() + 1 == mHoldSlots) {
        mFreeHoldSlots.clear();
        mHoldSlots = 0;
    } else {
        mFreeHoldSlots.push_back(slot);
    }
}

void RUDOPartition::OnBound(RUDOLuaState& state) {
    if (mFreeHoldSlots.size() == mHoldSlots) return;  // no hull
    lua_State* L = state;
    int top = lua_gettop(L);
    if (PushHullTable(state, true)) {
        int table = lua_gettop(L);
        // Each hull goes to the slot it already has, so that RemoveHullEntry later clears the
        // right one.
        ForEachHull([&](RUDOPartitionHull& hull) {
            if (hull.mPartition != this || hull.mHoldSlot == 0) return;
            if (hull.PushLuaUserdata(state)) lua_rawseti(L, table, static_cast<int>(hull.mHoldSlot));
            else lua_pop(L, 1);
        });
    }
    lua_settop(L, top);
}

// Picks the finest level whose cell is at least as large as the longer side of the projected box.
// With cells of 64 and 512, a 100 x 20 box goes to 512, a 64 x 64 one to 64 and a 600 x 10 one to
// the oversize list. Placed by its centre, such a box reaches at most half a cell past its cell's
// edge.
void RUDOPartition::PlaceHull(RUDOPartitionHull& hull) {
    hull.mLevel = nullptr;
    RUDOPartitionCell* list = &mEmpty;
    const JBBounds& bounds = hull.mWorldBounds;
    if (bounds.mStatus == JBBounds::BOUNDS_GLOBAL) {
        list = &mGlobal;
    } else if (bounds.mStatus == JBBounds::BOUNDS_OK) {
        JBMetaRect<float> r = bounds.mBox.GetRect(mPlane);
        float size = std::max(std::fabs(r.xMax - r.xMin), std::fabs(r.yMax - r.yMin));
        if (size > 0.0f) {
            RUDOPartitionLevel* best = nullptr;
            for (auto& level : mLevels) {
                // A level without cells can hold nothing.
                if (level->GetTotalCells() == 0 || !(level->GetCellSize() >= size)) continue;
                if (!best || level->GetCellSize() < best->GetCellSize()) best = level.get();
            }
            if (best) {
                best->PlaceHull(hull, mPlane);
                hull.mLevel = best;
                return;
            }
            list = &mOversize;
        }
    }
    if (hull.mCell != list) list->PushBack(hull);
}

uint32_t RUDOPartition::AffirmInterfaceMask(uint32_t typeID) {
    auto it = mInterfaceMasks.find(typeID);
    if (it != mInterfaceMasks.end() && it->second) return it->second;
    uint32_t n = static_cast<uint32_t>(mInterfaceTypeIDs.size());
    // Each type takes one bit of a 32-bit mask: the first gets 1, the second 2, the third 4, and a
    // 33rd gets 0, which InsertHull takes as a refusal.
    if (n > 31) return 0;
    mInterfaceTypeIDs.push_back(typeID);
    mInterfaceMasks[typeID] = 1u << n;
    return 1u << n;
}

uint32_t RUDOPartition::GetInterfaceMask(uint32_t typeID) const {
    auto it = mInterfaceMasks.find(typeID);
    return it == mInterfaceMasks.end() ? 0 : it->second;
}

void RUDOPartition::AffirmPriority(RUDOPartitionHull& hull) {
    if (hull.mPriority != RUDOPartitionHull::PRIORITY_UNSET) return;
    // A hull keeps its first number when it changes partition. The counter wraps from 0x7FFFFFFF
    // to 0, so it never reaches PRIORITY_UNSET, which is negative.
    hull.mPriority = static_cast<int32_t>(mPriorityCounter);
    mPriorityCounter = (mPriorityCounter + 1) & 0x7FFFFFFFu;
}
