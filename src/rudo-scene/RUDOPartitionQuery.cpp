// The partition's gathers. Every query resets the buffer, visits the levels
// in order (only the cells that can hold a hit), then the oversize list and
// the global list (and, for the all-hulls query, the empty list), and lets
// each hull that passes the query mask and the query's test push itself.
#include <algorithm>

#include "rudo-scene/RUDOPartition.h"
#include "rudo-scene/RUDOPartitionResult.h"

namespace {

// The hulls one walk visits, in visiting order. Collecting them first reads
// only the cells' arrays; the walk then knows every hull far ahead and asks
// for its memory early, so the waits for hulls the caches have not seen
// since the last frame overlap instead of following each other. Walks may
// nest (a hull's test could run another query): each takes the thread's
// spare array, or a new one while the spare is out.
class RUDOPartitionVisit {
public:
    RUDOPartitionVisit() { mHulls.swap(Spare()); }
    ~RUDOPartitionVisit() {
        mHulls.clear();
        Spare().swap(mHulls);
    }
    RUDOPartitionVisit(const RUDOPartitionVisit&) = delete;
    RUDOPartitionVisit& operator=(const RUDOPartitionVisit&) = delete;

    size_t Size() const { return mHulls.size(); }

    void AddCell(const RUDOPartitionCell& cell) {
        RUDOPartitionHull* const* slots = cell.Slots();
        for (uint32_t i = 0, n = cell.SlotCount(); i < n; ++i)
            if (slots[i]) mHulls.push_back(slots[i]);
    }

    // Tests every collected hull that passes the query mask, in order, and
    // empties the collection. A hull's own fields (its table pointer, masks
    // and world bounds lie at its start) are asked for first; a few hulls
    // later, once they have arrived, its world matrix, which its result
    // record reads through the table pointer.
    template <class Test>
    void Run(uint32_t queryMask, Test&& test) {
        constexpr size_t kHullAhead = 12, kMatrixAhead = 6;
        const size_t n = mHulls.size();
        RUDOPartitionHull* const* hulls = mHulls.data();
        for (size_t i = 0; i < n; ++i) {
            if (i + kHullAhead < n) {
                const RUDOPartitionHull* ahead = hulls[i + kHullAhead];
                __builtin_prefetch(ahead);
                __builtin_prefetch(reinterpret_cast<const char*>(&ahead->mWorldBounds + 1) - 1);
            }
            if (i + kMatrixAhead < n) {
                const RUDOTransformBase* base = hulls[i + kMatrixAhead];
                __builtin_prefetch(&base->GetLocalToWorldMtx().m[9]);
            }
            RUDOPartitionHull* hull = hulls[i];
            if (hull->mQueryMask & queryMask) test(*hull);
        }
        mHulls.clear();
    }

private:
    static std::vector<RUDOPartitionHull*>& Spare() {
        thread_local std::vector<RUDOPartitionHull*> spare;
        return spare;
    }
    std::vector<RUDOPartitionHull*> mHulls;
};

JBMetaRect<float> RUDOPartitionBlessedRect(JBMetaRect<float> r) {
    if (r.xMin > r.xMax) std::swap(r.xMin, r.xMax);
    if (r.yMin > r.yMax) std::swap(r.yMin, r.yMax);
    return r;
}

// The cells within half a cell of the rect, each once, in every level.
void RUDOPartitionCollectLevelRect(RUDOPartitionLevel& level, const JBMetaRect<float>& r,
                                   RUDOPartitionVisit& visit) {
    if (level.GetTotalCells() == 0) return;
    float h = level.GetCellSize() * 0.5f;
    RUDOPartitionCoord c0 = level.LocToCoord(r.xMin - h, r.yMin - h);
    RUDOPartitionCoord c1 = level.LocToCoord(r.xMax + h, r.yMax + h);
    int64_t columns = std::min<int64_t>(level.GetWidth(), static_cast<int64_t>(c1.x) - c0.x + 1);
    int64_t rows = std::min<int64_t>(level.GetHeight(), static_cast<int64_t>(c1.y) - c0.y + 1);
    for (int64_t row = 0; row < rows; ++row)
        for (int64_t col = 0; col < columns; ++col)
            visit.AddCell(level.GetCell(
                level.GetCellAddr(static_cast<int32_t>(c0.x + col), static_cast<int32_t>(c0.y + row))));
}

// The levels' cells under the rect, then the oversize list, each hull
// through `test`; then the global list, each hull through `all`.
template <class Test, class All>
void RUDOPartitionVisitRect(std::vector<std::unique_ptr<RUDOPartitionLevel>>& levels, RUDOPartitionCell& oversize,
                            RUDOPartitionCell& global, const JBMetaRect<float>& rect, uint32_t queryMask,
                            RUDOPartitionResultBuffer& buffer, Test&& test, All&& all) {
    RUDOPartitionVisit visit;
    for (auto& level : levels) RUDOPartitionCollectLevelRect(*level, rect, visit);
    visit.AddCell(oversize);
    // Most hulls of the cells under a view's rect are in it: room for them
    // all at once (grown a record at a time, the buffer would double, and
    // hold the old array beside the new one while it moves).
    buffer.Reserve(visit.Size());
    visit.Run(queryMask, test);
    visit.AddCell(global);
    visit.Run(queryMask, all);
}

}  // namespace

