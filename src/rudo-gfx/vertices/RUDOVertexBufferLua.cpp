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

// The width of a copy's source indices: another index buffer's own, else
// the next argument (4 bytes by default).
uint32_t IndexSourceSize(RUDOLuaCall& call, JBStream& source) {
    const RUDOIndexBuffer* other = dynamic_cast<const RUDOIndexBuffer*>(&source);
    return other ? other->GetIndexSize() : call.Next(4u);
}
}  // namespace

/// local format = RUDOVertexFormatMgr.getFormat(RUDOVertexFormatMgr.XYZWC)
/// local vertices = RUDOVertexBuffer.new()
/// vertices:setFormat(format)
/// vertices:reserve(3 * format:getVertexSize())   -- bytes: room for three vertices
/// -- write them with the stream rows (writeFloat...), then mesh:setVertexBuffer(vertices)
RUDO_LUA_FACE(RUDOVertexBuffer) {
    face.Methods({
        /// (format: RUDOVertexFormat = the buffer's, length: integer [bytes] = the cursor) -> xMin, yMin, zMin, xMax, yMax, zMax: number or nothing
        /// The box around the positions of the whole vertices in the first `length` bytes (by default those written so far); nothing without a format or a position. Moves the cursor to the end of the last vertex read (0 when nothing was found).
        {"computeBounds", "U**",
         [](RUDOVertexBuffer& self, RUDOLuaCall& call) {
             RUDOVertexFormat* format = VertexBufferFormatArg(self, call);
             const uint64_t length = VertexBufferLength(call, self.GetCursor());
             JBBox box;
             if (format && self.ComputeBounds(*format, length, box))
                 call.Return(box.mMin.x, box.mMin.y, box.mMin.z, box.mMax.x, box.mMax.y, box.mMax.z);
         }},
        /// (format: RUDOVertexFormat = the buffer's, length: integer [bytes] = the buffer's length) -> count: integer, or (elementSize: integer [bytes]) -> count: integer
        /// How many vertices fit in `length` bytes by the format (0 without one), or how many elements of this size fit in the whole buffer.
        {"countElements", "U**",
         [](RUDOVertexBuffer& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TNUMBER) {
                 call.Return(static_cast<double>(self.CountElementsOfSize(VertexBufferLength(call, 0))));
                 return;
             }
             RUDOVertexFormat* format = VertexBufferFormatArg(self, call);
             const uint64_t length = VertexBufferLength(call, self.GetLength());
             call.Return(static_cast<double>(RUDOVertexBuffer::CountVertices(format, length)));
         }},
        /// (format: RUDOVertexFormat = the buffer's) -> nothing
        /// Prints the vertices written so far (before the cursor) to standard output, for debugging; nothing without a format.
        {"printVertices", "U*",
         [](RUDOVertexBuffer& self, RUDOLuaCall& call) { self.PrintVertices(VertexBufferFormatArg(self, call)); }},
        /// (format: RUDOVertexFormat) -> nothing
        /// The format the buffer's vertices are laid out by (used when a mesh or vertex array gives none); anything else clears it.
        {"setFormat", "UU",
         [](RUDOVertexBuffer& self, RUDOLuaCall& call) { self.SetFormat(call.NextObject<RUDOVertexFormat>(true)); }},
    });
}

/// local indices = RUDOIndexBuffer.new()
/// indices:setIndexSize(2)   -- 16-bit indices
/// indices:reserve(6 * 2)    -- bytes: six indices, two triangles
/// -- write them with writeU16, then mesh:setIndexBuffer(indices)
RUDO_LUA_FACE(RUDOIndexBuffer) {
    face.Methods({
        /// (source: RUDOStream or RUDOIndexBuffer, length: integer [bytes] = what is left of the source, sourceIndexSize: integer [bytes] = 4) -> nothing
        /// Replaces the indices by those read from the source's cursor on, converted to this buffer's index size (the index size of a source index buffer is its own; otherwise 4 or 2 bytes); a value that is no stream is reported and does nothing.
        {"copyFromStream", "UU*",
         [](RUDOIndexBuffer& self, RUDOLuaCall& call) {
             RUDOLuaObject* object = call.NextObject<RUDOLuaObject>(false);
             JBStream* source = dynamic_cast<JBStream*>(object);
             if (!source) return call.ReportBadCast(call.Position() - 1, "JBStream");
             const uint64_t bytes = VertexBufferLength(call, RUDOIndexBuffer::BytesLeft(*source));
             const uint32_t sourceSize = IndexSourceSize(call, *source);
             if (const char* error = self.CopyIndicesFrom(*source, bytes, sourceSize))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "copyFromStream: %s", error);
         }},
        /// (primType: number = GL_TRIANGLES) -> count: integer
        /// How many primitives of this type (RUDOMesh's GL_LINES, GL_TRIANGLES; another type counts single indices) the indices make.
        {"countElements", "U*",
         [](RUDOIndexBuffer& self, RUDOLuaCall& call) {
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_PRIM_TRIANGLES));
             call.Return(static_cast<double>(self.CountElements(type)));
         }},
        /// () -> nothing
        /// Prints the indices written so far (before the cursor) to standard output, for debugging.
        {"printIndices", "U", [](RUDOIndexBuffer& self, RUDOLuaCall&) { self.PrintIndices(); }},
        /// (size: integer [bytes] = 4) -> nothing
        /// The width of one index: 4 for 32-bit indices, anything else 16-bit; indices already written are not converted (copyFromStream converts).
        {"setIndexSize", "U*", [](RUDOIndexBuffer& self, RUDOLuaCall& call) { self.SetIndexSize(call.Next(4u)); }},
    });
}
