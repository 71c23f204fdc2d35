// Script face of the predefined vertex formats: their ids and "getFormat".
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOVertexFormatMgr) {
    face.Constants({
        {"XYZC", RUDOVertexFormatMgr::XYZC},
        {"XYZWC", RUDOVertexFormatMgr::XYZWC},
        {"XYZWUVC", RUDOVertexFormatMgr::XYZWUVC},
        {"XYZWNNNC", RUDOVertexFormatMgr::XYZWNNNC},
        {"XYZWNNNUVC", RUDOVertexFormatMgr::XYZWNNNUVC},
    });
    face.Methods({
        {"getFormat", "",
         [](RUDOVertexFormatMgr& self, RUDOLuaCall& call) {
             RUDOVertexFormat* f = self.GetFormat(call.Next(0xFFFFFFFFu));
             if (f) call.Return(static_cast<RUDOLuaObject*>(f));
         }},
    });
}