uint32_t RUDOPartition::GatherHullsInRect(RUDOPartitionResultBuffer& buffer, JBMetaRect<float> rect,
                                          uint32_t interfaceMask, uint32_t queryMask) {
    (void)interfaceMask;
    buffer.Reset();
    rect = RUDOPartitionBlessedRect(rect);
    uint32_t plane = mPlane;
    struct Ctx {
        RUDOPartitionResultBuffer* buffer;
        JBMetaRect<float> rect;
        uint32_t plane;
    } ctx{&buffer, rect, plane};
    auto test = [&ctx](RUDOPartitionHull& hull) {
        const Ctx& c = ctx;
        JBMetaRect<float> h = hull.mWorldBounds.mBox.GetRect(c.plane);
        if (h.xMin > c.rect.xMax || c.rect.xMin > h.xMax || h.yMin > c.rect.yMax || c.rect.yMin > h.yMax) return;
        hull.AddToSortBuffer(*c.buffer, 0);
    };
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    RUDOPartitionVisitRect(mLevels, mOversize, mGlobal, rect, queryMask, buffer, test, all);
    return buffer.Sort(RUDOPartitionResultBuffer::SORT_NONE);
}

uint32_t RUDOPartition::GatherHullsInBox(RUDOPartitionResultBuffer& buffer, JBBox box, uint32_t interfaceMask,
                                         uint32_t queryMask) {
    (void)interfaceMask;
    buffer.Reset();
    box.Bless();
    struct Ctx {
        RUDOPartitionResultBuffer* buffer;
        JBBox box;
    } ctx{&buffer, box};
    auto test = [&ctx](RUDOPartitionHull& hull) {
        if (hull.mWorldBounds.mBox.Overlap(ctx.box)) hull.AddToSortBuffer(*ctx.buffer, 0);
    };
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    RUDOPartitionVisitRect(mLevels, mOversize, mGlobal, box.GetRect(mPlane), queryMask, buffer, test, all);
    return buffer.Sort(RUDOPartitionResultBuffer::SORT_NONE);
}

uint32_t RUDOPartition::GatherHullsInFrustum(RUDOPartitionResultBuffer& buffer, const JBFrustum& frustum,
                                             uint32_t interfaceMask, uint32_t queryMask) {
    (void)interfaceMask;
    buffer.Reset();
    struct Ctx {
        RUDOPartitionResultBuffer* buffer;
        const JBFrustum* frustum;
    } ctx{&buffer, &frustum};
    auto test = [&ctx](RUDOPartitionHull& hull) {
        if (!ctx.frustum->Cull(hull.mWorldBounds.mBox)) hull.AddToSortBuffer(*ctx.buffer, 0);
    };
    JBMetaRect<float> rect = RUDOPartitionBlessedRect(frustum.mAABB.GetRect(mPlane));
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    RUDOPartitionVisitRect(mLevels, mOversize, mGlobal, rect, queryMask, buffer, test, all);
    return buffer.Sort(RUDOPartitionResultBuffer::SORT_NONE);
}

uint32_t RUDOPartition::GatherHullsForPoint(RUDOPartitionResultBuffer& buffer, const JBMetaVec3D<float>& point,
                                            uint32_t interfaceMask, uint32_t queryMask) {
    (void)interfaceMask;
    buffer.Reset();
    auto test = [&](RUDOPartitionHull& hull) {
        if (hull.mWorldBounds.mBox.Contains(point) && hull.Inside(point, 0.0f)) hull.AddToSortBuffer(buffer, 0);
    };
    JBBox pointBox;
    pointBox.Init(point);
    JBMetaRect<float> p = pointBox.GetRect(mPlane);
    RUDOPartitionVisit visit;
    for (auto& levelPtr : mLevels) {
        RUDOPartitionLevel& level = *levelPtr;
        // A level without cells holds no hull: nothing to visit.
        if (level.GetTotalCells() == 0) continue;
        float h = level.GetCellSize() * 0.5f;
        RUDOPartitionCoord c = level.LocToCoord(p.xMin - h, p.yMin + h);
        int columns = level.GetWidth() >= 2 ? 2 : 1, rows = level.GetHeight() >= 2 ? 2 : 1;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col)
                visit.AddCell(level.GetCell(level.GetCellAddr(c.x + col, c.y - row)));
    }
    visit.AddCell(mOversize);
    visit.Run(queryMask, test);
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    visit.AddCell(mGlobal);
    visit.Run(queryMask, all);
    return buffer.Sort(RUDOPartitionResultBuffer::SORT_NONE);
}

uint32_t RUDOPartition::GatherHulls(RUDOPartitionResultBuffer& buffer, uint32_t interfaceMask, uint32_t queryMask) {
    (void)interfaceMask;
    buffer.Reset();
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    RUDOPartitionVisit visit;
    for (auto& level : mLevels)
        for (uint32_t i = 0; i < level->GetTotalCells(); ++i) visit.AddCell(level->GetCell(i));
    visit.AddCell(mOversize);
    visit.AddCell(mGlobal);
    visit.AddCell(mEmpty);
    visit.Run(queryMask, all);
    return buffer.Sort(RUDOPartitionResultBuffer::SORT_NONE);
}

uint32_t RUDOPartition::GatherHullsForRay(RUDOPartitionResultBuffer& buffer, const JBMetaVec3D<float>& origin,
                                          const JBMetaVec3D<float>& direction, uint32_t interfaceMask,
                                          uint32_t queryMask) {
    (void)interfaceMask;
    buffer.Reset();
    auto test = [&](RUDOPartitionHull& hull) {
        float t = 0.0f;
        if (hull.mWorldBounds.mBox.IntersectRay(origin, direction, t))
            hull.AddToSortBuffer(buffer, RUDOSortableFloatKey(t));
    };
    RUDOPartitionVisit visit;
    for (auto& level : mLevels)
        for (uint32_t i = 0; i < level->GetTotalCells(); ++i) visit.AddCell(level->GetCell(i));
    visit.AddCell(mOversize);
    visit.AddCell(mGlobal);
    visit.Run(queryMask, test);
    return buffer.Sort(RUDOPartitionResultBuffer::SORT_NONE);
}
