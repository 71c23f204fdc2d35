// Script face of the geometry writer: class functions over vertex spans.
// Every function needs its format and stream (a present object of the wrong
// class is reported) and otherwise does nothing.
#include <cmath>

#include "jb-stream/JBMemStream.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-vector/RUDOGeometryWriter.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"

namespace {

using GeoWriter = RUDOGeometryWriter;
using Vec3 = JBMetaVec3D<float>;

// Format and stream at the next two arguments, and the span length after
// them (the stream's remaining bytes by default).
struct Span {
    RUDOVertexFormat* format = nullptr;
    RUDOStream* stream = nullptr;
    uint64_t length = 0;
    explicit operator bool() const { return format && stream; }
};

Span NextSpan(RUDOLuaCall& call, bool withLength = true) {
    Span s;
    s.format = call.NextObject<RUDOVertexFormat>(true);
    s.stream = call.NextObject<RUDOStream>(true);
    if (!withLength) return s;
    s.length = call.Next(uint32_t(s.stream ? GeoWriter::SpanRest(*s.stream) : 0));
    return s;
}

Vec3 NextVec3(RUDOLuaCall& call) {
    const float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
    return {x, y, z};
}

bool NumbersAt(RUDOLuaCall& call, int from, int to) {
    for (int i = from; i <= to; ++i)
        if (!call.IsType(i, LUA_TNUMBER)) return false;
    return true;
}

void NoGeometry(GeoWriter&, RUDOLuaCall&) {}

}  // namespace

