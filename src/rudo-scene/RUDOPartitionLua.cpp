// The partition's script face: levels and plane, and the queries, which
// sort their results and return the hulls one result each, or in a table
// the script passes (any number of them; one result each stops at what one
// call can return, with an error).
#include <cmath>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-scene/RUDOPartitionResult.h"
#include "rudo-scene/RUDOSceneNumbers.h"

namespace {

struct RUDOPartitionSortArgs {
    uint32_t mode;
    float sx, sy, sz, sp;
    uint32_t interfaceMask, queryMask;
};

RUDOPartitionSortArgs RUDOPartitionReadSortArgs(RUDOLuaCall& call, uint32_t defaultMode) {
    RUDOPartitionSortArgs a;
    a.mode = RUDOSceneToU32(call.Next(static_cast<double>(defaultMode)));
    a.sx = call.Next(0.0f);
    a.sy = call.Next(0.0f);
    a.sz = call.Next(0.0f);
    a.sp = call.Next(1.0f);
    a.interfaceMask = RUDOSceneToU32(call.Next(-1.0));
    a.queryMask = RUDOSceneToU32(call.Next(-1.0));
    return a;
}

// The result table a list query fills: a table as the last argument after
// the partition, or 0. Read before the other arguments, which take their
// defaults where the table stands.
int RUDOPartitionResultTable(RUDOLuaCall& call) {
    const int top = lua_gettop(call.GetLuaState());
    return top >= call.Position() && lua_type(call.GetLuaState(), top) == LUA_TTABLE ? top : 0;
}

// Sorts what the gather found and returns the hulls: into the result table
// (which is returned) when there is one, else one result each. Without a
// table, results beyond what one call can return raise an error the script
// can catch; it is raised once the buffer has gone back to the pool.
template <class Gather>
void RUDOPartitionReturnList(RUDOLuaCall& call, int table, const RUDOPartitionSortArgs& a, const char* method,
                             Gather gather) {
    uint32_t refused = 0;
    {
        RUDOPartitionResultHandle buffer = RUDOPartitionResultMgr::Affirm()->Acquire();
        buffer->Reset();
        gather(*buffer);
        if (buffer->GetCount() > 0) {
            buffer->GenerateKeys(a.mode, a.sx, a.sy, a.sz, a.sp);
            buffer->Sort(a.mode);
        }
        const int results = buffer->ReturnHulls(call, table);
        if (results < 0) refused = buffer->GetCount();
        else call.Returned(results);
    }
    if (refused)
        luaL_error(call, "%s: %u hulls are more results than one call can return (pass a table to receive them)",
                   method, refused);
}

// A direction of length 0 cannot be normalised: false.
bool RUDOPartitionNormalise(JBMetaVec3D<float>& d) {
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 0.0f)) return false;
    d.x /= length;
    d.y /= length;
    d.z /= length;
    return true;
}

RUDOPartitionResultHandle RUDOPartitionBuffer() { return RUDOPartitionResultMgr::Affirm()->Acquire(); }

}  // namespace

