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

RUDO_LUA_FACE(RUDOMesh) {
    using Self = RUDOMesh;
    face.Constants({
        {"GL_POINTS", JGL_PRIM_POINTS},
        {"GL_LINES", JGL_PRIM_LINES},
        {"GL_TRIANGLES", JGL_PRIM_TRIANGLES},
        {"GL_LINE_LOOP", JGL_PRIM_LINE_LOOP},
        {"GL_LINE_STRIP", JGL_PRIM_LINE_STRIP},
        {"GL_TRIANGLE_FAN", JGL_PRIM_TRIANGLE_FAN},
        {"GL_TRIANGLE_STRIP", JGL_PRIM_TRIANGLE_STRIP},
        {"X_AXIS_MASK", RUDOMesh::X_AXIS_MASK},
        {"Y_AXIS_MASK", RUDOMesh::Y_AXIS_MASK},
        {"Z_AXIS_MASK", RUDOMesh::Z_AXIS_MASK},
        {"AXIS_MASK_ALL", RUDOMesh::AXIS_MASK_ALL},
    });
    face.Methods({
        {"buildQuadTree", "U*", [](Self& self, RUDOLuaCall& call) { self.BuildQuadTree(MeshZeroBased(call, 1)); }},
        {"buildTernaryTree", "U***",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t mask = call.Next(uint32_t(RUDOMesh::AXIS_MASK_ALL));
             const uint32_t limit = call.Next(32u);
             self.BuildTernaryTree(MeshZeroBased(call, 1), mask, limit);
         }},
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
        {"getRegionForPrim", "U***",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t first = MeshZeroBased(call, 1);
             const uint32_t count = call.Next(1u);
             RUDORegion* region = call.NextObject<RUDORegion>(false);
             if (!region) region = new RUDORegion();
             self.GetRegionForPrims(first, count, *region);
             call.Return(region);
         }},
        {"intersectRay", "U******",
         [](Self& self, RUDOLuaCall& call) {
             const JBMetaVec3D<float> origin = MeshNextVec3(call), direction = MeshNextVec3(call);
             float t;
             JBMetaVec3D<float> p;
             if (self.IntersectRay(origin, direction, t, p)) call.Return(t, p.x, p.y, p.z);
         }},
        {"printPartition", "U", [](Self& self, RUDOLuaCall&) { self.PrintPartition(); }},
        {"readPrimCoords", "U***",
         [](Self& self, RUDOLuaCall& call) {
             RUDOStream* stream = call.NextObject<RUDOStream>(true);
             const uint32_t first = MeshZeroBased(call, 1);
             const uint32_t count = call.Next(1u);
             if (stream) self.ReadPrimCoords(*stream, first, count);
         }},
        {"setBounds", "U******",
         [](Self& self, RUDOLuaCall& call) {
             self.ResetBounds();
             if (!call.CheckParams(call.Position(), "NNNNNN-", true)) return;
             JBBox box;
             box.mMin = MeshNextVec3(call);
             box.mMax = MeshNextVec3(call);
             self.SetBounds(box);
         }},
        {"setIndexBuffer", "U*",
         [](Self& self, RUDOLuaCall& call) {
             const bool userdata = call.NextType() == LUA_TUSERDATA;
             self.SetIndexBuffer(call.NextObject<RUDOIndexBuffer>(userdata));
         }},
        {"setPenWidth", "UN", [](Self& self, RUDOLuaCall& call) { self.mPenWidth = call.Next(1.0f); }},
        {"setPrimType", "UN", [](Self& self, RUDOLuaCall& call) { self.mPrimType = call.Next(0u); }},
        {"setTotalElements", "U*", [](Self& self, RUDOLuaCall& call) { self.mTotalElements = call.Next(0u); }},
    });
}