/// local format = RUDOVertexFormatMgr.getFormat(RUDOVertexFormatMgr.XYZWNNNUVC)
/// local stream = RUDOMemStream.new()
/// RUDOGeometryWriter.writeCube(format, stream, 2)   -- 36 vertices: a cube of edge 2 about the origin
/// stream:seek(0)
/// local W = RUDOGeometryWriter
/// W.applyColor(format, stream, stream:getLength(), 1, 0, 0, 1, W.COLOR_OVERWRITE)   -- red
RUDO_LUA_FACE(RUDOGeometryWriter) {
    face.Constants({
        /// Colour mode: adds the colour to the vertex colour (clamped), blended in by the colour's alpha.
        {"COLOR_ADD", GeoWriter::COLOR_ADD},
        /// Colour mode: multiplies the vertex colour by the colour, blended in by its alpha (the default).
        {"COLOR_MULTIPLY", GeoWriter::COLOR_MULTIPLY},
        /// Colour mode: replaces the vertex colour, alpha included.
        {"COLOR_OVERWRITE", GeoWriter::COLOR_OVERWRITE},
        /// Colour mode: subtracts the colour from the vertex colour (clamped at 0), blended in by its alpha.
        {"COLOR_SUBTRACT", GeoWriter::COLOR_SUBTRACT},
    });
    face.Methods({
        /// (format: RUDOVertexFormat, stream: RUDOStream, length: number [bytes] = rest of stream, r: number = 0, g: number = 0, b: number = 0, a: number = 1, mode: number = COLOR_MULTIPLY) or (format, stream, length, r, g, b, region: RUDORegion, unused, pad: number = 0, mode: number = COLOR_MULTIPLY) -> nothing
        /// Blends the colour into colour 0 of every whole vertex from the stream's cursor; with a region as the seventh argument only vertices whose (x, y) lies inside it (within `pad`) change, at full strength. Needs format and stream.
        {"applyColor", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             const int first = call.Position();
             Span s = NextSpan(call);
             const float r = call.Next(0.0f), g = call.Next(0.0f), b = call.Next(0.0f);
             if (RUDORegion* region = call.NextObject<RUDORegion>(false)) {
                 call.Skip(1);  // argument 8 is not read
                 const float pad = call.Next(0.0f);
                 const uint32_t mode = call.Next(uint32_t(GeoWriter::COLOR_MULTIPLY));
                 if (s)
                     GeoWriter::ApplyColor(*s.format, *s.stream, s.length, mode, *region, pad,
                                           JBColorVec{r, g, b, 1.0f});
                 return;
             }
             call.Skip(first + 6 - call.Position());
             const float a = call.Next(1.0f);
             const uint32_t mode = call.Next(uint32_t(GeoWriter::COLOR_MULTIPLY));
             if (s) GeoWriter::ApplyColor(*s.format, *s.stream, s.length, mode, JBColorVec{r, g, b, a});
         }},
        /// (format: RUDOVertexFormat, stream: RUDOStream, length: number [bytes] = rest of stream, image: RUDOImage or path: string, mode: number = COLOR_MULTIPLY, unused, near: number = 0, far: number = 0, x0: number, y0: number, z0: number, x1: number, y1: number, z1: number) -> nothing
        /// Lights each vertex with the colour its normal points at in an equirectangular image (columns round z from +x, row 0 at +z); with arguments 6 to 13 all numbers the strength runs from `near` to `far` along the line (x0, y0, z0) to (x1, y1, z1).
        {"applyLightFromImage", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             const int first = call.Position();
             Span s = NextSpan(call);
             RUDOImage* image = call.NextObject<RUDOImage>(false);
             const char* path = !image && call.IsType(first + 3, LUA_TSTRING) ? lua_tostring(call, first + 3) : nullptr;
             call.Skip(first + 4 - call.Position());
             const uint32_t mode = call.Next(uint32_t(GeoWriter::COLOR_MULTIPLY));
             const bool gradient = NumbersAt(call, first + 5, first + 12);
             call.Skip(first + 6 - call.Position());
             const float near = call.Next(0.0f), far = call.Next(0.0f);
             const Vec3 a = NextVec3(call), b = NextVec3(call);
             if (!s) return;
             if (image)
                 GeoWriter::ApplyLightFromImage(*s.format, *s.stream, s.length, mode, *image, gradient, near, far, a,
                                                b);
             else if (path)
                 GeoWriter::ApplyLightFromImageFile(*s.format, *s.stream, s.length, mode, path, gradient, near, far, a,
                                                    b);
         }},
        /// (format: RUDOVertexFormat, stream: RUDOStream, length: number [bytes] = rest of stream, x0: number = 0, y0: number = 0, z0: number = 0, x1: number = 0, y1: number = 0, z1: number = 0, r0: number = 0, g0: number = 0, b0: number = 0, a0: number = 1, r1: number = 0, g1: number = 0, b1: number = 0, a1: number = 1, clampStart: boolean = false, clampEnd: boolean = false, mode: number = COLOR_MULTIPLY) -> nothing
        /// Blends a gradient from the first colour at (x0, y0, z0) to the second at (x1, y1, z1) into the vertices; a clamp leaves the vertices beyond that end untouched instead of giving them the end's colour.
        {"applyLinearGradient", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call);
             const Vec3 a = NextVec3(call), b = NextVec3(call);
             const JBColorVec c0 = call.NextColor(0, 0, 0, 1), c1 = call.NextColor(0, 0, 0, 1);
             const bool clampStart = call.Next(false), clampEnd = call.Next(false);
             const uint32_t mode = call.Next(uint32_t(GeoWriter::COLOR_MULTIPLY));
             if (s)
                 GeoWriter::ApplyLinearGradient(*s.format, *s.stream, s.length, mode, a, b, c0, c1, clampStart,
                                                clampEnd);
         }},
        /// (format: RUDOVertexFormat, vertices: RUDOStream, vertexLength: number [bytes] = rest, indices: RUDOStream, indexLength: number [bytes] = rest, vertexBuffer: RUDOVertexBuffer, indexBuffer: RUDOIndexBuffer, indexSize: number [bytes] = 4) or (format, vertices, vertexLength, indices, indexLength, indexSize: number = 4) -> count: number or mesh: RUDOMesh
        /// Copies the vertex and index data from the streams' cursors into the two buffers (answers the index count) or into a new mesh ready to draw (answers it); the indices in the stream are 4-byte. Nothing without the format and both streams.
        {"getMesh", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             const int first = call.Position();
             RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(true);
             RUDOStream* vs = call.NextObject<RUDOStream>(false);
             const uint64_t vlen = call.Next(uint32_t(vs ? GeoWriter::SpanRest(*vs) : 0));
             RUDOStream* is = call.NextObject<RUDOStream>(false);
             const uint64_t ilen = call.Next(uint32_t(is ? GeoWriter::SpanRest(*is) : 0));
             RUDOVertexBuffer* vb = call.NextObject<RUDOVertexBuffer>(false);
             RUDOIndexBuffer* ib = call.NextObject<RUDOIndexBuffer>(false);
             const bool bufferForm = vb && ib;
             if (!bufferForm) call.Skip(first + 5 - call.Position());  // the mesh form: index size sixth
             const uint32_t indexSize = call.Next(4u);
             if (!format || !vs || !is) return;
             if (bufferForm)
                 call.Return(GeoWriter::WriteSpansToBuffers(*format, *vs, vlen, *is, ilen, *vb, *ib, indexSize));
             else call.Return(GeoWriter::GetMeshOfSpans(*format, *vs, vlen, *is, ilen, indexSize));
         }},
        /// (indices: RUDOStream, length: number [bytes] = rest of stream, offset: number = 0) -> nothing
        /// Adds `offset` to every 4-byte index from the stream's cursor, to append one mesh's indices after another's vertices.
        {"offsetIndices", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             RUDOStream* s = call.NextObject<RUDOStream>(true);
             if (!s) return;
             const uint64_t length = call.Next(uint32_t(GeoWriter::SpanRest(*s)));
             GeoWriter::OffsetIndices(*s, length, call.Next(int32_t(0)));
         }},
        /// (format: RUDOVertexFormat, vertices: RUDOStream, indices: RUDOStream) -> nothing
        /// Merges vertices the format cannot tell apart (from the vertex stream's cursor on) and renumbers the 4-byte indices to match; an empty index stream receives a fresh index list. Needs all three.
        {"pruneVertices", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call, false);
             RUDOStream* is = call.NextObject<RUDOStream>(true);
             if (s && is) GeoWriter::PruneVertices(*s.format, *s.stream, *is);
         }},
        /// (format: RUDOVertexFormat, stream: RUDOStream, length: number [bytes] = rest of stream, x: number = 0, y: number = x, z: number = y) -> nothing
        /// Rounds every vertex's coordinates to the nearest multiple of the steps (a step of 0 leaves that axis).
        {"snapCoords", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call);
             const float x = call.Next(0.0f), y = call.Next(x), z = call.Next(y);
             if (s) GeoWriter::SnapCoords(*s.format, *s.stream, s.length, x, y, z);
         }},
        /// (format: RUDOVertexFormat, stream: RUDOStream, length: number [bytes] = rest of stream, dx: number = 0, dy: number = 0, dz: number = 0) -> nothing
        /// Moves every vertex's coordinates by (dx, dy, dz).
        {"translateCoords", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call);
             const Vec3 d = NextVec3(call);
             if (s) GeoWriter::TranslateCoords(*s.format, *s.stream, s.length, d.x, d.y, d.z);
         }},
        /// (format: RUDOVertexFormat, stream: RUDOStream, x0: number = 0, y0: number = 0, z0: number = 0, x1: number = 0, y1: number = 0, z1: number = 0) -> nothing
        /// Writes the 36 vertices (12 triangles, with normals; colour transparent black until a colour function runs) of the box from the minimum corner to the maximum at the stream's cursor; the corners are not reordered.
        {"writeBox", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call, false);
             const Vec3 a = NextVec3(call), b = NextVec3(call);
             if (s) GeoWriter::WriteBox(*s.format, *s.stream, a, b);
         }},
        /// (format: RUDOVertexFormat, stream: RUDOStream, size: number = 1, x: number = 0, y: number = 0, z: number = 0) -> nothing
        /// Writes the box of edge `size` centred on (x, y, z), as writeBox; nothing when size is not above 0.
        {"writeCube", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call, false);
             const float size = call.Next(1.0f);
             const Vec3 c = NextVec3(call);
             const float h = size / 2;
             if (s && size > 0.0f)
                 GeoWriter::WriteBox(*s.format, *s.stream, {c.x - h, c.y - h, c.z - h}, {c.x + h, c.y + h, c.z + h});
         }},
        /// () -> nothing
        /// Writes nothing: kept so that scripts calling it run.
        {"writeCone", "", &NoGeometry},
        /// () -> nothing
        /// Writes nothing: kept so that scripts calling it run.
        {"writeCylinder", "", &NoGeometry},
        /// () -> nothing
        /// Writes nothing: kept so that scripts calling it run.
        {"writeIcoSphere", "", &NoGeometry},
        /// () -> nothing
        /// Writes nothing: kept so that scripts calling it run.
        {"writeUVSphere", "", &NoGeometry},
    });
}
