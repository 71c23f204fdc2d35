// Script faces of the vertex and index buffers (the buffer's rows are
// inherited; the index buffer's converting copy replaces the plain one).
#include "jb-math/JBBox.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {
// The format argument when it is a vertex format, else the buffer's own.
RUDOVertexFormat* VertexBufferFormatArg(RUDOVertexBuffer& self, RUDOLuaCall& call) {
    RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>(false);
    return format ? format : self.mFormat.Get();
}

// A byte count from Lua: negative and non-numbers give `def`.
uint64_t VertexBufferLength(RUDOLuaCall& call, uint64_t def) {
    const double v = call.Next(static_cast<double>(def));
    if (!(v >= 0.0)) return 0;
    return v >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(v);
}
}  // namespace

RUDO_LUA_FACE(RUDOVertexBuffer) {
    face.Methods({
        {"computeBounds", "U**",
         [](RUDOVertexBuffer& self, RUDOLuaCall& call) {
             RUDOVertexFormat* format = VertexBufferFormatArg(self, call);
             const uint64_t length = VertexBufferLength(call, self.GetCursor());
             if (!format) return;
             self.SetCursor(0);
             JBBox box;
             if (format->ComputeBounds(box, self, length)) {
                 call.Return(box.mMin.x, box.mMin.y, box.mMin.z, box.mMax.x, box.mMax.y, box.mMax.z);
             } else {
                 self.SetCursor(0);
             }
         }},
        {"countElements", "U**",
         [](RUDOVertexBuffer& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TNUMBER) {
                 const uint64_t size = VertexBufferLength(call, 0);
                 call.Return(static_cast<double>(size ? self.GetLength() / size : 0));
                 return;
             }
             RUDOVertexFormat* format = VertexBufferFormatArg(self, call);
             const uint64_t length = VertexBufferLength(call, self.GetLength());
             const uint32_t vertexSize = format ? format->mVertexSize : 0;
             call.Return(static_cast<double>(vertexSize ? length / vertexSize : 0));
         }},
        {"printVertices", "U*",
         [](RUDOVertexBuffer& self, RUDOLuaCall& call) { self.PrintVertices(VertexBufferFormatArg(self, call)); }},
        {"setFormat", "UU",
         [](RUDOVertexBuffer& self, RUDOLuaCall& call) { self.SetFormat(call.NextObject<RUDOVertexFormat>(true)); }},
    });
}

RUDO_LUA_FACE(RUDOIndexBuffer) {
    face.Methods({
        {"copyFromStream", "UU*",
         [](RUDOIndexBuffer& self, RUDOLuaCall& call) {
             RUDOLuaObject* object = call.NextObject<RUDOLuaObject>(false);
             JBStream* source = dynamic_cast<JBStream*>(object);
             if (!source) {
                 call.ReportBadCast(call.Position() - 1, "JBStream");
                 return;
             }
             const uint64_t length = source->GetLength();
             const uint64_t cursor = source->GetCursor();
             const uint64_t rest = length > cursor ? length - cursor : 0;
             const uint64_t bytes = VertexBufferLength(call, rest);
             RUDOIndexBuffer* other = dynamic_cast<RUDOIndexBuffer*>(object);
             const uint32_t sourceSize = other ? other->mIndexSize : call.Next(4u);
             const char* error = nullptr;
             if (!self.CopyFromStream(*source, bytes, sourceSize, &error))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "copyFromStream: %s", error);
         }},
        {"countElements", "U*",
         [](RUDOIndexBuffer& self, RUDOLuaCall& call) {
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_PRIM_TRIANGLES));
             const uint64_t n = self.mIndexSize ? self.GetLength() / self.mIndexSize : 0;
             const uint64_t elements = type == JGL_PRIM_LINES ? n / 2 : type == JGL_PRIM_TRIANGLES ? n / 3 : n;
             call.Return(static_cast<double>(elements));
         }},
        {"printIndices", "U", [](RUDOIndexBuffer& self, RUDOLuaCall&) { self.PrintIndices(); }},
        {"setIndexSize", "U*", [](RUDOIndexBuffer& self, RUDOLuaCall& call) { self.SetIndexSize(call.Next(4u)); }},
    });
}
