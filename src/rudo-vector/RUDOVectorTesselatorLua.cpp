// Script face of the vector tesselator (style setters, transform steps,
// shape pushes, tesselation, shape streams) and of its stream writer.
#include <cmath>

#include "jb-geometry/JBCurve2D.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/RUDOVectorTesselator.h"
#include "rudo-vector/RUDOVectorTesselatorWriter.h"

namespace {

using Vec = JBMetaVec2D<float>;
using VecTess = RUDOVectorTesselator;

// Pushes every point of a flattened curve as a pending vertex.
class RUDOVectorDrawingVertexWriter : public JBAbstractVertexWriter2D {
public:
    explicit RUDOVectorDrawingVertexWriter(VecTess& t) : mTess(t) {}
    void WriteVertex(const Vec& v) override { mTess.PushVertex(v.x, v.y); }

private:
    VecTess& mTess;
};

void Step(VecTess& self, float a, float b, float c, float d, float tx, float ty) {
    JBMetaAffine2D<float> s;
    s.Init(a, b, c, d, tx, ty);
    self.PushTransformStep(s);
}

// The point (or, for a vector, only the linear part) through a transform.
void MapPoint(const JBMetaAffine2D<float>& m, RUDOLuaCall& call, bool vector) {
    Vec p = call.Next(Vec{0, 0});
    if (vector) m.TransformVec(p.x, p.y);
    else m.TransformPoint(p.x, p.y);
    call.Return(p.x, p.y);
}

JBColorVec NextRGBA(RUDOLuaCall& call, float r, float g, float b, float a) { return call.NextColor(r, g, b, a); }

}  // namespace

RUDO_LUA_FACE(RUDOVectorTesselatorWriter) {}

