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
    for (uint64_t i = 0; i < region.GetSize(); ++i) {
        const JBPolygon2D& p = region.GetPolygon(i);
        for (uint64_t k = 0; k < p.mVertices.size; ++k) {
            const JBMetaVec2D<float>& v = p.mVertices.data[k];
            if (std::isfinite(v.x) && std::isfinite(v.y)) continue;
            RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: vertex %llu of polygon %llu (%g, %g) refused: not finite\n",
                                  call.CalledName(), static_cast<unsigned long long>(k + 1),
                                  static_cast<unsigned long long>(i + 1), static_cast<double>(v.x),
                                  static_cast<double>(v.y));
            return false;
        }
    }
    return true;
}

}  // namespace

RUDO_LUA_FACE(RUDORegion) {
    face.Constants({
        {"BOOLEAN_AND", 0},
        {"BOOLEAN_NOT", 1},
        {"BOOLEAN_OR", 2},
        {"BOOLEAN_XOR", 3},
        {"TESS_WINDING_ODD", 0},
        {"TESS_WINDING_NONZERO", 1},
        {"TESS_WINDING_POSITIVE", 2},
        {"TESS_WINDING_NEGATIVE", 3},
        {"TESS_WINDING_ABS_GEQ_TWO", 4},
        {"IS_COMPLEX", JBPolygon2D::IS_COMPLEX},
        {"IS_CORRUPT", JBPolygon2D::IS_CORRUPT},
        {"IS_UNKNOWN", JBPolygon2D::IS_UNKNOWN},
        {"IS_CONVEX", JBPolygon2D::IS_CONVEX},
        {"IS_CONCAVE", JBPolygon2D::IS_CONCAVE},
        {"IS_CLOCKWISE", JBPolygon2D::IS_CLOCKWISE},
        {"IS_ANTICLOCKWISE", JBPolygon2D::IS_ANTICLOCKWISE},
        {"IS_CLOCKWISE_CONVEX", JBPolygon2D::IS_CLOCKWISE_CONVEX},
        {"IS_CLOCKWISE_CONCAVE", JBPolygon2D::IS_CLOCKWISE_CONCAVE},
        {"IS_ANTICLOCKWISE_CONVEX", JBPolygon2D::IS_ANTICLOCKWISE_CONVEX},
        {"IS_ANTICLOCKWISE_CONCAVE", JBPolygon2D::IS_ANTICLOCKWISE_CONCAVE},
        {"MAKE_CONVEX", 6},
        {"MAKE_CONCAVE", 7},
        {"WINDING_CLOCKWISE", RUDORegion::WINDING_CLOCKWISE},
        {"WINDING_ANTICLOCKWISE", RUDORegion::WINDING_ANTICLOCKWISE},
    });
    face.Methods({
        {"append", "U**",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* a = NextRegion(call);
             RUDORegion* b = NextRegion(call);
             if (a && b) self.Append(*a, *b);
         }},
        {"bless", "U", [](RUDORegion& self, RUDOLuaCall&) { self.Bless(); }},
        {"boolean", "UUU*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* a = NextRegion(call);
             RUDORegion* b = NextRegion(call);
             const uint32_t op = call.Next(uint32_t(RUDORegion::BOOLEAN_OR));
             if (!a || !b) return;
             switch (op) {
                 case RUDORegion::BOOLEAN_AND: self.CombineAndTesselate(*a, *b, 4); break;
                 case RUDORegion::BOOLEAN_NOT: self.BooleanNot(*a, *b); break;
                 case RUDORegion::BOOLEAN_OR: self.CombineAndTesselate(*a, *b, 2); break;
                 case RUDORegion::BOOLEAN_XOR: self.CombineAndTesselate(*a, *b, 0); break;
                 default: break;
             }
         }},
        {"clear", "U", [](RUDORegion& self, RUDOLuaCall&) { self.Clear(); }},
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
             if (!call.NextFinite(nx, "nx") || !call.NextFinite(ny, "ny") || !call.NextFinite(d, "d")) return;
             if (std::sqrt(nx * nx + ny * ny) > 0.0f) {
                 JBPlane2D plane;
                 plane.Init(nx, ny, d);
                 self.Clip(*source, plane);
             }
         }},
        {"convexHull", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDOStream* stream = call.NextObject<RUDOStream>(true);
             if (!stream) return;
             uint32_t count = call.Next(0u);
             const uint64_t cursor = stream->GetCursor();
             if (count == 0) {
                 stream->SetCursor(0);
                 count = uint32_t(stream->GetLength() / 8);
             }
             if (count > 0) {
                 const JBStreamResult r = self.ConvexHull(*stream, count);
                 if (r.code == 0) {
                     call.Return(uint32_t(r.size));
                     return;
                 }
             }
             stream->SetCursor(cursor);
         }},
        {"copy", "UU",
         [](RUDORegion& self, RUDOLuaCall& call) {
             if (RUDORegion* source = NextRegion(call)) self.Copy(*source);
         }},
        {"countPolygons", "U", [](RUDORegion& self, RUDOLuaCall& call) { call.Return(uint32_t(self.GetSize())); }},
        {"cull", "U***",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const uint32_t kind = call.Next(uint32_t(JBPolygon2D::IS_CLOCKWISE));
             const bool checkArea = call.NextType() == LUA_TNUMBER;
             const float minArea = call.Next(0.0f);
             if (source) self.Cull(*source, kind, checkArea, minArea);
         }},
        {"drawDebug", "U", [](RUDORegion& self, RUDOLuaCall&) { self.DrawDebug(); }},
        {"edge", "U***",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const JBMetaVec2D<float> offset = call.Next(JBMetaVec2D<float>{0.0f, 0.0f});
             if (source) self.Edge(*source, offset);
         }},
        {"findExtremity", "UNN",
         [](RUDORegion& self, RUDOLuaCall& call) {
             JBMetaVec2D<float> v;
             if (self.FindExtremity(call.Next(JBMetaVec2D<float>{0.0f, 0.0f}), v)) call.Return(v.x, v.y);
         }},
        {"getDistance", "U**",
         [](RUDORegion& self, RUDOLuaCall& call) {
             float d;
             JBMetaVec2D<float> q;
             if (self.GetDistance(call.Next(JBMetaVec2D<float>{0.0f, 0.0f}), d, q)) call.Return(d, q.x, q.y);
         }},
        {"getPolygon", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             if (index < 1 || index > self.GetSize()) return;
             const JBPolygon2D& p = self.GetPolygon(index - 1);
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
         }},
        {"getTriangles", "U****",
         [](RUDORegion& self, RUDOLuaCall& call) {
             int32_t count = 0;
             uint32_t base = 0;
             const int at = call.Position();
             RUDOVertexBuffer* vb = call.NextObject<RUDOVertexBuffer>(false);
             RUDOIndexBuffer* ib = call.NextObject<RUDOIndexBuffer>(false);
             if (vb && ib) {
                 const uint32_t indexSize = call.Next(4u) == 2 ? 2 : 4;
                 RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
                 base = uint32_t(ib->GetCursor() / indexSize);
                 // Without a format there is no vertex layout to write.
                 if (format) count = int32_t(self.GetTriangles(*format, *vb, *ib, indexSize));
             } else {
                 call.Skip(at - call.Position());
                 RUDOStream* vs = call.NextObject<RUDOStream>(false);
                 RUDOStream* is = call.NextObject<RUDOStream>(false);
                 RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
                 if (vs && is && format) {
                     base = uint32_t(is->GetCursor() / 4);
                     count = self.GetTriangles(*format, *vs, *is);
                 }
             }
             call.Return(count, base, uint32_t(base + uint32_t(count)));
         }},
        {"getVertices", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             if (RUDOStream* stream = call.NextObject<RUDOStream>(true))
                 call.Return(uint32_t(self.GetVertices(*stream).size));
         }},
        {"pad", "U**",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const float distance = call.Next(0.0f);
             if (source) self.Pad(*source, distance);
         }},
        {"pointInside", "UNN*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             const JBMetaVec2D<float> p = call.Next(JBMetaVec2D<float>{0.0f, 0.0f});
             call.Return(self.PointInside(p, call.Next(0.0f)));
         }},
        {"print", "U", [](RUDORegion& self, RUDOLuaCall&) { self.Print(); }},
        {"reservePolygons", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDORegion::kMaxPolygons, "count")) self.ReservePolygons(count);
         }},
        {"reserveVertices", "UN*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             uint32_t count;
             if (!call.NextCount(count, RUDORegion::kMaxVertices, "count")) return;
             // An index outside the region names no polygon.
             if (index >= 1 && index <= self.GetSize()) self.GetPolygon(index - 1).ReserveVertices(count);
         }},
        {"reverseWinding", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             if (RUDORegion* source = NextRegion(call)) self.ReverseWinding(*source);
         }},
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
        {"setWinding", "UU*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const uint32_t winding = call.Next(uint32_t(RUDORegion::WINDING_ANTICLOCKWISE));
             if (!source) return;
             self.Copy(*source);
             self.SetWinding(winding);
         }},
        {"snap", "U***",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             if (source) self.Snap(*source, x, y);
         }},
        {"stroke", "U*",
         [](RUDORegion& self, RUDOLuaCall& call) {
             RUDORegion* source = NextRegion(call);
             if (!source) return;
             const bool hasA = call.NextType() == LUA_TNUMBER;
             const float a = call.Next(0.0f);
             const bool hasB = call.NextType() == LUA_TNUMBER;
             const float b = call.Next(0.0f);
             if (hasA && hasB) self.Stroke(*source, b, true, a, true);
             else if (hasA) self.Stroke(*source, a, true, 0.0f, false);
             else self.Copy(*source);
         }},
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
