// Script face of the predefined vertex formats: their ids and "getFormat".
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local format = RUDOVertexFormatMgr.getFormat(RUDOVertexFormatMgr.XYZWUVC)   -- what decks draw with
/// -- mesh:setVertexBuffer(vertices, format)
RUDO_LUA_FACE(RUDOVertexFormatMgr) {
    face.Constants({
        /// Id of the predefined format: position (x, y, z) and a colour.
        {"XYZC", RUDOVertexFormatMgr::XYZC},
        /// Id of the predefined format: position (x, y, z, w) and a colour, what shapes are drawn with.
        {"XYZWC", RUDOVertexFormatMgr::XYZWC},
        /// Id of the predefined format: position (x, y, z, w), texture coordinates and a colour, what decks are drawn with.
        {"XYZWUVC", RUDOVertexFormatMgr::XYZWUVC},
        /// Id of the predefined format: position (x, y, z, w), a normal and a colour.
        {"XYZWNNNC", RUDOVertexFormatMgr::XYZWNNNC},
        /// Id of the predefined format: position (x, y, z, w), a normal, texture coordinates and a colour.
        {"XYZWNNNUVC", RUDOVertexFormatMgr::XYZWNNNUVC},
    });
    face.Methods({
        /// (id: integer) -> format: RUDOVertexFormat or nothing
        /// The predefined vertex format with this id (XYZC...); nothing for another id.
        {"getFormat", "",
         [](RUDOVertexFormatMgr& self, RUDOLuaCall& call) {
             RUDOVertexFormat* f = self.GetFormat(call.Next(0xFFFFFFFFu));
             if (f) call.Return(static_cast<RUDOLuaObject*>(f));
         }},
    });
}
