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

/// local tess = RUDOVectorTesselator.new()
/// tess:setFillStyle(RUDOVectorTesselator.FILL_SOLID)
/// tess:setFillColor(0.9, 0.3, 0.3, 1)
/// tess:pushRect(-20, -20, 20, 20)   -- x0, y0, x1, y1
/// tess:finish()                     -- then tess:tesselate(vertices, indices, 4, format) fills a mesh's buffers
RUDO_LUA_FACE(RUDOVectorTesselator) {
    face.Constants({
        /// Fill style: the shape's inside is not filled (setFillStyle).
        {"FILL_NONE", 0},
        /// Fill style: the inside is filled with the fill colour.
        {"FILL_SOLID", 1},
        /// Line style: no hairline outline (setLineStyle).
        {"LINE_NONE", 0},
        /// Line style: a vector outline of the line width and colour.
        {"LINE_VECTOR", 1},
        /// Stroke style: no stroke around the shape (setStrokeStyle).
        {"STROKE_NONE", 0},
        /// Stroke style: the stroke straddles the outline, half its width on each side.
        {"STROKE_CENTER", 1},
        /// Stroke style: the stroke lies inside the outline.
        {"STROKE_INTERIOR", 2},
        /// Stroke style: the stroke lies outside the outline.
        {"STROKE_EXTERIOR", 3},
        /// Tesselation flag: emit the fills only.
        {"TESSELATE_FILLS", 1},
        /// Tesselation flag: emit the strokes only.
        {"TESSELATE_STROKES", 2},
        /// Tesselation flags: fills and strokes (the default of tesselate).
        {"TESSELATE_ALL", 3},
        /// Join style: stroke corners are cut flat.
        {"JOIN_BEVEL", 0},
        /// Join style: stroke corners come to a point, up to the miter limit (the default).
        {"JOIN_MITER", 1},
        /// Join style: stroke corners are rounded.
        {"JOIN_ROUND", 2},
        /// Cap style: an open stroke ends flat at its end point (the default).
        {"CAP_BUTT", 0},
        /// Cap style: an open stroke ends in a point.
        {"CAP_POINTY", 1},
        /// Cap style: an open stroke ends in a half circle.
        {"CAP_ROUND", 2},
        /// Cap style: an open stroke ends square, half its width beyond the end point.
        {"CAP_SQUARE", 3},
        /// Winding rule: a point is inside where an odd number of outlines wind round it (the default; holes cut out).
        {"TESS_WINDING_ODD", 0},
        /// Winding rule: inside where the outlines' winding number is not zero (overlaps merge).
        {"TESS_WINDING_NONZERO", 1},
        /// Winding rule: inside where the winding number is above zero.
        {"TESS_WINDING_POSITIVE", 2},
        /// Winding rule: inside where the winding number is below zero.
        {"TESS_WINDING_NEGATIVE", 3},
        /// Winding rule: inside where at least two outlines overlap (winding number 2 or more, either sign).
        {"TESS_WINDING_ABS_GEQ_TWO", 4},
    });
    face.Methods({
        // --- the drawing: shapes, transforms, grouping, reading ---
        /// () -> nothing
        /// Deletes every shape pushed so far and drops pending vertices; style and transform stay.
        {"clearShapes", "U", [](VecTess& self, RUDOLuaCall&) { self.ClearShapes(); }},
        /// () -> nothing
        /// Puts every style value back to its default, the drawing transform back to identity too; shapes already pushed keep theirs.
        {"clearStyles", "U", [](VecTess& self, RUDOLuaCall&) { self.mStyle.Init(); }},
        /// () -> nothing
        /// Puts the drawing transform back to identity (there is no popping of single steps).
        {"clearTransforms", "U", [](VecTess& self, RUDOLuaCall&) { self.ClearTransforms(); }},
        /// (x: number [drawing units], y: number) -> x, y: number [world units]
        /// The point through the current drawing transform.
        {"drawingToWorld", "UNN",
         [](VecTess& self, RUDOLuaCall& call) { MapPoint(self.mStyle.mDrawingToWorld, call, false); }},
        /// (x: number [drawing units], y: number) -> x, y: number [world units]
        /// The vector (a direction or size) through the drawing transform, its translation left out.
        {"drawingToWorldVec", "UNN",
         [](VecTess& self, RUDOLuaCall& call) { MapPoint(self.mStyle.mDrawingToWorld, call, true); }},
        /// () -> 0: number, more: boolean
        /// Closes what is open: hands pending vertices to the top polygon, else groups the shapes pushed after the innermost open combo into it; `more` is true while shapes are on the stack. Call it once per combo, innermost first.
        {"finish", "U",
         [](VecTess& self, RUDOLuaCall& call) {
             const int r = self.Finish();
             call.Return(r, !self.mShapes.empty());
         }},
        /// () -> height: number, base: number [drawing units]
        /// The current extrusion height and its base z, as setExtrude left them.
        {"getExtrude", "U",
         [](VecTess& self, RUDOLuaCall& call) { call.Return(self.mStyle.mExtrude, self.mStyle.mZOffset); }},
        /// () -> a, b, c, d, tx, ty: number
        /// The current drawing transform as an affine matrix (x' = a·x + c·y + tx, y' = b·x + d·y + ty).
        {"getTransform", "U",
         [](VecTess& self, RUDOLuaCall& call) {
             const float* m = self.mStyle.mDrawingToWorld.m;
             call.Return(m[0], m[1], m[2], m[3], m[4], m[5]);
         }},
        /// () -> writer: RUDOVectorTesselatorWriter
        /// A new writer to hand to writeShapes, which keeps the styles already written so a stream repeats none.
        {"openWriter", "U",
         [](VecTess&, RUDOLuaCall& call) {
             RUDOVectorTesselatorWriter* w = new RUDOVectorTesselatorWriter();
             call.Return(static_cast<RUDOLuaObject*>(w));
         }},
        /// (x0: number [drawing units] = 0, y0: number = 0, x1: number = 0, y1: number = 0, x2: number = 0, y2: number = 0, x3: number = 0, y3: number = 0) -> nothing
        /// Flattens the cubic curve from (x0, y0) through controls (x1, y1) and (x2, y2) to (x3, y3) into pending vertices for the polygon on top (push an empty polygon first, then finish).
        {"pushBezierVertices", "U********",
         [](VecTess& self, RUDOLuaCall& call) {
             JBCubicBezier2D curve;
             const Vec p0 = call.Next(Vec{0, 0}), p1 = call.Next(Vec{0, 0}), p2 = call.Next(Vec{0, 0}),
                       p3 = call.Next(Vec{0, 0});
             curve.Init(p0, p1, p2, p3);
             RUDOVectorDrawingVertexWriter writer(self);
             curve.Flatten(writer, 0.125f, 15.0f);
         }},
        /// () -> nothing
        /// Opens a combo: the shapes pushed after it, up to the next finish, become its parts and are filled together under the winding rule.
        {"pushCombo", "U", [](VecTess& self, RUDOLuaCall&) { self.PushShape(RUDOVectorShape::TYPE_COMBO); }},
        /// (x: number [drawing units] = 0, y: number = 0, xRadius: number = 0, yRadius: number = xRadius) -> nothing
        /// Pushes an ellipse (a circle with one radius) centred on (x, y), in the current style; setCircleResolution sets its segment count.
        {"pushEllipse", "U****",
         [](VecTess& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f), rx = call.Next(0.0f), ry = call.Next(rx);
             static_cast<RUDOVectorEllipse*>(self.PushShape(RUDOVectorShape::TYPE_ELLIPSE))->Init(x, y, rx, ry);
         }},
        /// (x1: number [drawing units], y1: number, x2: number, y2: number, ..., closed: boolean = true) -> nothing
        /// Pushes a polygon of these points, closed unless the last argument is false; with no points it takes the pending vertices at the next finish (and an odd last number is dropped).
        {"pushPoly", "U",
         [](VecTess& self, RUDOLuaCall& call) {
             lua_State* L = call;
             const int top = lua_gettop(L);
             const int k = top - 1;
             bool closed = true;
             if (top >= 2 && lua_type(L, top) == LUA_TBOOLEAN) closed = lua_toboolean(L, top) != 0;
             std::vector<Vec> pts;
             for (int i = 0; i < k / 2; ++i) pts.push_back(call.Next(Vec{0, 0}));
             self.PushPolygon(pts, closed);
         }},
        /// (x0: number [drawing units] = 0, y0: number = 0, x1: number = 0, y1: number = 0) -> nothing
        /// Pushes the rectangle between the corners (x0, y0) and (x1, y1) in the current style.
        {"pushRect", "U****",
         [](VecTess& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             static_cast<RUDOVectorRect*>(self.PushShape(RUDOVectorShape::TYPE_RECT))->Init(x0, y0, x1, y1);
         }},
        /// (region: RUDORegion) -> nothing
        /// Pushes the region's polygons as one closed combo in the current style (nothing when the argument is no region).
        {"pushRegion", "U*",
         [](VecTess& self, RUDOLuaCall& call) {
             if (RUDORegion* region = call.NextObject<RUDORegion>(true)) self.PushRegion(*region);
         }},
        /// (px: number [drawing units] = 0, py: number = 0, degrees: number = 0) -> nothing
        /// Adds a rotation about (px, py), counter-clockwise with y up, to the drawing transform; it acts on shapes pushed after it, before earlier steps.
        {"pushRotate", "U***",
         [](VecTess& self, RUDOLuaCall& call) {
             const float px = call.Next(0.0f), py = call.Next(0.0f);
             const float t = call.Next(0.0f) * 0.017453292f;
             const float c = std::cos(t), s = std::sin(t);
             if (px == 0.0f && py == 0.0f) Step(self, c, s, -s, c, 0, 0);
             else Step(self, c, s, -s, c, px - px * c + py * s, py - px * s - py * c);
         }},
        /// (sx: number = 1, sy: number = 1) -> nothing
        /// Adds a scale to the drawing transform for the shapes pushed after it (sy does not follow sx: give both).
        {"pushScale", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const float sx = call.Next(1.0f), sy = call.Next(1.0f);
             Step(self, sx, 0, 0, sy, 0, 0);
         }},
        /// (kx: number [radians] = 0, ky: number [radians] = 0) -> nothing
        /// Adds a shear to the drawing transform; unlike pushRotate the angles are radians.
        {"pushSkew", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const float kx = call.Next(0.0f), ky = call.Next(0.0f);
             Step(self, 1, std::tan(ky), std::tan(kx), 1, 0, 0);
         }},
        /// (a: number = 1, b: number = 0, c: number = 0, d: number = 1, tx: number = 0, ty: number = 0) -> nothing
        /// Adds this affine matrix (x' = a·x + c·y + tx, y' = b·x + d·y + ty) to the drawing transform.
        {"pushTransform", "U******",
         [](VecTess& self, RUDOLuaCall& call) {
             const float a = call.Next(1.0f), b = call.Next(0.0f), c = call.Next(0.0f), d = call.Next(1.0f),
                         tx = call.Next(0.0f), ty = call.Next(0.0f);
             Step(self, a, b, c, d, tx, ty);
         }},
        /// (x: number [drawing units] = 0, y: number = 0) -> nothing
        /// Adds a move by (x, y) to the drawing transform for the shapes pushed after it.
        {"pushTranslate", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             Step(self, 1, 0, 0, 1, x, y);
         }},
        /// (x: number [drawing units] = 0, y: number = 0) -> nothing
        /// Appends a pending vertex; finish hands the pending vertices to the polygon on top (push one with pushPoly() first).
        {"pushVertex", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const Vec p = call.Next(Vec{0, 0});
             self.PushVertex(p.x, p.y);
         }},
        /// (stream: RUDOStream) -> nothing
        /// Replaces the drawing with the shapes read from the stream at its cursor (as writeShapes wrote them); nothing without a stream.
        {"readShapes", "U*",
         [](VecTess& self, RUDOLuaCall& call) {
             if (RUDOStream* s = call.NextObject<RUDOStream>(true)) self.ReadShapes(*s);
         }},
        /// (count: number = 0 [at most 65536], size: number [bytes] = 0 [at most 256]) -> nothing
        /// Makes `count` zero-filled blocks of `size` bytes that vertices can carry after their own attributes (setVertexExtra fills them, setFillExtra and setStrokeExtra pick one); a value out of range is refused and nothing changes.
        {"reserveVertexExtras", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             uint32_t count, size;
             if (!call.NextCount(count, VecTess::kMaxVertexExtras, "count") ||
                 !call.NextCount(size, VecTess::kMaxVertexExtraSize, "size"))
                 return;
             self.ReserveVertexExtras(count, size);
         }},
        // --- style: taken by the shapes pushed after it ---
        /// (cap: number = CAP_BUTT) -> nothing
        /// How open strokes end, for shapes pushed after it (a CAP_ constant).
        {"setCapStyle", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mCapStyle = call.Next(uint8_t(0)); }},
        /// (segments: number = 32) -> nothing
        /// How many segments an ellipse's outline gets, for ellipses pushed after it.
        {"setCircleResolution", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mCircleResolution = call.Next(uint16_t(32)); }},
        /// (bias: number = 0) -> nothing
        /// The z added after each flat top face while tesselating, so later shapes sit above earlier ones in a depth-tested mesh.
        {"setDepthBias", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mDepthBias = call.Next(0.0f); }},
        /// (height: number [drawing units] = 0, base: number = 0) -> nothing
        /// Extrudes shapes pushed after it into solids `height` tall standing at z = base (0 height: flat).
        {"setExtrude", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             self.mStyle.mExtrude = call.Next(0.0f);
             self.mStyle.mZOffset = call.Next(0.0f);
         }},
        /// (r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// The fill colour for shapes pushed after it (0 to 1 each).
        {"setFillColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mFillColor = NextRGBA(call, 1, 1, 1, 1); }},
        /// (index: number = 1) -> nothing
        /// Which vertex extra block (1-based, from reserveVertexExtras) the fill's vertices carry; a value that is no integer is refused.
        {"setFillExtra", "U*",
         [](VecTess& self, RUDOLuaCall& call) {
             int32_t extra;
             if (call.NextInt(extra, INT32_MIN + 1ll, INT32_MAX, "extra", 1)) self.mStyle.mFillExtraID = extra - 1;
         }},
        /// (style: number = FILL_NONE) -> nothing
        /// Whether shapes pushed after it are filled: FILL_SOLID or FILL_NONE (the style starts with FILL_SOLID; a call without a value turns filling off).
        {"setFillStyle", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mFillStyle = call.Next(uint8_t(0)); }},
        /// (join: number = JOIN_MITER) -> nothing
        /// How stroke corners are joined, for shapes pushed after it (a JOIN_ constant).
        {"setJoinStyle", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mJoinStyle = call.Next(uint8_t(1)); }},
        /// (r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// The colour blended onto the sides of extruded shapes that face the light.
        {"setLightColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLightColor = NextRGBA(call, 1, 1, 1, 1); }},
        /// (ease: number = RUDOEaseType.LINEAR) -> nothing
        /// The curve (an RUDOEaseType constant) by which the light colour grows as a side turns towards the light.
        {"setLightCurve", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLightCurve = call.Next(uint8_t(7)); }},
        /// (x: number = 0, y: number = 0, z: number = 0) -> nothing
        /// The direction light comes from, for shading the sides of extruded shapes (0, 0, 0: no shading).
        {"setLightVec", "U***",
         [](VecTess& self, RUDOLuaCall& call) {
             for (float& v : self.mStyle.mLightVec) v = call.Next(0.0f);
         }},
        /// (r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// The colour of the vector line drawn along outlines (LINE_VECTOR).
        {"setLineColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLineColor = NextRGBA(call, 1, 1, 1, 1); }},
        /// (style: number = LINE_NONE) -> nothing
        /// Whether outlines of shapes pushed after it get a vector line (LINE_VECTOR) or none.
        {"setLineStyle", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLineStyle = call.Next(uint8_t(0)); }},
        /// (width: number [drawing units] = 0) -> nothing
        /// The width of the vector line along outlines (the style starts at 1).
        {"setLineWidth", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mLineWidth = call.Next(0.0f); }},
        /// (degrees: number = 0) -> nothing
        /// Corners of an extruded side flatter than this angle share a normal, so the side shades smoothly.
        {"setMergeNormals", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mMergeNormals = call.Next(0.0f); }},
        /// (limit: number = 0) -> nothing
        /// How far a mitered corner may reach, in stroke widths, before it is cut as a bevel (the style starts at 5; 0 bevels every corner).
        {"setMiterLimit", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mMiterLimit = call.Next(0.0f); }},
        /// (closed: boolean = false) -> nothing
        /// Whether the polygon that takes pending vertices at the next finish is closed (pushPoly sets it too, from its own flag).
        {"setPolyClosed", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mPolyClosed = call.Next(false); }},
        /// (r: number = 0, g: number = 0, b: number = 0, a: number = 1) -> nothing
        /// The colour blended onto the sides of extruded shapes that face away from the light. The sides of a rectangle (`pushRect`) are never shaded with it, whatever the light.
        {"setShadowColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mShadowColor = NextRGBA(call, 0, 0, 0, 1); }},
        /// (ease: number = RUDOEaseType.LINEAR) -> nothing
        /// The curve (an RUDOEaseType constant) by which the shadow colour grows as a side turns away from the light.
        {"setShadowCurve", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mShadowCurve = call.Next(uint8_t(7)); }},
        /// (r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// The stroke colour for shapes pushed after it.
        {"setStrokeColor", "U****",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mStrokeColor = NextRGBA(call, 1, 1, 1, 1); }},
        /// (bias: number = 0) -> nothing
        /// The z added to strokes above their fill, so a stroke wins a depth test against the face it outlines.
        {"setStrokeDepthBias", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mStrokeDepthBias = call.Next(0.0f); }},
        /// (index: number = 1) -> nothing
        /// Which vertex extra block (1-based) the stroke's vertices carry; a value that is no integer is refused.
        {"setStrokeExtra", "U*",
         [](VecTess& self, RUDOLuaCall& call) {
             int32_t extra;
             if (call.NextInt(extra, INT32_MIN + 1ll, INT32_MAX, "extra", 1)) self.mStyle.mStrokeExtraID = extra - 1;
         }},
        /// (style: number = STROKE_CENTER) -> nothing
        /// Where the stroke lies against the outline (a STROKE_ constant); the style starts with STROKE_NONE, so a stroke needs this call.
        {"setStrokeStyle", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mStrokeStyle = call.Next(uint8_t(1)); }},
        /// (width: number [drawing units] = 0) -> nothing
        /// The stroke's width for shapes pushed after it (the style starts at 1; a call without a value sets 0, no stroke).
        {"setStrokeWidth", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mStrokeWidth = call.Next(0.0f); }},
        /// (verbose: boolean = false) -> nothing
        /// Logs the vertices and triangles of every top face while tesselating (for debugging a drawing).
        {"setVerbose", "U*", [](VecTess& self, RUDOLuaCall& call) { self.mVerbose = call.Next(false); }},
        /// (index: number = 1, bytes: string = "") -> nothing
        /// Copies the string's bytes (as many as fit) into extra block `index` (1-based); an index outside the reserved blocks does nothing.
        {"setVertexExtra", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             lua_State* L = call;
             size_t len = 0;
             const char* bytes =
                 lua_type(L, call.Position()) == LUA_TSTRING ? lua_tolstring(L, call.Position(), &len) : "";
             if (index >= 1) self.SetVertexExtra(index - 1, bytes, len);
         }},
        /// (rule: number = TESS_WINDING_ODD) -> nothing
        /// Which overlaps count as inside when a combo or region is filled (a TESS_WINDING_ constant).
        {"setWindingRule", "U*",
         [](VecTess& self, RUDOLuaCall& call) { self.mStyle.mWindingRule = call.Next(uint8_t(0)); }},
        // --- tesselation, conversions, writing ---
        /// (vertices: RUDOVertexBuffer, indices: RUDOIndexBuffer, indexSize: number [bytes] = 4, format: RUDOVertexFormat, flags: number = TESSELATE_ALL) or (vertices: RUDOStream, indices: RUDOStream, format: RUDOVertexFormat, flags: number = TESSELATE_ALL) or (region: RUDORegion, flags: number = TESSELATE_ALL) -> count: number, first: number, end: number
        /// Turns the whole drawing into triangles in the buffers or streams (appended at their cursors; count indices from `first`, -1 on failure) or into the region's polygons (count = polygons). Without a vertex format nothing is written; the drawing stays and can be tesselated again.
        {"tesselate", "U*****",
         [](VecTess& self, RUDOLuaCall& call) {
             VecTess::IndexRun run;
             const int at = call.Position();
             RUDOVertexBuffer* vb = call.NextObject<RUDOVertexBuffer>(false);
             RUDOIndexBuffer* ib = call.NextObject<RUDOIndexBuffer>(false);
             if (vb && ib) {
                 const uint32_t indexSize = call.Next(4u);
                 RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
                 run = self.TesselateInto(*vb, *ib, format, indexSize, call.Next(3u));
             } else {
                 call.Skip(at - call.Position());
                 RUDOStream* vs = call.NextObject<RUDOStream>(false);
                 RUDOStream* is = call.NextObject<RUDOStream>(false);
                 RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
                 const uint32_t flags = call.Next(3u);
                 if (vs && is && format) {
                     run = self.TesselateInto(*vs, *is, *format, flags);
                 } else {
                     call.Skip(at - call.Position());
                     if (RUDORegion* region = call.NextObject<RUDORegion>(false))
                         run.count = self.TesselateToRegion(*region, call.Next(3u));
                 }
             }
             call.Return(run.count, run.first, uint32_t(run.first + uint32_t(run.count)));
         }},
        /// (x: number [world units], y: number) -> x, y: number [drawing units]
        /// The point through the inverse of the current drawing transform.
        {"worldToDrawing", "UNN",
         [](VecTess& self, RUDOLuaCall& call) { MapPoint(self.mStyle.mWorldToDrawing, call, false); }},
        /// (x: number [world units], y: number) -> x, y: number [drawing units]
        /// The vector through the inverse transform, its translation left out.
        {"worldToDrawingVec", "UNN",
         [](VecTess& self, RUDOLuaCall& call) { MapPoint(self.mStyle.mWorldToDrawing, call, true); }},
        /// (stream: RUDOStream, writer: RUDOVectorTesselatorWriter) -> nothing
        /// Writes the drawing to the stream at its cursor, for readShapes later; needs both arguments (openWriter makes the writer), else writes nothing.
        {"writeShapes", "U**",
         [](VecTess& self, RUDOLuaCall& call) {
             RUDOStream* s = call.NextObject<RUDOStream>(true);
             RUDOVectorTesselatorWriter* w = call.NextObject<RUDOVectorTesselatorWriter>(true);
             if (s && w) self.WriteShapes(*s, *w);
         }},
    });
}
