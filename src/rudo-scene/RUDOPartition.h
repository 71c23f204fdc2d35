// RUDOPartition: the spatial index of a scene. A multi-level grid: each
// level is a wrapping grid of square cells of one size, and each hull lives
// in exactly one place: the cell (under the centre of its world box) of the
// level with the smallest cell size that still holds it, or one of three
// lists: empty (empty bounds, no extent in the plane, or waiting for its
// first placement), global (global bounds) and oversize (no level takes it).
//
//     RUDOPartition* p = new RUDOPartition;
//     p->ReserveLevels(2);
//     p->SetLevel(1, 64, 16, 16);            // 16x16 cells of 64 units
//     p->SetLevel(2, 512, 4, 4);
//     p->InsertHull(*hull);                  // placed at the hull's next update
//     p->GatherHullsInRect(buffer, rect, ~0u, ~0u);
//
// The partition keeps a Lua reference on every hull it holds. Changing the
// levels or the plane moves every hull to the empty list; each is placed
// again at its next node update.
//
// Sections: levels; the partition (storage, hooks, queries).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "jb-geometry/JBFrustum.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-scene/RUDOPartitionHull.h"

class RUDOPartitionResultBuffer;

// --- levels -------------------------------------------------------------------------------

struct RUDOPartitionCoord {
    int32_t x, y;
};

class RUDOPartitionLevel {
public:
    // The most cells a level's grid holds (2048 x 2048, 128 MiB of cells):
    // a grid wraps coordinates, so no scene needs more, and a level past it
    // would take gigabytes.
    static constexpr uint32_t kMaxCells = 1u << 22;
    static bool Fits(uint32_t width, uint32_t height) { return uint64_t(width) * height <= kMaxCells; }
    // A grid that does not fit keeps the old one.
    void Init(float cellSize, uint32_t width, uint32_t height);
    // The cell under the centre of the box's projection on the plane.
    void PlaceHull(RUDOPartitionHull& hull, uint32_t plane);
    void Clear();
    void ExtractHulls(RUDOPartitionCell& target);

    RUDOPartitionCoord LocToCoord(float x, float y) const;
    // Column and row wrapped into the grid (negative ones too).
    uint32_t GetCellAddr(int32_t x, int32_t y) const;
    RUDOPartitionCell& GetCell(uint32_t addr) { return mCells[addr]; }
    uint32_t GetTotalCells() const { return mWidth * mHeight; }
    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    float GetCellSize() const { return mCellSize; }
    // The cell rect that PlaceHull picks for a box.
    JBMetaRect<float> GetCellRectFor(const JBBox& box, uint32_t plane) const;

private:
    std::unique_ptr<RUDOPartitionCell[]> mCells;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    float mCellSize = 0.0f;
};

// --- the partition ------------------------------------------------------------------------

