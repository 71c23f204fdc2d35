// Script face of RUDORegion: most methods name a target (self) and a source
// region, so a result can go into a fresh region or into the source itself.
// Indices given to and taken from scripts are 1-based.
#include <cmath>

#include "rudo-data/RUDOStream.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-vector/RUDORegion.h"

namespace {

// The source region at the next argument, cast quietly or reported.
RUDORegion* NextRegion(RUDOLuaCall& call, bool reported = false) { return call.NextObject<RUDORegion>(reported); }

// Whether every vertex of the region is finite; if not, one report naming
// the method and the vertex. The clip's integer grid cannot place the others.
bool FiniteRegion(RUDOLuaCall& call, const RUDORegion& region) {
    uint64_t polygon, vertex;
    JBMetaVec2D<float> v;
    if (!region.FindNonFinite(polygon, vertex, v)) return true;
    RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: vertex %llu of polygon %llu (%g, %g) refused: not finite\n",
                          call.CalledName(), static_cast<unsigned long long>(vertex + 1),
                          static_cast<unsigned long long>(polygon + 1), static_cast<double>(v.x),
                          static_cast<double>(v.y));
    return false;
}

// A polygon's vertices as a new list of {x = ..., y = ...} tables.
void PushVertexTables(RUDOLuaCall& call, const JBPolygon2D& p) {
    lua_State* L = call;
    lua_createtable(L, int(p.mVertices.size), 0);
    for (uint64_t j = 0; j < p.mVertices.size; ++j) {
        lua_createtable(L, 0, 2);
        lua_pushnumber(L, p.mVertices.data[j].x);
        lua_setfield(L, -2, "x");
        lua_pushnumber(L, p.mVertices.data[j].y);
        lua_setfield(L, -2, "y");
        lua_rawseti(L, -2, int(j + 1));
    }
    call.Returned(1);
}

}  // namespace

