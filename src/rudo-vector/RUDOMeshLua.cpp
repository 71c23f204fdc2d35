// Script face of the mesh: its setters and the primitive queries. The deck's,
// the material holder's and the vertex array's rows come with the bases.
#include "rudo-data/RUDOStream.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"

namespace {

// A 1-based script position (first, count, slot) as 0-based, wrapping as
// the engine's unsigned reads do: 0 becomes 4294967295 and finds nothing.
uint32_t MeshZeroBased(RUDOLuaCall& call, uint32_t def) { return call.Next(def) - 1u; }

JBMetaVec3D<float> MeshNextVec3(RUDOLuaCall& call) {
    const float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
    return {x, y, z};
}

}  // namespace

/// local mesh = RUDOMesh.new()
/// mesh:setPrimType(RUDOMesh.GL_TRIANGLES)
/// mesh:setTotalElements(6)                 -- six indices: two triangles
/// mesh:setBounds(-16, -16, 0, 16, 16, 0)   -- where the mesh may draw
/// -- mesh:setVertexBuffer(vertices, format); mesh:setIndexBuffer(indices); prop:setDeck(mesh)
RUDO_LUA_FACE(RUDOMesh) {
    using Self = RUDOMesh;
    face.Constants({
        /// Primitive type (setPrimType): every element is a point.
        {"GL_POINTS", JGL_PRIM_POINTS},
        /// Primitive type: each pair of elements is a line.
        {"GL_LINES", JGL_PRIM_LINES},
        /// Primitive type: each three elements are a triangle.
        {"GL_TRIANGLES", JGL_PRIM_TRIANGLES},
        /// Primitive type: a closed line through every element.
        {"GL_LINE_LOOP", JGL_PRIM_LINE_LOOP},
        /// Primitive type: an open line through every element.
        {"GL_LINE_STRIP", JGL_PRIM_LINE_STRIP},
        /// Primitive type: triangles fanning out from the first element.
        {"GL_TRIANGLE_FAN", JGL_PRIM_TRIANGLE_FAN},
        /// Primitive type: each element after the second makes a triangle with the two before it.
        {"GL_TRIANGLE_STRIP", JGL_PRIM_TRIANGLE_STRIP},
        /// buildTernaryTree: split along x.
        {"X_AXIS_MASK", RUDOMesh::X_AXIS_MASK},
        /// buildTernaryTree: split along y.
        {"Y_AXIS_MASK", RUDOMesh::Y_AXIS_MASK},
        /// buildTernaryTree: split along z.
        {"Z_AXIS_MASK", RUDOMesh::Z_AXIS_MASK},
        /// buildTernaryTree: split along all three axes (the default).
        {"AXIS_MASK_ALL", RUDOMesh::AXIS_MASK_ALL},
    });
    face.Methods({
        /// (slot: number = 1) -> nothing
        /// Builds a quad tree over the primitives read through vertex buffer slot `slot` (1-based) and keeps it as the mesh's partition; nothing changes when the slot has no buffer, format or coordinates.
        {"buildQuadTree", "U*", [](Self& self, RUDOLuaCall& call) { self.BuildQuadTree(MeshZeroBased(call, 1)); }},
        /// (axes: number = AXIS_MASK_ALL, limit: number = 32, slot: number = 1) -> nothing
        /// Builds a ternary tree over the primitives of that vertex buffer slot, splitting along the masked axes until a node holds at most `limit` primitives.
        {"buildTernaryTree", "U***",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t mask = call.Next(uint32_t(RUDOMesh::AXIS_MASK_ALL));
             const uint32_t limit = call.Next(32u);
             self.BuildTernaryTree(MeshZeroBased(call, 1), mask, limit);
         }},
        /// (x: number [model units], y: number, z: number = none, first: number = 1, last: number = all) -> index: number, ... (one per hit)
        /// The 1-based indices of the primitives, from `first` to `last`, that contain the point (a 3D test when z is a number, else x and y only); the point must lie inside the bounds set with setBounds. To pass `first` without z give z as nil.
        {"getPrimsForPoint", "U*****",
         [](Self& self, RUDOLuaCall& call) {
             const bool is3D = call.CheckParams(call.Position(), "NNN", false);
             const JBMetaVec3D<float> p = MeshNextVec3(call);
             const uint32_t first = MeshZeroBased(call, 1);
             const uint32_t last = call.Next(UINT32_MAX);  // clamped to the primitive count
             std::vector<uint32_t> hits;
             self.GetPrimsForPoint(p, is3D, first, last, hits);
             for (uint32_t i : hits) call.Return(i + 1u);
         }},
        /// (first: number = 1, count: number = 1, region: RUDORegion = new) -> region: RUDORegion
        /// The outline of `count` triangles from the 1-based `first`, merged into polygons, written into `region` (or a new one) and returned.
        {"getRegionForPrim", "U***",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t first = MeshZeroBased(call, 1);
             const uint32_t count = call.Next(1u);
             RUDORegion* region = call.NextObject<RUDORegion>(false);
             if (!region) region = new RUDORegion();
             self.GetRegionForPrims(first, count, *region);
             call.Return(region);
         }},
        /// (x: number [model units] = 0, y: number = 0, z: number = 0, dx: number = 0, dy: number = 0, dz: number = 0) -> t: number, x, y, z: number or nothing
        /// The nearest crossing of the ray (origin, direction) with a triangle: its distance along the direction (may be negative: behind the origin counts) and the point; nothing when no triangle is crossed.
        {"intersectRay", "U******",
         [](Self& self, RUDOLuaCall& call) {
             const JBMetaVec3D<float> origin = MeshNextVec3(call), direction = MeshNextVec3(call);
             float t;
             JBMetaVec3D<float> p;
             if (self.IntersectRay(origin, direction, t, p)) call.Return(t, p.x, p.y, p.z);
         }},
        /// () -> nothing
        /// Prints the quad tree built by buildQuadTree to the log (a ternary tree prints nothing), for debugging.
        {"printPartition", "U", [](Self& self, RUDOLuaCall&) { self.PrintPartition(); }},
        /// (stream: RUDOStream, first: number = 1, count: number = 1) -> nothing
        /// Writes the vertices of `count` primitives from the 1-based `first` to the stream as x, y, z (4-byte floats each).
        {"readPrimCoords", "U***",
         [](Self& self, RUDOLuaCall& call) {
             RUDOStream* stream = call.NextObject<RUDOStream>(true);
             const uint32_t first = MeshZeroBased(call, 1);
             const uint32_t count = call.Next(1u);
             if (stream) self.ReadPrimCoords(*stream, first, count);
         }},
        /// (xMin: number [model units], yMin: number, zMin: number, xMax: number, yMax: number, zMax: number) -> nothing
        /// The box the mesh occupies (for culling, picking and props' bounds); called with anything but exactly six numbers it only resets the bounds to the empty box at 0.
        {"setBounds", "U******",
         [](Self& self, RUDOLuaCall& call) {
             self.ResetBounds();
             if (!call.CheckParams(call.Position(), "NNNNNN-", true)) return;
             JBBox box;
             box.mMin = MeshNextVec3(call);
             box.mMax = MeshNextVec3(call);
             self.SetBounds(box);
         }},
        /// (indices: RUDOIndexBuffer or nil) -> nothing
        /// Draws the vertices in the order of this index buffer; nil draws them in their own order (another object is reported and counts as nil).
        {"setIndexBuffer", "U*",
         [](Self& self, RUDOLuaCall& call) {
             const bool userdata = call.NextType() == LUA_TUSERDATA;
             self.SetIndexBuffer(call.NextObject<RUDOIndexBuffer>(userdata));
         }},
        /// (width: number [pixels] = 1) -> nothing
        /// The width of lines drawn by line primitive types.
        {"setPenWidth", "UN", [](Self& self, RUDOLuaCall& call) { self.mPenWidth = call.Next(1.0f); }},
        /// (type: number) -> nothing
        /// How elements form primitives: a GL_ constant (without a value it becomes 0, which draws and finds nothing).
        {"setPrimType", "UN", [](Self& self, RUDOLuaCall& call) { self.mPrimType = call.Next(0u); }},
        /// (count: number = 0) -> nothing
        /// How many elements (vertices, or indices with an index buffer) the mesh draws; 0 draws nothing, so set it.
        {"setTotalElements", "U*", [](Self& self, RUDOLuaCall& call) { self.mTotalElements = call.Next(0u); }},
    });
}