class RUDOPartition : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOPartition)

    enum : uint32_t { PLANE_XY = 0, PLANE_XZ = 1, PLANE_YZ = 2 };

    RUDOPartition();
    ~RUDOPartition() override;

    // The type id that tags a partition in an attribute value.
    static uint32_t GetValueTypeID() { return GetTypeID(); }

    // --- virtual operations, in slot order -------------------------------------------------
    virtual void DrawDebugBack() {}
    virtual void DrawDebugFront() {}
    virtual void OnInsertHull(RUDOPartitionHull& hull) { (void)hull; }
    virtual void OnRemoveHull(RUDOPartitionHull& hull) { (void)hull; }
    virtual void PartitionNotify() {}
    // The hand-over of a view layer showing debug lines: what the debug
    // draws above read, copied for the frame (the two-thread loop).
    virtual void CaptureDebug() {}

    // --- storage --------------------------------------------------------------------------
    void InsertHull(RUDOPartitionHull& hull);
    void RemoveHull(RUDOPartitionHull& hull);
    // Gives a new userdata of the partition the Lua edges to its hulls.
    void OnBound(RUDOLuaState& state) override;
    void PlaceHull(RUDOPartitionHull& hull);
    uint32_t AffirmInterfaceMask(uint32_t typeID);
    uint32_t GetInterfaceMask(uint32_t typeID) const;
    void AffirmPriority(RUDOPartitionHull& hull);
    void Clear();
    void ExtractHulls();
    bool IsOnEmptyList(const RUDOPartitionHull& hull) const { return hull.mCell == &mEmpty; }
    bool IsOnGlobalList(const RUDOPartitionHull& hull) const { return hull.mCell == &mGlobal; }
    bool IsOnOversizeList(const RUDOPartitionHull& hull) const { return hull.mCell == &mOversize; }

    // Levels are numbered from 1. Both move every hull to the empty list and
    // schedule their updates. A level number outside the reserved ones is
    // ignored.
    // The most levels a partition holds (each a grid of its own).
    static constexpr uint32_t kMaxLevels = 1u << 12;
    void ReserveLevels(uint32_t count);
    bool SetLevel(uint32_t number, float cellSize, uint32_t width, uint32_t height);
    void SetPlane(uint32_t plane);
    uint32_t GetPlane() const { return mPlane; }
    uint32_t GetLevelCount() const { return static_cast<uint32_t>(mLevels.size()); }
    RUDOPartitionLevel& GetLevel(uint32_t index) { return *mLevels[index]; }

    // --- queries (each resets the buffer and returns its count) ----------------------------
    uint32_t GatherHullsForPoint(RUDOPartitionResultBuffer& buffer, const JBMetaVec3D<float>& point,
                                 uint32_t interfaceMask, uint32_t queryMask);
    uint32_t GatherHullsInRect(RUDOPartitionResultBuffer& buffer, JBMetaRect<float> rect, uint32_t interfaceMask,
                               uint32_t queryMask);
    uint32_t GatherHullsInBox(RUDOPartitionResultBuffer& buffer, JBBox box, uint32_t interfaceMask,
                              uint32_t queryMask);
    uint32_t GatherHullsInFrustum(RUDOPartitionResultBuffer& buffer, const JBFrustum& frustum,
                                  uint32_t interfaceMask, uint32_t queryMask);
    uint32_t GatherHulls(RUDOPartitionResultBuffer& buffer, uint32_t interfaceMask, uint32_t queryMask);
    // Keys are the sortable entry distances; the direction is used as given.
    uint32_t GatherHullsForRay(RUDOPartitionResultBuffer& buffer, const JBMetaVec3D<float>& origin,
                               const JBMetaVec3D<float>& direction, uint32_t interfaceMask, uint32_t queryMask);

private:
    static void ScheduleHullUpdates(RUDOPartitionCell& cell);
    template <class F>
    void ForEachHull(F&& f);

    // The partition's hold of each of its hulls: a count, and in Lua the
    // hull's userdata at the hull's slot (mHoldSlot) of the table of hulls,
    // an array in the partition's ref table. The hulls' userdata, fields and
    // listeners so live as long as the partition's userdata, and are
    // collected with it, at 8 bytes or so a hull (a retain of each would
    // cost an entry in the retain list, its index and the ref table). The
    // count is the hold's own: at the runtime's close, what holds the
    // partition is dropped, and the partition gives its hulls back when it
    // goes.
    void AddHullEntry(RUDOPartitionHull& hull);
    void RemoveHullEntry(RUDOPartitionHull& hull);
    // Pushes the table of hulls (made when `make`, the partition bound
    // first); false, with nothing pushed, when there is none.
    bool PushHullTable(RUDOLuaState& state, bool make);
    std::vector<uint32_t> mFreeHoldSlots;
    uint32_t mHoldSlots = 0;  // slots handed out, the free ones included
    static void ClearCell(RUDOPartitionCell& cell);
    static void MoveHulls(RUDOPartitionCell& from, RUDOPartitionCell& to, RUDOPartitionLevel* level);

    std::vector<std::unique_ptr<RUDOPartitionLevel>> mLevels;
    RUDOPartitionCell mEmpty;
    RUDOPartitionCell mGlobal;
    RUDOPartitionCell mOversize;
    std::vector<uint32_t> mInterfaceTypeIDs;
    std::map<uint32_t, uint32_t> mInterfaceMasks;
    uint32_t mPriorityCounter = 0;
    uint32_t mPlane = PLANE_XY;
};