/// local region = RUDORegion.new()
/// region:reservePolygons(1)
/// region:reserveVertices(1, 3)   -- polygon 1 gets 3 vertices
/// region:setVertex(1, 1, 0, 0); region:setVertex(1, 2, 10, 0); region:setVertex(1, 3, 0, 10)
/// region:bless()                 -- then region:pointInside(2, 2) answers true
RUDO_LUA_FACE(RUDORegion) {
    face.Constants({
        // --- boolean operations ---
        /// boolean: keep what lies in both regions.
        {"BOOLEAN_AND", 0},
        /// boolean: keep what lies in the first region and not in the second.
        {"BOOLEAN_NOT", 1},
        /// boolean: keep what lies in either region (the default).
        {"BOOLEAN_OR", 2},
        /// boolean: keep what lies in exactly one of the two regions.
        {"BOOLEAN_XOR", 3},
        // --- winding rules (tesselate) ---
        /// Winding rule: inside where an odd number of outlines wind round a point (holes cut out).
        {"TESS_WINDING_ODD", 0},
        /// Winding rule: inside where the winding number is not zero.
        {"TESS_WINDING_NONZERO", 1},
        /// Winding rule: inside where the winding number is above zero (clockwise outlines subtract).
        {"TESS_WINDING_POSITIVE", 2},
        /// Winding rule: inside where the winding number is below zero.
        {"TESS_WINDING_NEGATIVE", 3},
        /// Winding rule: inside where at least two outlines overlap.
        {"TESS_WINDING_ABS_GEQ_TWO", 4},
        // --- polygon kinds (cull) ---
        /// cull kind: polygons whose outline crosses itself.
        {"IS_COMPLEX", JBPolygon2D::IS_COMPLEX},
        /// cull kind: degenerate polygons (fewer than three vertices or no area).
        {"IS_CORRUPT", JBPolygon2D::IS_CORRUPT},
        /// cull kind: polygons whose vertices changed since the last bless.
        {"IS_UNKNOWN", JBPolygon2D::IS_UNKNOWN},
        /// cull kind: convex polygons.
        {"IS_CONVEX", JBPolygon2D::IS_CONVEX},
        /// cull kind: concave polygons.
        {"IS_CONCAVE", JBPolygon2D::IS_CONCAVE},
        /// cull kind: polygons wound clockwise (holes, for the boolean rules; cull's default).
        {"IS_CLOCKWISE", JBPolygon2D::IS_CLOCKWISE},
        /// cull kind: polygons wound anticlockwise (solid outlines).
        {"IS_ANTICLOCKWISE", JBPolygon2D::IS_ANTICLOCKWISE},
        /// cull kind: clockwise convex polygons.
        {"IS_CLOCKWISE_CONVEX", JBPolygon2D::IS_CLOCKWISE_CONVEX},
        /// cull kind: clockwise concave polygons.
        {"IS_CLOCKWISE_CONCAVE", JBPolygon2D::IS_CLOCKWISE_CONCAVE},
        /// cull kind: anticlockwise convex polygons.
        {"IS_ANTICLOCKWISE_CONVEX", JBPolygon2D::IS_ANTICLOCKWISE_CONVEX},
        /// cull kind: anticlockwise concave polygons.
        {"IS_ANTICLOCKWISE_CONCAVE", JBPolygon2D::IS_ANTICLOCKWISE_CONCAVE},
        /// The same value as IS_CONVEX; no method reads it.
        {"MAKE_CONVEX", 6},
        /// The same value as IS_CONCAVE; no method reads it.
        {"MAKE_CONCAVE", 7},
        // --- windings (setWinding) ---
        /// setWinding: make every polygon run clockwise.
        {"WINDING_CLOCKWISE", RUDORegion::WINDING_CLOCKWISE},
        /// setWinding: make every polygon run anticlockwise (the default).
        {"WINDING_ANTICLOCKWISE", RUDORegion::WINDING_ANTICLOCKWISE},
    });
    face.Methods({
        /// (a: RUDORegion, b: RUDORegion) -> nothing
        /// This region becomes a's polygons followed by b's, unmerged; nothing without both.
        {"append", "U**",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* a = NextRegion(call);
             RUDORegion* b = NextRegion(call);
             if (a && b) self.Append(*a, *b);
         }},
        /// () -> nothing
        /// Works out each polygon's kind (winding, convexity, validity) after setVertex; booleans and tesselate ignore polygons not blessed since they changed.
        {"bless", "U", [](RUDORegion& self, RUDOLuaCall&) { self.Bless(); }},
        /// (a: RUDORegion, b: RUDORegion, op: number = BOOLEAN_OR) -> nothing
        /// This region becomes a combined with b by a BOOLEAN_ operation (outlines are taken as anticlockwise; clockwise ones are holes); nothing without both regions or with another op.
        {"boolean", "UUU*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* a = NextRegion(call);
             RUDORegion* b = NextRegion(call);
             const uint32_t op = call.Next(uint32_t(RUDORegion::BOOLEAN_OR));
             if (a && b) self.Boolean(*a, *b, op);
         }},
        /// () -> nothing
        /// Removes every polygon.
        {"clear", "U", [](RUDORegion& self, RUDOLuaCall&) { self.Clear(); }},
        /// (source: RUDORegion, clip: RUDORegion, transform: RUDOTransform = none) or (source: RUDORegion, nx: number, ny: number, d: number) -> nothing
        /// This region becomes the source cut to the clip region's first polygon (moved by the transform's world matrix when one is given), or to the side of the line nx·x + ny·y + d = 0 where that sum is positive; a zero normal does nothing, and a source or clip with a vertex that is not finite is refused.
        {"clip", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call, true);
             if (!source || !FiniteRegion(call, *source)) return;
             if (RUDORegion* clip = call.NextObject<RUDORegion>(false)) {
                 if (!FiniteRegion(call, *clip)) return;
                 RUDOTransform* xform = call.NextObject<RUDOTransform>(false);
                 self.Clip(*source, *clip, xform ? &xform->GetLocalToWorldMtx() : nullptr);
                 return;
             }
             call.Skip(-1);  // no clip region: the plane starts at argument 3
             float nx, ny, d;
             if (call.NextFinite(nx, "nx") && call.NextFinite(ny, "ny") && call.NextFinite(d, "d"))
                 self.ClipToLine(*source, nx, ny, d);
         }},
        /// (points: RUDOStream, count: number = 0) -> read: number or nothing
        /// This region becomes one polygon: the anticlockwise convex hull of `count` points (x, y as 4-byte floats) read at the stream's cursor, or of the whole stream from its start when count is 0; answers how many points it read, or nothing (the region empty, the cursor back) when fewer than three hull points result.
        {"convexHull", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDOStream* stream = call.NextObject<RUDOStream>(true);
             if (!stream) return;
             const uint32_t count = call.Next(0u);
             if (const uint32_t read = self.ConvexHullOfStream(*stream, count)) call.Return(read);
         }},
        /// (source: RUDORegion) -> nothing
        /// This region becomes a copy of the source.
        {"copy", "UU",
         [](RUDORegion& self, RUDOLuaCall& call) {
             if (RUDORegion* source = NextRegion(call)) self.Copy(*source);
         }},
        /// () -> count: number
        /// How many polygons the region holds.
        {"countPolygons", "U", [](RUDORegion& self, RUDOLuaCall& call) { call.Return(uint32_t(self.GetSize())); }},
        /// (source: RUDORegion, kind: number = IS_CLOCKWISE, minArea: number = none) -> nothing
        /// This region becomes the source without the polygons of that IS_ kind; with a minimum area, polygons that are not valid or smaller than it go too.
        {"cull", "U***",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const uint32_t kind = call.Next(uint32_t(JBPolygon2D::IS_CLOCKWISE));
             const bool checkArea = call.NextType() == LUA_TNUMBER;
             const float minArea = call.Next(0.0f);
             if (source) self.Cull(*source, kind, checkArea, minArea);
         }},
        /// () -> nothing
        /// Draws every polygon's outline now, coloured by its kind (grey: not blessed, red: corrupt); call it from a render function.
        {"drawDebug", "U", [](RUDORegion& self, RUDOLuaCall&) { self.DrawDebug(); }},
        /// (source: RUDORegion, dx: number = 0, dy: number = 0) -> nothing
        /// This region becomes the area the source's outline sweeps when moved by (dx, dy) (empty for a zero offset).
        {"edge", "U***",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const JBMetaVec2D<float> offset = call.Next(JBMetaVec2D<float>{0.0f, 0.0f});
             if (source) self.Edge(*source, offset);
         }},
        /// (dx: number, dy: number) -> x, y: number or nothing
        /// The vertex furthest along the direction (dx, dy), the first on ties; nothing when the region has no vertices.
        {"findExtremity", "UNN",
         [](RUDORegion& self, RUDOLuaCall& call) {
             JBMetaVec2D<float> v;
             if (self.FindExtremity(call.Next(JBMetaVec2D<float>{0.0f, 0.0f}), v)) call.Return(v.x, v.y);
         }},
        /// (x: number = 0, y: number = 0) -> distance: number, x, y: number or nothing
        /// The distance from (x, y) to the nearest polygon outline and that nearest point; nothing when the region has no vertices.
        {"getDistance", "U**",
         [](RUDORegion& self, RUDOLuaCall& call) {
             float d;
             JBMetaVec2D<float> q;
             if (self.GetDistance(call.Next(JBMetaVec2D<float>{0.0f, 0.0f}), d, q)) call.Return(d, q.x, q.y);
         }},
        /// (index: number = 1) -> vertices: table or nothing
        /// The polygon at `index` (1-based) as a new list of {x = ..., y = ...} tables; nothing outside 1..countPolygons.
        {"getPolygon", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             // Index 0 wraps to the largest, which names no polygon either.
             if (const JBPolygon2D* p = self.FindPolygon(uint64_t(index) - 1)) PushVertexTables(call, *p);
         }},
        /// (vertices: RUDOVertexBuffer, indices: RUDOIndexBuffer, indexSize: number [bytes] = 4, format: RUDOVertexFormat) or (vertices: RUDOStream, indices: RUDOStream, format: RUDOVertexFormat) -> count: number, base: number, end: number
        /// Triangulates the polygons (non-zero rule) into a mesh in this vertex format: the buffers' contents are replaced, or the streams appended to at their cursors; answers the index count, the first index and the end (0, 0, 0 without a format or a full set of objects).
        {"getTriangles", "U****",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion::TriangleRun run;
             const int at = call.Position();
             RUDOVertexBuffer* vb = call.NextObject<RUDOVertexBuffer>(false);
             RUDOIndexBuffer* ib = call.NextObject<RUDOIndexBuffer>(false);
             if (vb && ib) {
                 const uint32_t indexSize = call.Next(4u);
                 run = self.WriteTriangles(call.NextObject<RUDOVertexFormat>(false), *vb, *ib, indexSize);
             } else {
                 call.Skip(at - call.Position());
                 RUDOStream* vs = call.NextObject<RUDOStream>(false);
                 RUDOStream* is = call.NextObject<RUDOStream>(false);
                 RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
                 if (vs && is && format) run = self.WriteTriangles(*format, *vs, *is);
             }
             call.Return(run.count, run.base, uint32_t(run.base + uint32_t(run.count)));
         }},
        /// (stream: RUDOStream) -> count: number
        /// Writes every vertex of every polygon in order as x, y (4-byte floats) at the stream's cursor; answers how many (nothing without a stream).
        {"getVertices", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             if (RUDOStream* stream = call.NextObject<RUDOStream>(true))
                 call.Return(uint32_t(self.GetVertices(*stream).size));
         }},
        /// (source: RUDORegion, distance: number [world units] = 0) -> nothing
        /// This region becomes the source with each polygon's outline moved outward by `distance` (inward when negative) with mitred corners; polygons are not merged where they come to overlap. A pad that would take a vertex past the float range is refused with a report and leaves this region as it was.
        {"pad", "U**",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const float distance = call.Next(0.0f);
             if (source && !self.Pad(*source, distance))
                 RUDOLogReporter::LogF(&call, LOG_ERROR,
                                       "RUDORegion.pad: padding by %g takes a vertex past the float range: refused, "
                                       "the region is unchanged (pad by a finite distance that keeps it inside)\n",
                                       static_cast<double>(distance));
         }},
        /// (x: number, y: number, pad: number = 0) -> inside: boolean
        /// Whether (x, y) is inside (overlapping polygons cancel out, even-odd); on an outline counts as inside; within |pad| of an outline the answer is true for a positive pad and false for a negative one.
        {"pointInside", "UNN*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             const JBMetaVec2D<float> p = call.Next(JBMetaVec2D<float>{0.0f, 0.0f});
             call.Return(self.PointInside(p, call.Next(0.0f)));
         }},
        /// () -> nothing
        /// Prints every polygon's vertices to the log (0-based numbers), for debugging.
        {"print", "U", [](RUDORegion& self, RUDOLuaCall&) { self.Print(); }},
        /// (count: number = 0 [at most 1048576]) -> nothing
        /// Sets the number of polygons, keeping those up to `count` and adding empty ones; a count out of range is refused.
        {"reservePolygons", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDORegion::kMaxPolygons, "count")) self.ReservePolygons(count);
         }},
        /// (polygon: number = 1, count: number = 0 [at most 16777216]) -> nothing
        /// Gives the polygon at that 1-based index `count` vertices to set with setVertex; an index outside the region does nothing, a count out of range is refused.
        {"reserveVertices", "UN*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             uint32_t count;
             if (!call.NextCount(count, RUDORegion::kMaxVertices, "count")) return;
             // An index outside the region names no polygon.
             if (index >= 1 && index <= self.GetSize()) self.GetPolygon(index - 1).ReserveVertices(count);
         }},
        /// (source: RUDORegion) -> nothing
        /// This region becomes the source with every polygon's vertex order reversed (solids become holes and back).
        {"reverseWinding", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             if (RUDORegion* source = NextRegion(call)) self.ReverseWinding(*source);
         }},
        /// (polygon: number = 1, vertex: number = 1, x: number = 0, y: number = 0) -> nothing
        /// Sets one vertex (both indices 1-based; outside the polygon or region nothing is written); call bless when the polygon is complete.
        {"setVertex", "UNNNN",
         [](RUDORegion& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const uint32_t vertex = call.Next(1u);
             const JBMetaVec2D<float> p = call.Next(JBMetaVec2D<float>{0.0f, 0.0f});
             if (index < 1 || index > self.GetSize()) return;
             JBPolygon2D& poly = self.GetPolygon(index - 1);
             // Outside the polygon's vertices nothing is written.
             if (vertex >= 1 && vertex <= poly.mVertices.size) poly.SetVertex(vertex - 1, p);
         }},
        /// (source: RUDORegion, winding: number = WINDING_ANTICLOCKWISE) -> nothing
        /// This region becomes the source with every polygon turned to run clockwise or anticlockwise (a WINDING_ constant).
        {"setWinding", "UU*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const uint32_t winding = call.Next(uint32_t(RUDORegion::WINDING_ANTICLOCKWISE));
             if (!source) return;
             self.Copy(*source);
             self.SetWinding(winding);
         }},
        /// (source: RUDORegion, xStep: number = 0, yStep: number = 0) -> nothing
        /// This region becomes the source with each vertex rounded to the nearest multiple of the steps (a step of 0 leaves that axis).
        {"snap", "U***",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             if (source) self.Snap(*source, x, y);
         }},
        /// (source: RUDORegion, a: number = none, b: number = none) -> nothing
        /// This region becomes the source grown by `a` with its overlaps merged, or with both numbers the band between the outlines moved by `a` and by `b` (a ring: stroke(r, -w, w)); with no number, a copy.
        {"stroke", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             if (!source) return;
             const bool hasA = call.NextType() == LUA_TNUMBER;
             const float a = call.Next(0.0f);
             const bool hasB = call.NextType() == LUA_TNUMBER;
             const float b = call.Next(0.0f);
             self.StrokeBy(*source, hasA, a, hasB, b);
         }},
        /// (a: RUDORegion, b: RUDORegion, winding: number = TESS_WINDING_ODD) or (a: RUDORegion, winding: number = TESS_WINDING_ODD) -> nothing
        /// This region becomes the blessed polygons of a (and b) cleaned and merged under a TESS_WINDING_ rule.
        {"tesselate", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* a = NextRegion(call);
             if (!a) return;
             if (RUDORegion* b = call.NextObject<RUDORegion>(false)) {
                 self.CombineAndTesselate(*a, *b, call.Next(0));
                 return;
             }
             call.Skip(-1);
             self.Tesselate(*a, call.Next(0));
         }},
        /// (source: RUDORegion, x: number = 0, y: number = 0) -> nothing
        /// This region becomes the source moved by (x, y).
        {"translate", "U***",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             JBMetaAffine2D<float> m;
             m.Translate(x, y);
             if (source) self.Transform(*source, m);
         }},
    });
}
