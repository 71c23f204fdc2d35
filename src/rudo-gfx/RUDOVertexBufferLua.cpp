// Script faces of the vertex and index buffers (the buffer's rows are
// inherited).
#include "rudo-gfx/RUDOIndexBuffer.h"
#include "rudo-gfx/RUDOVertexBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOVertexBuffer) {
    face.Methods({
        {"setFormat", "U",
         [](RUDOVertexBuffer& self, RUDOLuaCall& call) { self.SetFormat(call.NextObject<RUDOVertexFormat>(false)); }},
    });
}

RUDO_LUA_FACE(RUDOIndexBuffer) {
    face.Methods({
        {"setIndexSize", "U", [](RUDOIndexBuffer& self, RUDOLuaCall& call) { self.SetIndexSize(call.Next(4u)); }},
    });
}
