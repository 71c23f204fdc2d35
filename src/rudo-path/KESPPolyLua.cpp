// Script faces of the polygon path, the clipper and the partition. The
// clipper and the partition take tables of polygon paths and answer tables
// of new paths (or nothing when there is no result).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-path/KESPPartition.h"
#include "rudo-path/KESPPolyClipper.h"
#include "rudo-path/KESPPolyPartition.h"

namespace {

JBMetaVec3D<float> PolyArgVec(RUDOLuaCall& call) {
    const float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
    JBMetaVec3D<float> v;
    v.Init(x, y, z);
    return v;
}

void PushNewPath(RUDOLuaCall& call, KESPPolyPath* path) { call.Return(static_cast<RUDOLuaObject*>(path)); }

// The polygon paths of the table at `index`, in table order; false at the
// first entry that is not one (the paths read so far are kept).
bool ReadPolyPaths(RUDOLuaCall& call, int index, KESPPolyClipper::Paths& out) {
    if (!lua_istable(call, index)) return false;
    const int n = int(lua_objlen(call, index));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(call, index, i);
        KESPPolyPath* p = call.GetLuaObject<KESPPolyPath>(-1, false);
        lua_pop(call, 1);
        if (!p) return false;
        out.push_back(p);
    }
    return true;
}

void ReturnPolyPaths(RUDOLuaCall& call, const KESPPolyClipper::Result& paths) {
    if (paths.empty()) return;
    lua_createtable(call, int(paths.size()), 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        call.Push(static_cast<RUDOLuaObject*>(paths[i].Get()));
        lua_rawseti(call, -2, int(i + 1));
    }
    call.Returned(1);
}

// Partition input: every entry a polygon path, or no input at all.
bool ReadPartitionPolys(RUDOLuaCall& call, KESPPartitionPolyList& out) {
    KESPPolyClipper::Paths paths;
    if (!ReadPolyPaths(call, 2, paths) || paths.empty()) return false;
    for (KESPPolyPath* p : paths) {
        out.emplace_back();
        p->ToPartitionPoly(out.back());
    }
    return true;
}

void ReturnPartitionPolys(RUDOLuaCall& call, const KESPPartitionPolyList& polys) {
    KESPPolyClipper::Result paths;
    for (const KESPPartitionPoly& p : polys) {
        JBStrongPtr<KESPPolyPath> path(new KESPPolyPath());
        path->FromPartitionPoly(p);
        paths.push_back(path);
    }
    ReturnPolyPaths(call, paths);
}

}  // namespace

