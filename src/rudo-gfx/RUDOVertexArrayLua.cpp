// Script face of the vertex array (its resource rows are inherited).
#include "rudo-gfx/RUDOVertexArray.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOVertexArray) {
    face.Methods({
        {"reserveVertexBuffers", "U",
         [](RUDOVertexArray& self, RUDOLuaCall& call) { self.ReserveVertexBuffers(call.Next(0u)); }},
    });
}
