// Script face of the mesh combiner.
#include "kesp-game/KESPMeshCombiner.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDOSelectionMesh.h"

/// local combiner = KESPMeshCombiner.new()
/// combiner:setVertexFormat(RUDOVertexFormatMgr.getFormat(RUDOVertexFormatMgr.XYZC))   -- before appending
/// combiner:setColor(0.6, 0.8, 0.6, 1)        -- tints what is appended from now on
/// -- combiner:appendMesh(rock) for every piece of scenery, then
/// local vertices = combiner:writeVertexBuffer()   -- one vertex buffer for all of it
RUDO_LUA_FACE(KESPMeshCombiner) {
    using C = KESPMeshCombiner;
    face.Methods({
        /// (mesh: RUDOMesh, slot: number = 0, first: number = 1, count: number = -1) -> nothing
        /// Appends count vertices (-1: all to the end) of the mesh's vertex buffer in that slot from vertex first
        /// (1-based), transformed and tinted as set; set the vertex format first.
        {"appendMesh", "UU***",
         [](C& self, RUDOLuaCall& call) {
             RUDOMesh* mesh = call.NextObject<RUDOMesh>();
             const uint32_t slot = call.Next(0u), first = call.Next(1u);
             const int32_t count = call.Next(-1);
             // Lua's first vertex is 1; 0 reaches the append as a start past
             // any buffer.
             if (mesh) self.AppendMesh(*mesh, slot, first - 1u, count);
         }},
        /// (selection: RUDOSelectionMesh, set: number = 1) -> nothing
        /// Appends the vertices of the first span of the selection set n (1-based) of the selection mesh.
        {"appendSelectionMesh", "UUN",
         [](C& self, RUDOLuaCall& call) {
             RUDOSelectionMesh* selection = call.NextObject<RUDOSelectionMesh>();
             const uint32_t set = call.Next(1u);
             if (selection) self.AppendSelectionMesh(*selection, set - 1u);
         }},
        /// (transform: RUDOTransformBase) -> nothing
        /// Applies the object's world matrix too (after the current one) to the vertices appended from now on.
        {"appendTransform", "UU",
         [](C& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* transform = call.NextObject<RUDOTransformBase>()) {
                 transform->ProcessUpdate();
                 self.AppendTransform(transform->GetLocalToWorldMtx());
             }
         }},
        /// () -> nothing
        /// Drops the vertices appended so far.
        {"clear", "U", [](C& self, RUDOLuaCall&) { self.Clear(); }},
        /// (transform: RUDOTransform = nil) -> nothing
        /// Transforms the vertices appended from now on by the object's world matrix; nil goes back to none.
        {"initTransform", "U*",
         [](C& self, RUDOLuaCall& call) {
             RUDOTransform* transform = call.NextObject<RUDOTransform>();
             if (transform) {
                 transform->ProcessUpdate();
                 self.mTransform = transform->GetLocalToWorldMtx();
             } else {
                 self.mTransform.Ident();
             }
         }},
        /// (r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Tints the vertices appended from now on.
        {"setColor", "U****",
         [](C& self, RUDOLuaCall& call) {
             const float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
             self.mColor.Set(r, g, b, a);
         }},
        /// (format: RUDOVertexFormat) -> nothing
        /// The format the combined vertices are written in; set it before appending.
        {"setVertexFormat", "UU",
         [](C& self, RUDOLuaCall& call) {
             if (RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>()) self.SetVertexFormat(format);
         }},
        /// (buffer: RUDOVertexBuffer = new) -> buffer: RUDOVertexBuffer
        /// Writes the combined vertices into the buffer (a new one of the combiner's format when none is given) and
        /// returns it; the combiner makes no indices.
        {"writeVertexBuffer", "U*",
         [](C& self, RUDOLuaCall& call) {
             RUDOVertexBuffer* buffer = call.NextObject<RUDOVertexBuffer>();
             if (!buffer) {
                 buffer = new RUDOVertexBuffer();
                 buffer->SetFormat(self.mVertexFormat.Get());
             }
             self.WriteVertexBuffer(*buffer);
             call.Return(static_cast<RUDOLuaObject*>(buffer));
         }},
    });
}