/// local room = KESPPolyPath.new()
/// room:initRect(0, 0, 200, 120)      -- anticlockwise corners, model units
/// local inside = room:isInside(50, 60)
/// -- a clockwise path (room:reversed()) is a hole to the partition
RUDO_LUA_FACE(KESPPolyPath) {
    face.Methods({
        /// (distance: number [model units] = 0.001) -> nothing
        /// Removes each vertex closer than `distance` to the vertex kept before it.
        {"clean", "U*", [](KESPPolyPath& self, RUDOLuaCall& call) { self.Clean(call.Next(0.001f)); }},
        /// () -> path: KESPPolyPath
        /// A new path with the same vertices and a transform of its own at the defaults.
        {"clone", "U",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             JBStrongPtr<KESPPolyPath> copy(new KESPPolyPath());
             copy->CopyFrom(self, false);
             PushNewPath(call, copy.Get());
         }},
        /// () -> count: number
        /// How many vertices the path has.
        {"getVertCount", "U", [](KESPPolyPath& self, RUDOLuaCall& call) { call.Return(self.GetVertCount()); }},
        /// (world: boolean = false) -> coords: table
        /// The vertices as {x1, y1, x2, y2, ...} in model space, or through the path's transform as last computed (world = true); z is left out.
        {"getVerts", "U*",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const std::vector<JBMetaVec3D<float>> verts = self.GetVerts(call.Next(false));
             lua_createtable(call, int(verts.size() * 2), 0);
             for (size_t i = 0; i < verts.size(); ++i) {
                 lua_pushnumber(call, verts[i].x);
                 lua_rawseti(call, -2, int(2 * i + 1));
                 lua_pushnumber(call, verts[i].y);
                 lua_rawseti(call, -2, int(2 * i + 2));
             }
             call.Returned(1);
         }},
        /// (x: number [model units] = 0, y: number = 0, radius: number = 0, steps: number = 8) -> nothing
        /// Replaces the vertices with `steps` points round the circle, anticlockwise; a step count out of range is refused.
        {"initCircle", "UNNN*",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f), r = call.Next(0.0f);
             uint32_t steps;
             if (call.NextCount(steps, KESPPolyPath::kMaxVerts, "steps", 8)) self.InitEllipse(x, y, r, r, steps);
         }},
        /// (x: number [model units] = 0, y: number = 0, xRadius: number = 0, yRadius: number = 0, steps: number = 8) -> nothing
        /// Replaces the vertices with `steps` points round the ellipse, anticlockwise (yRadius does not follow xRadius: give both).
        {"initEllipse", "UNNN**",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f), rx = call.Next(0.0f), ry = call.Next(0.0f);
             uint32_t steps;
             if (call.NextCount(steps, KESPPolyPath::kMaxVerts, "steps", 8)) self.InitEllipse(x, y, rx, ry, steps);
         }},
        /// (x0: number [model units] = 0, y0: number = 0, x1: number = 0, y1: number = 0, steps: number = 1) -> nothing
        /// Replaces the vertices with the rectangle between the corners, anticlockwise, each side cut into `steps` vertices; a count out of range is refused.
        {"initRect", "UN****",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             uint32_t steps;  // four sides of `steps` vertices each
             if (call.NextCount(steps, KESPPolyPath::kMaxVerts / 4, "steps", 1)) self.InitRect(x0, y0, x1, y1, steps);
         }},
        /// (x: number [model units] = 0, y: number = 0, z: number = 0) -> inside: boolean
        /// Whether the point lies on or left of every edge: inside an anticlockwise convex path (the transform is not applied; a path without vertices holds every point).
        {"isInside", "UN**",
         [](KESPPolyPath& self, RUDOLuaCall& call) { call.Return(self.IsInside(PolyArgVec(call))); }},
        /// (x: number [model units] = 0, y: number = 0, z: number = 0) -> nothing
        /// Moves every vertex by (x, y, z).
        {"offset", "UNN*", [](KESPPolyPath& self, RUDOLuaCall& call) { self.Offset(PolyArgVec(call)); }},
        /// (count: number = 0 [at most 16777216]) -> nothing
        /// Sets the number of vertices (kept ones stay, new ones sit at the origin) for setVert; a count out of range is refused.
        {"reserve", "UN",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, KESPPolyPath::kMaxVerts, "count")) self.ReserveAtOrigin(count);
         }},
        /// () -> path: KESPPolyPath
        /// A new path with the vertices in the opposite order (turning a solid outline into a hole), with a default transform.
        {"reversed", "U",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             JBStrongPtr<KESPPolyPath> copy(new KESPPolyPath());
             copy->CopyFrom(self, true);
             PushNewPath(call, copy.Get());
         }},
        /// (index: number = 1, x: number [model units] = 0, y: number = 0, z: number = 0) -> nothing
        /// Sets vertex `index` (1-based); outside 1..getVertCount nothing happens (reserve first).
        {"setVert", "UNNN*",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const JBMetaVec3D<float> v = PolyArgVec(call);
             if (index >= 1 && index <= self.GetVertCount()) self.SetVert(index - 1, v);
         }},
    });
}