RUDO_LUA_FACE(RUDOVectorTesselator) {
    face.Constants({
        {"FILL_NONE", 0},
        {"FILL_SOLID", 1},
        {"LINE_NONE", 0},
        {"LINE_VECTOR", 1},
        {"STROKE_NONE", 0},
        {"STROKE_CENTER", 1},
        {"STROKE_INTERIOR", 2},
        {"STROKE_EXTERIOR", 3},
        {"TESSELATE_FILLS", 1},
        {"TESSELATE_STROKES", 2},
        {"TESSELATE_ALL", 3},
        {"JOIN_BEVEL", 0},
        {"JOIN_MITER", 1},
        {"JOIN_ROUND", 2},
        {"CAP_BUTT", 0},
        {"CAP_POINTY", 1},
        {"CAP_ROUND", 2},
        {"CAP_SQUARE", 3},
        {"TESS_WINDING_ODD", 0},
        {"TESS_WINDING_NONZERO", 1},
        {"TESS_WINDING_POSITIVE", 2},
        {"TESS_WINDING_NEGATIVE", 3},
        {"TESS_WINDING_ABS_GEQ_TWO", 4},
    });
    face.Methods({
        {"clearShapes", "U", [](VecTess& self, RUDOLuaCall&) { self.ClearShapes(); }},
        {"clearStyles", "U", [](VecTess& self, RUDOLuaCall&) { self.mStyle.Init(); }},
        {"clearTransforms", "U", [](VecTess& self, RUDOLuaCall&) { self.ClearTransforms(); }},
        {"drawingToWorld", "UNN",
         [](VecTess& self, RUDOLuaCall& call) { MapPoint(self.mStyle.mDrawingToWorld, call, false); }},
        {"drawingToWorldVec", "UNN",
         [](VecTess& self, RUDOLuaCall& call) { MapPoint(self.mStyle.mDrawingToWorld, call, true); }},
        {"finish", "U",
         [](VecTess& self, RUDOLuaCall& call) {
             const int r = self.Finish();
             call.Return(r, !self.mShapes.empty());
         }},
        {"getExtrude", "U",
         [](VecTess& self, RUDOLuaCall& call) { call.Return(self.mStyle.mExtrude, self.mStyle.mZOffset); }},
        {"getTransform", "U",
         [](VecTess& self, RUDOLuaCall& call) {
             const float* m = self.mStyle.mDrawingToWorld.m;
             call.Return(m[0], m[1], m[2], m[3], m[4], m[5]);
         }},
        {"openWriter", "U",
         [](VecTess&, RUDOLuaCall& call) {
             RUDOVectorTesselatorWriter* w = new RUDOVectorTesselatorWriter();
             call.Return(static_cast<RUDOLuaObject*>(w));
         }},
        {"pushBezierVertices", "U********",
         [](VecTess& self, RUDOLuaCall& call) {
             JBCubicBezier2D curve;
             const Vec p0 = call.Next(Vec{0, 0}), p1 = call.Next(Vec{0, 0}), p2 = call.Next(Vec{0, 0}),
                       p3 = call.Next(Vec{0, 0});
             curve.Init(p0, p1, p2, p3);
             RUDOVectorDrawingVertexWriter writer(self);
             curve.Flatten(writer, 0.125f, 15.0f);
         }},
        {"pushCombo", "U", [](VecTess& self, RUDOLuaCall&) { self.PushShape(RUDOVectorShape::TYPE_COMBO); }},
        {"pushEllipse", "U****",
         [](VecTess& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f), rx = call.Next(0.0f), ry = call.Next(rx);
             static_cast<RUDOVectorEllipse*>(self.PushShape(RUDOVectorShape::TYPE_ELLIPSE))->Init(x, y, rx, ry);
         }},
        {"pushPoly", "U",
         [](VecTess& self, RUDOLuaCall& call) {
             lua_State* L = call;
             const int top = lua_gettop(L);
             const int k = top - 1;
             bool closed = true;
             if (top >= 2 && lua_type(L, top) == LUA_TBOOLEAN) closed = lua_toboolean(L, top) != 0;
             const int n = k / 2;
             std::vector<Vec> pts;
             for (int i = 0; i < n; ++i) {
                 const Vec p = call.Next(Vec{0, 0});
                 pts.push_back(p);
             }
             self.mPolyClosed = closed;
             RUDOVectorShape* poly = self.PushShape(RUDOVectorShape::TYPE_POLYGON);
             if (n > 0) poly->SetVertices(pts.data(), uint32_t(n), closed);
         }},
        {"pushRect", "U****",
         [](VecTess& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             static_cast<RUDOVectorRect*>(self.PushShape(RUDOVectorShape::TYPE_RECT))->Init(x0, y0, x1, y1);
         }},
        {"pushRegion", "U*",
         [](VecTess& self, RUDOLuaCall& call) {
             RUDORegion* region = call.NextObject<RUDORegion>(true);
             if (!region) return;
             self.PushShape(RUDOVectorShape::TYPE_COMBO);
             for (uint64_t i = 0; i < region->GetSize(); ++i) {
                 const JBPolygon2D& p = region->GetPolygon(i);
                 self.mPolyClosed = true;
                 self.PushShape(RUDOVectorShape::TYPE_POLYGON)
                     ->SetVertices(p.mVertices.data, uint32_t(p.mVertices.size), true);
             }
             self.Finish();
         }},
        {"pushRotate", "U***",
         [](VecTess& self, RUDOLuaCall& call) {
             const float px = call.Next(0.0f), py = call.Next(0.0f);
             const float t = call.Next(0.0f) * 0.017453292f;
             const float c = std::cos(t), s = std::sin(t);
             if (px == 0.0f && py == 0.0f) Step(self, c, s, -s, c, 0, 0);
             else Step(self, c, s, -s, c, px - px * c + py * s, py - px * s - py * c);
         }},
        {"pushScale", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const float sx = call.Next(1.0f), sy = call.Next(1.0f);
             Step(self, sx, 0, 0, sy, 0, 0);
         }},
        {"pushSkew", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const float kx = call.Next(0.0f), ky = call.Next(0.0f);
             Step(self, 1, std::tan(ky), std::tan(kx), 1, 0, 0);
         }},
        {"pushTransform", "U******",
         [](VecTess& self, RUDOLuaCall& call) {
             const float a = call.Next(1.0f), b = call.Next(0.0f), c = call.Next(0.0f), d = call.Next(1.0f),
                         tx = call.Next(0.0f), ty = call.Next(0.0f);
             Step(self, a, b, c, d, tx, ty);
         }},
        {"pushTranslate", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             Step(self, 1, 0, 0, 1, x, y);
         }},
        {"pushVertex", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const Vec p = call.Next(Vec{0, 0});
             self.PushVertex(p.x, p.y);
         }},
        {"readShapes", "U*",
         [](VecTess& self, RUDOLuaCall& call) {
             if (RUDOStream* s = call.NextObject<RUDOStream>(true)) self.ReadShapes(*s);
         }},
        {"reserveVertexExtras", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             uint32_t count, size;
             if (!call.NextCount(count, VecTess::kMaxVertexExtras, "count") ||
                 !call.NextCount(size, VecTess::kMaxVertexExtraSize, "size"))
                 return;
             self.ReserveVertexExtras(count, size);
         }},
        {"setCapStyle", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mCapStyle = call.Next(uint8_t(0)); }},
        {"setCircleResolution", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mCircleResolution = call.Next(uint16_t(32)); }},
        {"setDepthBias", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mDepthBias = call.Next(0.0f); }},
        {"setExtrude", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             self.mStyle.mExtrude = call.Next(0.0f);
             self.mStyle.mZOffset = call.Next(0.0f);
         }},
        {"setFillColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mFillColor = NextRGBA(call, 1, 1, 1, 1); }},
        {"setFillExtra", "U*",
         [](VecTess& self, RUDOLuaCall& call) {
             int32_t extra;
             if (call.NextInt(extra, INT32_MIN + 1ll, INT32_MAX, "extra", 1)) self.mStyle.mFillExtraID = extra - 1;
         }},
        {"setFillStyle", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mFillStyle = call.Next(uint8_t(0)); }},
        {"setJoinStyle", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mJoinStyle = call.Next(uint8_t(1)); }},
        {"setLightColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLightColor = NextRGBA(call, 1, 1, 1, 1); }},
        {"setLightCurve", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLightCurve = call.Next(uint8_t(7)); }},
        {"setLightVec", "U***",
         [](VecTess& self, RUDOLuaCall& call) {
             for (float& v : self.mStyle.mLightVec) v = call.Next(0.0f);
         }},
        {"setLineColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLineColor = NextRGBA(call, 1, 1, 1, 1); }},
        {"setLineStyle", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLineStyle = call.Next(uint8_t(0)); }},
        {"setLineWidth", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLineWidth = call.Next(0.0f); }},
        {"setMergeNormals", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mMergeNormals = call.Next(0.0f); }},
        {"setMiterLimit", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mMiterLimit = call.Next(0.0f); }},
        {"setPolyClosed", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mPolyClosed = call.Next(false); }},
        {"setShadowColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mShadowColor = NextRGBA(call, 0, 0, 0, 1); }},
        {"setShadowCurve", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mShadowCurve = call.Next(uint8_t(7)); }},
        {"setStrokeColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mStrokeColor = NextRGBA(call, 1, 1, 1, 1); }},
        {"setStrokeDepthBias", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mStrokeDepthBias = call.Next(0.0f); }},
        {"setStrokeExtra", "U*",
         [](VecTess& self, RUDOLuaCall& call) {
             int32_t extra;
             if (call.NextInt(extra, INT32_MIN + 1ll, INT32_MAX, "extra", 1)) self.mStyle.mStrokeExtraID = extra - 1;
         }},
        {"setStrokeStyle", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mStrokeStyle = call.Next(uint8_t(1)); }},
        {"setStrokeWidth", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mStrokeWidth = call.Next(0.0f); }},
        {"setVerbose", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mVerbose = call.Next(false); }},
        {"setVertexExtra", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             lua_State* L = call;
             size_t len = 0;
             const char* bytes =
                 lua_type(L, call.Position()) == LUA_TSTRING ? lua_tolstring(L, call.Position(), &len) : "";
             if (index >= 1) self.SetVertexExtra(index - 1, bytes, len);
         }},
        {"setWindingRule", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mWindingRule = call.Next(uint8_t(0)); }},
        {"tesselate", "U*****",
         [](VecTess& self, RUDOLuaCall& call) {
             int count = 0;
             uint32_t first = 0;
             const int at = call.Position();
             RUDOVertexBuffer* vb = call.NextObject<RUDOVertexBuffer>(false);
             RUDOIndexBuffer* ib = call.NextObject<RUDOIndexBuffer>(false);
             if (vb && ib) {
                 const uint32_t indexSize = call.Next(4u) == 2 ? 2 : 4;
                 RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
                 const uint32_t flags = call.Next(3u);
                 first = uint32_t(ib->GetCursor() / indexSize);
                 // Without a vertex format there is no layout to write: nothing.
                 if (format) count = self.TesselateToBuffers(*vb, *ib, *format, indexSize, flags);
             } else {
                 call.Skip(at - call.Position());
                 RUDOStream* vs = call.NextObject<RUDOStream>(false);
                 RUDOStream* is = call.NextObject<RUDOStream>(false);
                 RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
                 const uint32_t flags = call.Next(3u);
                 if (vs && is && format) {
                     first = uint32_t(is->GetCursor() / 4);
                     count = self.TesselateToStreams(*vs, *is, *format, flags);
                 } else {
                     call.Skip(at - call.Position());
                     if (RUDORegion* region = call.NextObject<RUDORegion>(false))
                         count = self.TesselateToRegion(*region, call.Next(3u));
                 }
             }
             call.Return(count, first, uint32_t(first + uint32_t(count)));
         }},
        {"worldToDrawing", "UNN",
         [](VecTess& self, RUDOLuaCall& call) { MapPoint(self.mStyle.mWorldToDrawing, call, false); }},
        {"worldToDrawingVec", "UNN",
         [](VecTess& self, RUDOLuaCall& call) { MapPoint(self.mStyle.mWorldToDrawing, call, true); }},
        {"writeShapes", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             RUDOStream* s = call.NextObject<RUDOStream>(true);
             RUDOVectorTesselatorWriter* w = call.NextObject<RUDOVectorTesselatorWriter>(true);
             if (s && w) self.WriteShapes(*s, *w);
         }},
    });
}
