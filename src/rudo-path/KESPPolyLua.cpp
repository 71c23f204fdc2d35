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

RUDO_LUA_FACE(KESPPolyPath) {
    face.Methods({
        {"clean", "U*", [](KESPPolyPath& self, RUDOLuaCall& call) { self.Clean(call.Next(0.001f)); }},
        {"clone", "U",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             JBStrongPtr<KESPPolyPath> copy(new KESPPolyPath());
             copy->CopyFrom(self, false);
             PushNewPath(call, copy.Get());
         }},
        {"getVertCount", "U", [](KESPPolyPath& self, RUDOLuaCall& call) { call.Return(self.GetVertCount()); }},
        {"getVerts", "U*",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const bool world = call.Next(false);
             lua_createtable(call, int(self.GetVertCount() * 2), 0);
             for (uint32_t i = 0; i < self.GetVertCount(); ++i) {
                 JBMetaVec3D<float> v = self.GetVert(i);
                 if (world) self.GetLocalToWorldMtx().Transform(v);
                 lua_pushnumber(call, v.x);
                 lua_rawseti(call, -2, int(2 * i + 1));
                 lua_pushnumber(call, v.y);
                 lua_rawseti(call, -2, int(2 * i + 2));
             }
             call.Returned(1);
         }},
        {"initCircle", "UNNN*",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f), r = call.Next(0.0f);
             uint32_t steps;
             if (call.NextCount(steps, KESPPolyPath::kMaxVerts, "steps", 8)) self.InitEllipse(x, y, r, r, steps);
         }},
        {"initEllipse", "UNNN**",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f), rx = call.Next(0.0f), ry = call.Next(0.0f);
             uint32_t steps;
             if (call.NextCount(steps, KESPPolyPath::kMaxVerts, "steps", 8)) self.InitEllipse(x, y, rx, ry, steps);
         }},
        {"initRect", "UN****",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             uint32_t steps;  // four sides of `steps` vertices each
             if (call.NextCount(steps, KESPPolyPath::kMaxVerts / 4, "steps", 1)) self.InitRect(x0, y0, x1, y1, steps);
         }},
        {"isInside", "UN**",
         [](KESPPolyPath& self, RUDOLuaCall& call) { call.Return(self.IsInside(PolyArgVec(call))); }},
        {"offset", "UNN*", [](KESPPolyPath& self, RUDOLuaCall& call) { self.Offset(PolyArgVec(call)); }},
        {"reserve", "UN",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, KESPPolyPath::kMaxVerts, "count")) return;
             const uint32_t old = self.GetVertCount();
             // New vertices start at the origin.
             if (!self.Reserve(count)) return;
             JBMetaVec3D<float> zero;
             zero.Init(0, 0, 0);
             for (uint32_t i = old; i < count; ++i) self.SetVert(i, zero);
         }},
        {"reversed", "U",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             JBStrongPtr<KESPPolyPath> copy(new KESPPolyPath());
             copy->CopyFrom(self, true);
             PushNewPath(call, copy.Get());
         }},
        {"setVert", "UNNN*",
         [](KESPPolyPath& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const JBMetaVec3D<float> v = PolyArgVec(call);
             if (index >= 1 && index <= self.GetVertCount()) self.SetVert(index - 1, v);
         }},
    });
}

RUDO_LUA_FACE(KESPPolyClipper) {
    face.Constants({{"CLIP_TYPE_INTERSECTION", KESPPolyClipper::CLIP_TYPE_INTERSECTION},
                    {"CLIP_TYPE_UNION", KESPPolyClipper::CLIP_TYPE_UNION},
                    {"CLIP_TYPE_DIFFERENCE", KESPPolyClipper::CLIP_TYPE_DIFFERENCE},
                    {"CLIP_TYPE_XOR", KESPPolyClipper::CLIP_TYPE_XOR}});
    face.Methods({
        {"cleanPolygons", "UTN",
         [](KESPPolyClipper& self, RUDOLuaCall& call) {
             KESPPolyClipper::Paths in;
             const bool ok = ReadPolyPaths(call, 2, in);
             call.Skip();
             const float distance = call.Next(1.0f);
             if (ok && !in.empty()) ReturnPolyPaths(call, self.Clean(in, distance));
         }},
        {"executeBoolean", "UTTN",
         [](KESPPolyClipper& self, RUDOLuaCall& call) {
             KESPPolyClipper::Paths subject, clip;
             ReadPolyPaths(call, 2, subject);
             ReadPolyPaths(call, 3, clip);
             call.Skip(2);
             ReturnPolyPaths(call, self.Boolean(subject, clip, call.Next(uint32_t(KESPPolyClipper::CLIP_TYPE_UNION))));
         }},
        {"executeOffset", "UTN",
         [](KESPPolyClipper& self, RUDOLuaCall& call) {
             KESPPolyClipper::Paths in;
             const bool ok = ReadPolyPaths(call, 2, in);
             call.Skip();
             const float delta = call.Next(1.0f);
             if (ok && !in.empty()) ReturnPolyPaths(call, self.Offset(in, delta));
         }},
        {"setUnitScale", "UN", [](KESPPolyClipper& self, RUDOLuaCall& call) { self.SetUnitScale(call.Next(1.0f)); }},
        {"simplifyPolygons", "UT",
         [](KESPPolyClipper& self, RUDOLuaCall& call) {
             KESPPolyClipper::Paths in;
             if (ReadPolyPaths(call, 2, in) && !in.empty()) ReturnPolyPaths(call, self.Simplify(in));
         }},
    });
}

RUDO_LUA_FACE(KESPPolyPartition) {
    face.Methods({
        {"doConvexPartition", "UT",
         [](KESPPolyPartition&, RUDOLuaCall& call) {
             KESPPartitionPolyList in, merged, out;
             if (!ReadPartitionPolys(call, in)) return;
             KESPPartitioner::MergeHoles(in, merged);
             KESPPartitioner::PartitionConvex(merged, out);
             ReturnPartitionPolys(call, out);
         }},
        {"doTriagulation", "UT",
         [](KESPPolyPartition&, RUDOLuaCall& call) {
             KESPPartitionPolyList in, out;
             if (!ReadPartitionPolys(call, in)) return;
             KESPPartitioner::Triangulate(in, out);
             ReturnPartitionPolys(call, out);
         }},
    });
}
