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
    const uint64_t rest =
        s.stream && s.stream->GetLength() > s.stream->GetCursor() ? s.stream->GetLength() - s.stream->GetCursor() : 0;
    s.length = call.Next(uint32_t(rest));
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

RUDO_LUA_FACE(RUDOGeometryWriter) {
    face.Constants({
        {"COLOR_ADD", GeoWriter::COLOR_ADD},
        {"COLOR_MULTIPLY", GeoWriter::COLOR_MULTIPLY},
        {"COLOR_OVERWRITE", GeoWriter::COLOR_OVERWRITE},
        {"COLOR_SUBTRACT", GeoWriter::COLOR_SUBTRACT},
    });
    face.Methods({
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
        {"applyLightFromImage", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             const int first = call.Position();
             Span s = NextSpan(call);
             RUDOImage* image = call.NextObject<RUDOImage>(false);
             RUDOImage loaded;
             if (!image && call.IsType(first + 3, LUA_TSTRING)) {
                 // A path: the image serves this call only.
                 if (loaded.Load(lua_tostring(call, first + 3), 0)) image = &loaded;
             }
             call.Skip(first + 4 - call.Position());
             const uint32_t mode = call.Next(uint32_t(GeoWriter::COLOR_MULTIPLY));
             const bool gradient = NumbersAt(call, first + 5, first + 12);
             call.Skip(first + 6 - call.Position());
             const float near = call.Next(0.0f), far = call.Next(0.0f);
             const Vec3 a = NextVec3(call), b = NextVec3(call);
             if (s && image)
                 GeoWriter::ApplyLightFromImage(*s.format, *s.stream, s.length, mode, *image, gradient, near, far, a,
                                                b);
         }},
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
        {"getMesh", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             const int first = call.Position();
             RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(true);
             RUDOStream* vs = call.NextObject<RUDOStream>(false);
             const uint64_t vrest = vs && vs->GetLength() > vs->GetCursor() ? vs->GetLength() - vs->GetCursor() : 0;
             const uint64_t vlen = call.Next(uint32_t(vrest));
             RUDOStream* is = call.NextObject<RUDOStream>(false);
             const uint64_t irest = is && is->GetLength() > is->GetCursor() ? is->GetLength() - is->GetCursor() : 0;
             const uint64_t ilen = call.Next(uint32_t(irest));
             RUDOVertexBuffer* vb = call.NextObject<RUDOVertexBuffer>(false);
             RUDOIndexBuffer* ib = call.NextObject<RUDOIndexBuffer>(false);
             const bool bufferForm = vb && ib;
             if (!bufferForm) call.Skip(first + 5 - call.Position());  // the mesh form: index size sixth
             const uint32_t indexSize = call.Next(4u);
             if (!format || !vs || !is) return;
             // The spans start at the cursors: their bytes are copied out first,
             // since the buffer copy reads its streams from their start.
             JBMemStream v, i;
             v.WriteStream(*vs, vlen);
             i.WriteStream(*is, ilen);
             if (bufferForm)
                 call.Return(GeoWriter::WriteBuffers(*format, v, v.GetLength(), i, i.GetLength(), *vb, *ib, indexSize));
             else call.Return(GeoWriter::GetMesh(*format, v, v.GetLength(), i, i.GetLength(), indexSize));
         }},
        {"offsetIndices", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             RUDOStream* s = call.NextObject<RUDOStream>(true);
             if (!s) return;
             const uint64_t rest = s->GetLength() > s->GetCursor() ? s->GetLength() - s->GetCursor() : 0;
             const uint64_t length = call.Next(uint32_t(rest));
             GeoWriter::OffsetIndices(*s, length, call.Next(int32_t(0)));
         }},
        {"pruneVertices", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call, false);
             RUDOStream* is = call.NextObject<RUDOStream>(true);
             if (s && is) GeoWriter::PruneVertices(*s.format, *s.stream, *is);
         }},
        {"snapCoords", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call);
             const float x = call.Next(0.0f), y = call.Next(x), z = call.Next(y);
             if (s) GeoWriter::SnapCoords(*s.format, *s.stream, s.length, x, y, z);
         }},
        {"translateCoords", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call);
             const Vec3 d = NextVec3(call);
             if (s) GeoWriter::TranslateCoords(*s.format, *s.stream, s.length, d.x, d.y, d.z);
         }},
        {"writeBox", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call, false);
             const Vec3 a = NextVec3(call), b = NextVec3(call);
             if (s) GeoWriter::WriteBox(*s.format, *s.stream, a, b);
         }},
        {"writeCube", "",
         [](GeoWriter&, RUDOLuaCall& call) {
             Span s = NextSpan(call, false);
             const float size = call.Next(1.0f);
             const Vec3 c = NextVec3(call);
             const float h = size / 2;
             if (s && size > 0.0f)
                 GeoWriter::WriteBox(*s.format, *s.stream, {c.x - h, c.y - h, c.z - h}, {c.x + h, c.y + h, c.z + h});
         }},
        {"writeCone", "", &NoGeometry},
        {"writeCylinder", "", &NoGeometry},
        {"writeIcoSphere", "", &NoGeometry},
        {"writeUVSphere", "", &NoGeometry},
    });
}
