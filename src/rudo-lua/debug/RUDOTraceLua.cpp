// The script face of "RUDOTrace".
#include "rudo-lua/debug/RUDOTrace.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOTrace) {
    face.Methods({
        {"start", "", [](RUDOTrace& self, RUDOLuaCall&) { self.Start(); }},
        {"setVerbose", "", [](RUDOTrace& self, RUDOLuaCall& call) { self.SetVerbose(call.Next(true)); }},
        {"reportTrace", "", [](RUDOTrace& self, RUDOLuaCall&) { self.ReportTrace(); }},
        {"run", "", [](RUDOTrace&, RUDOLuaCall&) {}},
    });
}
