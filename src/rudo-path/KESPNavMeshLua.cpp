// Script face of the navigation mesh. Node ids are face indices + 1.
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-path/KESPNavMesh.h"
#include "rudo-path/KESPPolyPath.h"

namespace {

// The node ids of a table as face indices (id - 1).
std::vector<uint32_t> NavReadFaceIds(RUDOLuaCall& call, int table) {
    const int n = int(lua_objlen(call, table));
    std::vector<uint32_t> ids;
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(call, table, i);
        ids.push_back(call.GetValue<unsigned int>(-1, 1u) - 1u);
        lua_pop(call, 1);
    }
    return ids;
}

// The polygon paths of the table at `table`, in order, up to the first
// entry that is none: its 1-based place is returned (0 when every entry is
// a path).
int NavReadPolyPaths(RUDOLuaCall& call, int table, std::vector<KESPPolyPath*>& paths) {
    const int n = int(lua_objlen(call, table));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(call, table, i);
        KESPPolyPath* p = call.GetLuaObject<KESPPolyPath>(-1, false);
        lua_pop(call, 1);
        if (!p) return i;
        paths.push_back(p);
    }
    return 0;
}

// Points as one flat list {x1, y1, x2, y2, ...}.
void NavPushXY(RUDOLuaCall& call, const std::vector<JBMetaVec3D<float>>& points) {
    lua_createtable(call, int(points.size() * 2), 0);
    for (size_t i = 0; i < points.size(); ++i) {
        lua_pushnumber(call, points[i].x);
        lua_rawseti(call, -2, int(2 * i + 1));
        lua_pushnumber(call, points[i].y);
        lua_rawseti(call, -2, int(2 * i + 2));
    }
    call.Returned(1);
}

}  // namespace

/// local left, right = KESPPolyPath.new(), KESPPolyPath.new()
/// left:initRect(0, 0, 100, 100)      -- two convex faces sharing an edge
/// right:initRect(100, 0, 200, 100)
/// local mesh = KESPNavMesh.new()
/// mesh:buildFromPolyPaths({left, right})
/// local node = mesh:getNodeAtPoint(150, 50)   -- a finder's start or target node
RUDO_LUA_FACE(KESPNavMesh) {
    face.Methods({
        /// (paths: table of KESPPolyPath) -> nothing
        /// Replaces the mesh with one face per polygon path (convex pieces, as KESPPolyPartition makes), linking faces that share an edge; an entry that is no path or has a vertex that is not finite is reported and nothing is built.
        {"buildFromPolyPaths", "UT",
         [](KESPNavMesh& self, RUDOLuaCall& call) {
             std::vector<KESPPolyPath*> paths;
             const int notPath = NavReadPolyPaths(call, 2, paths);
             std::string why;
             if (!KESPNavMesh::PathsAreFinite(paths, &why))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: navigation mesh not built: %s\n", call.CalledName(),
                                       why.c_str());
             else if (notPath)
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "Navigation mesh not built: entry %d is not a polygon path\n",
                                       notPath);
             else if (!self.BuildFromPaths(paths, &why))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "Navigation mesh not built: %s\n", why.c_str());
         }},
        /// () -> nothing
        /// Empties the vertex table only: faces, links and point lookup stay.
        {"clear", "U", [](KESPNavMesh& self, RUDOLuaCall&) { self.ClearVertices(); }},
        /// (x0: number [world units], y0: number, x1: number, y1: number, faces: table of node ids) -> points: table or nothing
        /// The turning points {x1, y1, x2, y2, ...} of the shortest line from (x0, y0) to (x1, y1) through the listed faces (a path finder's result over this mesh); nothing when a face is unknown or two in a row do not touch.
        {"findNavigationPath", "UNNNNT",
         [](KESPNavMesh& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             if (!lua_istable(call, call.Position())) return;
             const std::vector<uint32_t> ids = NavReadFaceIds(call, call.Position());
             std::vector<JBMetaVec3D<float>> points;
             if (self.FindNavigationPath(JBMetaVec3D<float>{x0, y0, 0}, JBMetaVec3D<float>{x1, y1, 0}, ids, points))
                 NavPushXY(call, points);
         }},
        /// (x: number [world units], y: number) -> node: number or nil
        /// The node id (face index + 1) of the face holding the point, to start and end a path finder search with; nil off the mesh.
        {"getNodeAtPoint", "UNN",
         [](KESPNavMesh& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             if (KESPNavMeshFace* f = self.FindFaceAtPoint(x, y)) call.Return(f->id + 1);
             else call.ReturnNil();
         }},
    });
}
