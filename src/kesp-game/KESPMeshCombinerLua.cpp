// Script face of the mesh combiner.
#include "kesp-game/KESPMeshCombiner.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDOSelectionMesh.h"

RUDO_LUA_FACE(KESPMeshCombiner) {
    using C = KESPMeshCombiner;
    face.Methods({
        {"appendMesh", "UU***",
         [](C& self, RUDOLuaCall& call) {
             RUDOMesh* mesh = call.NextObject<RUDOMesh>();
             const uint32_t slot = call.Next(0u), first = call.Next(1u);
             const int32_t count = call.Next(-1);
             // Lua's first vertex is 1; 0 reaches the append as a start past
             // any buffer.
             if (mesh) self.AppendMesh(*mesh, slot, first - 1u, count);
         }},
        {"appendSelectionMesh", "UUN",
         [](C& self, RUDOLuaCall& call) {
             RUDOSelectionMesh* selection = call.NextObject<RUDOSelectionMesh>();
             const uint32_t set = call.Next(1u);
             if (selection) self.AppendSelectionMesh(*selection, set - 1u);
         }},
        {"appendTransform", "UU",
         [](C& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* transform = call.NextObject<RUDOTransformBase>()) {
                 transform->ProcessUpdate();
                 self.AppendTransform(transform->GetLocalToWorldMtx());
             }
         }},
        {"clear", "U", [](C& self, RUDOLuaCall&) { self.Clear(); }},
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
        {"setColor", "U****",
         [](C& self, RUDOLuaCall& call) {
             const float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
             self.mColor.Set(r, g, b, a);
         }},
        {"setVertexFormat", "UU",
         [](C& self, RUDOLuaCall& call) {
             if (RUDOVertexFormat* format = call.NextObject<RUDOVertexFormat>()) self.SetVertexFormat(format);
         }},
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
