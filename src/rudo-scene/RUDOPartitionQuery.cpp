// The partition's gathers. Every query resets the buffer, visits the levels
// in order (only the cells that can hold a hit), then the oversize list and
// the global list (and, for the all-hulls query, the empty list), and lets
// each hull that passes the query mask and the query's test push itself.
#include <algorithm>

#include "rudo-scene/RUDOPartition.h"
#include "rudo-scene/RUDOPartitionResult.h"

namespace {

// A cell's list links the hulls themselves, so the next hull's address is
// known only once the current one has arrived: asking for the next link
// before the current hull is tested lets the two waits overlap instead of
// following each other (a prefetch of the list's null end is harmless).
template <class Test>
void RUDOPartitionWalkCell(RUDOPartitionCell& cell, uint32_t queryMask, Test& test) {
    for (JBLeanLink<RUDOPartitionHull>* link = cell.head; link; link = link->next) {
        __builtin_prefetch(link->next);
        RUDOPartitionHull* hull = link->owner;
        if (hull->mQueryMask & queryMask) test(*hull);
    }
}

JBMetaRect<float> RUDOPartitionBlessedRect(JBMetaRect<float> r) {
    if (r.xMin > r.xMax) std::swap(r.xMin, r.xMax);
    if (r.yMin > r.yMax) std::swap(r.yMin, r.yMax);
    return r;
}

}  // namespace

// The cells within half a cell of the rect, each once, in every level.
static void RUDOPartitionVisitLevelRect(RUDOPartitionLevel& level, const JBMetaRect<float>& r, uint32_t queryMask,
                                        void (*fn)(void*, RUDOPartitionHull&), void* ctx) {
    if (level.GetTotalCells() == 0) return;
    float h = level.GetCellSize() * 0.5f;
    RUDOPartitionCoord c0 = level.LocToCoord(r.xMin - h, r.yMin - h);
    RUDOPartitionCoord c1 = level.LocToCoord(r.xMax + h, r.yMax + h);
    int64_t columns = std::min<int64_t>(level.GetWidth(), static_cast<int64_t>(c1.x) - c0.x + 1);
    int64_t rows = std::min<int64_t>(level.GetHeight(), static_cast<int64_t>(c1.y) - c0.y + 1);
    for (int64_t row = 0; row < rows; ++row) {
        for (int64_t col = 0; col < columns; ++col) {
            RUDOPartitionCell& cell = level.GetCell(level.GetCellAddr(static_cast<int32_t>(c0.x + col),
                                                                      static_cast<int32_t>(c0.y + row)));
            for (JBLeanLink<RUDOPartitionHull>* link = cell.head; link; link = link->next) {
                __builtin_prefetch(link->next);  // as in RUDOPartitionWalkCell
                if (link->owner->mQueryMask & queryMask) fn(ctx, *link->owner);
            }
        }
    }
}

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
    auto test = [](void* p, RUDOPartitionHull& hull) {
        Ctx& c = *static_cast<Ctx*>(p);
        JBMetaRect<float> h = hull.mWorldBounds.mBox.GetRect(c.plane);
        if (h.xMin > c.rect.xMax || c.rect.xMin > h.xMax || h.yMin > c.rect.yMax || c.rect.yMin > h.yMax) return;
        hull.AddToSortBuffer(*c.buffer, 0);
    };
    for (auto& level : mLevels) RUDOPartitionVisitLevelRect(*level, rect, queryMask, test, &ctx);
    auto visit = [&](RUDOPartitionHull& hull) { test(&ctx, hull); };
    RUDOPartitionWalkCell(mOversize, queryMask, visit);
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    RUDOPartitionWalkCell(mGlobal, queryMask, all);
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
    auto test = [](void* p, RUDOPartitionHull& hull) {
        Ctx& c = *static_cast<Ctx*>(p);
        if (hull.mWorldBounds.mBox.Overlap(c.box)) hull.AddToSortBuffer(*c.buffer, 0);
    };
    JBMetaRect<float> rect = box.GetRect(mPlane);
    for (auto& level : mLevels) RUDOPartitionVisitLevelRect(*level, rect, queryMask, test, &ctx);
    auto visit = [&](RUDOPartitionHull& hull) { test(&ctx, hull); };
    RUDOPartitionWalkCell(mOversize, queryMask, visit);
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    RUDOPartitionWalkCell(mGlobal, queryMask, all);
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
    auto test = [](void* p, RUDOPartitionHull& hull) {
        Ctx& c = *static_cast<Ctx*>(p);
        if (!c.frustum->Cull(hull.mWorldBounds.mBox)) hull.AddToSortBuffer(*c.buffer, 0);
    };
    JBMetaRect<float> rect = RUDOPartitionBlessedRect(frustum.mAABB.GetRect(mPlane));
    for (auto& level : mLevels) RUDOPartitionVisitLevelRect(*level, rect, queryMask, test, &ctx);
    auto visit = [&](RUDOPartitionHull& hull) { test(&ctx, hull); };
    RUDOPartitionWalkCell(mOversize, queryMask, visit);
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    RUDOPartitionWalkCell(mGlobal, queryMask, all);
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
    for (auto& levelPtr : mLevels) {
        RUDOPartitionLevel& level = *levelPtr;
        // A level without cells holds no hull: nothing to visit.
        if (level.GetTotalCells() == 0) continue;
        float h = level.GetCellSize() * 0.5f;
        RUDOPartitionCoord c = level.LocToCoord(p.xMin - h, p.yMin + h);
        int columns = level.GetWidth() >= 2 ? 2 : 1, rows = level.GetHeight() >= 2 ? 2 : 1;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col)
                RUDOPartitionWalkCell(level.GetCell(level.GetCellAddr(c.x + col, c.y - row)), queryMask, test);
    }
    RUDOPartitionWalkCell(mOversize, queryMask, test);
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    RUDOPartitionWalkCell(mGlobal, queryMask, all);
    return buffer.Sort(RUDOPartitionResultBuffer::SORT_NONE);
}

uint32_t RUDOPartition::GatherHulls(RUDOPartitionResultBuffer& buffer, uint32_t interfaceMask, uint32_t queryMask) {
    (void)interfaceMask;
    buffer.Reset();
    auto all = [&](RUDOPartitionHull& hull) { hull.AddToSortBuffer(buffer, 0); };
    for (auto& level : mLevels)
        for (uint32_t i = 0; i < level->GetTotalCells(); ++i) RUDOPartitionWalkCell(level->GetCell(i), queryMask, all);
    RUDOPartitionWalkCell(mOversize, queryMask, all);
    RUDOPartitionWalkCell(mGlobal, queryMask, all);
    RUDOPartitionWalkCell(mEmpty, queryMask, all);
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
    for (auto& level : mLevels)
        for (uint32_t i = 0; i < level->GetTotalCells(); ++i) RUDOPartitionWalkCell(level->GetCell(i), queryMask, test);
    RUDOPartitionWalkCell(mOversize, queryMask, test);
    RUDOPartitionWalkCell(mGlobal, queryMask, test);
    return buffer.Sort(RUDOPartitionResultBuffer::SORT_NONE);
}
