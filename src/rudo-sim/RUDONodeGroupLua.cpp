// Script faces of node groups and the node manager.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDONodeGroup.h"

RUDO_LUA_FACE(RUDONodeGroup) {
    face.Methods({
        {"reset", "U", [](RUDONodeGroup& self, RUDOLuaCall&) { self.Reset(); }},
        {"setMaxIterations", "U*", [](RUDONodeGroup& self, RUDOLuaCall& call) { self.mMaxIterations = call.Next(3u); }},
        {"update", "U", [](RUDONodeGroup& self, RUDOLuaCall&) { self.Update(); }},
    });
}

// Class functions, called as methods of the class (RUDONodeMgr:update()).
RUDO_LUA_FACE(RUDONodeMgr) {
    face.Methods({
        {"getUpdateGroup", "",
         [](RUDONodeMgr& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetUpdateGroup())); }},
        {"getRenderGroup", "",
         [](RUDONodeMgr& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetRenderGroup())); }},
        {"reset", "", [](RUDONodeMgr& self, RUDOLuaCall&) { self.GetUpdateGroup()->Reset(); }},
        {"setMaxIterations", "",
         [](RUDONodeMgr& self, RUDOLuaCall& call) { self.GetUpdateGroup()->mMaxIterations = call.Next(3u); }},
        {"update", "", [](RUDONodeMgr& self, RUDOLuaCall&) { self.Update(); }},
    });
}