/// local a, b = KESPPolyPath.new(), KESPPolyPath.new()
/// a:initRect(0, 0, 100, 100)
/// b:initCircle(100, 50, 30)
/// local clipper = KESPPolyClipper.new()
/// local merged = clipper:executeBoolean({a}, {b}, KESPPolyClipper.CLIP_TYPE_UNION)   -- a table of new paths
RUDO_LUA_FACE(KESPPolyClipper) {
    face.Constants({
        /// executeBoolean: what lies in both the subject and the clip polygons.
        {"CLIP_TYPE_INTERSECTION", KESPPolyClipper::CLIP_TYPE_INTERSECTION},
        /// executeBoolean: what lies in either (the default).
        {"CLIP_TYPE_UNION", KESPPolyClipper::CLIP_TYPE_UNION},
        /// executeBoolean: the subject without the clip polygons.
        {"CLIP_TYPE_DIFFERENCE", KESPPolyClipper::CLIP_TYPE_DIFFERENCE},
        /// executeBoolean: what lies in exactly one of the two.
        {"CLIP_TYPE_XOR", KESPPolyClipper::CLIP_TYPE_XOR},
    });
    face.Methods({
        /// (paths: table of KESPPolyPath, distance: number [world units] = 1) -> paths: table or nothing
        /// New world-space paths, one per input, without vertices closer than `distance` to a neighbour or nearly in line; nothing for an empty table or one holding anything but paths.
        {"cleanPolygons", "UTN",
         [](KESPPolyClipper& self, RUDOLuaCall& call) {
             KESPPolyClipper::Paths in;
             const bool ok = ReadPolyPaths(call, 2, in);
             call.Skip();
             const float distance = call.Next(1.0f);
             if (ok && !in.empty()) ReturnPolyPaths(call, self.Clean(in, distance));
         }},
        /// (subject: table of KESPPolyPath, clip: table of KESPPolyPath, type: number = CLIP_TYPE_UNION) -> paths: table or nothing
        /// New world-space paths combining the two sets by a CLIP_TYPE_ operation; a table stops at its first entry that is not a path, and an empty result gives nothing.
        {"executeBoolean", "UTTN",
         [](KESPPolyClipper& self, RUDOLuaCall& call) {
             KESPPolyClipper::Paths subject, clip;
             ReadPolyPaths(call, 2, subject);
             ReadPolyPaths(call, 3, clip);
             call.Skip(2);
             ReturnPolyPaths(call, self.Boolean(subject, clip, call.Next(uint32_t(KESPPolyClipper::CLIP_TYPE_UNION))));
         }},
        /// (paths: table of KESPPolyPath, delta: number [world units] = 1) -> paths: table or nothing
        /// New world-space paths grown by `delta` (shrunk when negative) with mitred corners; nothing for an empty table or one holding anything but paths.
        {"executeOffset", "UTN",
         [](KESPPolyClipper& self, RUDOLuaCall& call) {
             KESPPolyClipper::Paths in;
             const bool ok = ReadPolyPaths(call, 2, in);
             call.Skip();
             const float delta = call.Next(1.0f);
             if (ok && !in.empty()) ReturnPolyPaths(call, self.Offset(in, delta));
         }},
        /// (scale: number = 1) -> nothing
        /// Results are exact to 1/scale world units (a new clipper has 10, so 0.1); 0 or a negative scale is ignored.
        {"setUnitScale", "UN", [](KESPPolyClipper& self, RUDOLuaCall& call) { self.SetUnitScale(call.Next(1.0f)); }},
        /// (paths: table of KESPPolyPath) -> paths: table or nothing
        /// New world-space paths without self-crossings (even-odd); nothing for an empty table or one holding anything but paths.
        {"simplifyPolygons", "UT",
         [](KESPPolyClipper& self, RUDOLuaCall& call) {
             KESPPolyClipper::Paths in;
             if (ReadPolyPaths(call, 2, in) && !in.empty()) ReturnPolyPaths(call, self.Simplify(in));
         }},
    });
}

/// local floor = KESPPolyPath.new()
/// floor:initRect(0, 0, 200, 120)
/// local partition = KESPPolyPartition.new()
/// local pieces = partition:doConvexPartition({floor})   -- convex paths for a navigation mesh
RUDO_LUA_FACE(KESPPolyPartition) {
    face.Methods({
        /// (paths: table of KESPPolyPath) -> pieces: table or nothing
        /// Cuts the polygons (anticlockwise outlines, clockwise holes merged in) into convex pieces, one new path each, ready for KESPNavMesh.buildFromPolyPaths; nothing for an empty table or one holding anything but paths.
        {"doConvexPartition", "UT",
         [](KESPPolyPartition&, RUDOLuaCall& call) {
             KESPPartitionPolyList in, merged, out;
             if (!ReadPartitionPolys(call, in)) return;
             KESPPartitioner::MergeHoles(in, merged);
             KESPPartitioner::PartitionConvex(merged, out);
             ReturnPartitionPolys(call, out);
         }},
        /// (paths: table of KESPPolyPath) -> triangles: table or nothing
        /// Cuts the polygons into triangles, one new path each (the name is spelt so); nothing for an empty table or one holding anything but paths.
        {"doTriagulation", "UT",
         [](KESPPolyPartition&, RUDOLuaCall& call) {
             KESPPartitionPolyList in, out;
             if (!ReadPartitionPolys(call, in)) return;
             KESPPartitioner::Triangulate(in, out);
             ReturnPartitionPolys(call, out);
         }},
    });
}