/// local partition = RUDOPartition.new()
/// partition:reserveLevels(1)
/// partition:setLevel(1, 64, 16, 16)                   -- cells of 64 world units, 16 x 16 of them
/// local found = { partition:hullListForPoint(10, 20) }   -- the props under a point
/// -- layer:setLayerPartition(partition) draws its props
RUDO_LUA_FACE(RUDOPartition) {
    using T = RUDOPartition;
    using V3 = JBMetaVec3D<float>;
    face.Constants({
        /// Partition plane (the default): hulls are placed in cells by x and y, for a 2D game.
        {"PLANE_XY", T::PLANE_XY},
        /// Partition plane: hulls are placed by x and z (a ground plane seen from above).
        {"PLANE_XZ", T::PLANE_XZ},
        /// Partition plane: hulls are placed by y and z.
        {"PLANE_YZ", T::PLANE_YZ},
    });
    face.Methods({
        /// () -> nothing
        /// Takes every hull (prop) out of the partition.
        {"clear", "U", [](T& self, RUDOLuaCall&) { self.Clear(); }},
        /// (typeID: integer = 0) -> mask: integer
        /// The query mask bit given to a hull class (by RUDOClass.getTypeID()), to pass as interfaceMask so a query finds only that class; 0 when no hull of it was inserted yet, all bits for type 0.
        {"getInterfaceMask", "U*",
         [](T& self, RUDOLuaCall& call) {
             uint32_t typeID = RUDOSceneToU32(call.Next(0.0));
             call.Return(static_cast<double>(typeID == 0 ? 0xFFFFFFFFu : self.GetInterfaceMask(typeID)));
         }},
        /// (count: integer = 0) -> nothing
        /// How many levels of cells the partition has (set each with setLevel; without levels every hull sits on one list, which is slow to query). Hulls are placed again at their next update; a count over the limit is refused with a report.
        {"reserveLevels", "U*",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, T::kMaxLevels, "count")) self.ReserveLevels(count);
         }},
        /// (level: integer [1-based] = 1, cellSize: number [world units] = 1, width: integer [cells] = 0, height: integer [cells] = 0) -> nothing
        /// Lays out a level as a grid of width x height square cells (wrapping over the world); a hull goes to the smallest level whose cells fit it. A level not reserved, or too many cells, is refused with a report.
        {"setLevel", "U****",
         [](T& self, RUDOLuaCall& call) {
             using L = RUDOPartitionLevel;
             uint32_t number = RUDOSceneToU32(call.Next(1.0));
             float cellSize = call.Next(1.0f);
             uint32_t width, height;
             if (!call.NextCount(width, L::kMaxCells, "width") || !call.NextCount(height, L::kMaxCells, "height"))
                 return;
             if (!L::Fits(width, height)) {
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "setLevel: %u x %u cells refused: at most %u cells\n", width,
                                       height, L::kMaxCells);
                 return;
             }
             if (!self.SetLevel(number, cellSize, width, height))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "setLevel: level %u is not reserved (%u levels)\n", number,
                                       self.GetLevelCount());
         }},
        /// (plane: number = PLANE_XY) -> nothing
        /// Which two world axes the cells lie along (PLANE_*); a change places every hull again at its next update.
        {"setPlane", "U*", [](T& self, RUDOLuaCall& call) { self.SetPlane(RUDOSceneToU32(call.Next(0.0))); }},
        /// (x: number [world units] = 0, y: number = 0, z: number = 0, sortMode: number = SORT_PRIORITY_ASCENDING, xScale: number = 0, yScale: number = 0, zScale: number = 0, priorityScale: number = 1, interfaceMask: integer = all, queryMask: integer = all) -> hull: RUDOPartitionHull or nothing
        /// The one hull at the point (in its bounds and its deck's shape) with the greatest sort key: by default the highest priority, the prop drawn on top. Turn a pointer position into world units with the layer's wndToWorld first.
        {"hullForPoint", "UNN********",
         [](T& self, RUDOLuaCall& call) {
             V3 p = call.Next(V3{0, 0, 0});
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_PRIORITY_ASCENDING);
             RUDOPartitionResultHandle buffer = RUDOPartitionBuffer();
             if (self.GatherHullsForPoint(*buffer, p, a.interfaceMask, a.queryMask) == 0) return;
             buffer->GenerateKeys(a.mode, a.sx, a.sy, a.sz, a.sp);
             call.Return(buffer->FindBest());
         }},
        /// (x: number = 0, y: number = 0, z: number = 0, dx: number = 0, dy: number = 0, dz: number = 0, interfaceMask: integer = all, queryMask: integer = all) -> hull: RUDOPartitionHull or nothing
        /// Of the hulls whose bounds the ray from (x, y, z) along (dx, dy, dz) enters, the one it enters farthest along; nothing for a direction of 0.
        {"hullForRay", "UNN******",
         [](T& self, RUDOLuaCall& call) {
             V3 origin = call.Next(V3{0, 0, 0}), dir = call.Next(V3{0, 0, 0});
             uint32_t interfaceMask = RUDOSceneToU32(call.Next(-1.0)), queryMask = RUDOSceneToU32(call.Next(-1.0));
             if (!RUDOPartitionNormalise(dir)) return;
             RUDOPartitionResultHandle buffer = RUDOPartitionBuffer();
             if (self.GatherHullsForRay(*buffer, origin, dir, interfaceMask, queryMask) == 0) return;
             call.Return(buffer->FindBest());
         }},
        // The list queries: a table as the last argument receives the
        // results (and is returned) instead of one result per hull.
        /// (sortMode: number = SORT_NONE, xScale: number = 0, yScale: number = 0, zScale: number = 0, priorityScale: number = 1, interfaceMask: integer = all, queryMask: integer = all, results: table = nil) -> hull: RUDOPartitionHull...
        /// Every hull, sorted by the sort mode (SORT_* of RUDOPartitionViewLayer), one result each; with a table as the last argument the hulls fill it and the table is returned (needed for more hulls than one call can return, which raise an error otherwise).
        {"hullList", "U*******",
         [](T& self, RUDOLuaCall& call) {
             const int table = RUDOPartitionResultTable(call);
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_NONE);
             RUDOPartitionReturnList(call, table, a, "hullList", [&](RUDOPartitionResultBuffer& buffer) {
                 self.GatherHulls(buffer, a.interfaceMask, a.queryMask);
             });
         }},
        /// (xMin: number [world units] = 0, yMin: number = 0, zMin: number = 0, xMax: number = 0, yMax: number = 0, zMax: number = 0, sortMode: number = SORT_NONE, xScale: number = 0, yScale: number = 0, zScale: number = 0, priorityScale: number = 1, interfaceMask: integer = all, queryMask: integer = all, results: table = nil) -> hull: RUDOPartitionHull...
        /// The hulls whose bounds touch the box, sorted, one result each or into the table given last.
        {"hullListForBox", "UNNNN*********",
         [](T& self, RUDOLuaCall& call) {
             const int table = RUDOPartitionResultTable(call);
             V3 lo = call.Next(V3{0, 0, 0}), hi = call.Next(V3{0, 0, 0});
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_NONE);
             JBBox box;
             box.mMin = lo;
             box.mMax = hi;
             RUDOPartitionReturnList(call, table, a, "hullListForBox", [&](RUDOPartitionResultBuffer& buffer) {
                 self.GatherHullsInBox(buffer, box, a.interfaceMask, a.queryMask);
             });
         }},
        /// (x: number [world units] = 0, y: number = 0, z: number = 0, sortMode: number = SORT_NONE, xScale: number = 0, yScale: number = 0, zScale: number = 0, priorityScale: number = 1, interfaceMask: integer = all, queryMask: integer = all, results: table = nil) -> hull: RUDOPartitionHull...
        /// The hulls at the point (in their bounds and their deck's shape), sorted, one result each or into the table given last.
        {"hullListForPoint", "UNN********",
         [](T& self, RUDOLuaCall& call) {
             const int table = RUDOPartitionResultTable(call);
             V3 p = call.Next(V3{0, 0, 0});
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_NONE);
             RUDOPartitionReturnList(call, table, a, "hullListForPoint", [&](RUDOPartitionResultBuffer& buffer) {
                 self.GatherHullsForPoint(buffer, p, a.interfaceMask, a.queryMask);
             });
         }},
        /// (x: number = 0, y: number = 0, z: number = 0, dx: number = 0, dy: number = 0, dz: number = 0, sortMode: number = 3, xScale: number = 0, yScale: number = 0, zScale: number = 0, priorityScale: number = 1, interfaceMask: integer = all, queryMask: integer = all, results: table = nil) -> hull: RUDOPartitionHull...
        /// The hulls whose bounds the ray enters, nearest first by default (mode 3 sorts by entry distance), one result each or into the table given last; a direction of 0 finds nothing (a given table is emptied).
        {"hullListForRay", "UNN***********",
         [](T& self, RUDOLuaCall& call) {
             const int table = RUDOPartitionResultTable(call);
             V3 origin = call.Next(V3{0, 0, 0}), dir = call.Next(V3{0, 0, 0});
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_KEY_ASCENDING);
             // No direction finds nothing (a given table is emptied).
             const bool aimed = RUDOPartitionNormalise(dir);
             if (!aimed && !table) return;
             RUDOPartitionReturnList(call, table, a, "hullListForRay", [&](RUDOPartitionResultBuffer& buffer) {
                 if (aimed) self.GatherHullsForRay(buffer, origin, dir, a.interfaceMask, a.queryMask);
             });
         }},
        /// (xMin: number [world units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0, sortMode: number = SORT_NONE, xScale: number = 0, yScale: number = 0, zScale: number = 0, priorityScale: number = 1, interfaceMask: integer = all, queryMask: integer = all, results: table = nil) -> hull: RUDOPartitionHull...
        /// The hulls whose bounds, seen on the partition's plane, touch the rectangle, sorted, one result each or into the table given last.
        {"hullListForRect", "UNNNN*******",
         [](T& self, RUDOLuaCall& call) {
             const int table = RUDOPartitionResultTable(call);
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_NONE);
             RUDOPartitionReturnList(call, table, a, "hullListForRect", [&](RUDOPartitionResultBuffer& buffer) {
                 self.GatherHullsInRect(buffer, JBMetaRect<float>{x0, x1, y0, y1}, a.interfaceMask, a.queryMask);
             });
         }},
    });
}
