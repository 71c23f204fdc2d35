// Script faces of node groups and the node manager.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDONodeGroup.h"

/// local group = RUDONodeGroup.new()
/// local prop = RUDOGraphicsProp.new()
/// prop:setNodeGroup(group)           -- the simulation no longer updates it
/// prop:setLoc(10, 0)
/// group:update()                     -- brings the group's scheduled nodes up to date now
RUDO_LUA_FACE(RUDONodeGroup) {
    face.Methods({
        /// () -> nothing
        /// Drops every node scheduled in this group without updating it.
        {"reset", "U", [](RUDONodeGroup& self, RUDOLuaCall&) { self.Reset(); }},
        /// (count: number = 3) -> nothing
        /// How many passes one update makes over nodes that schedule others while it runs.
        {"setMaxIterations", "U*", [](RUDONodeGroup& self, RUDOLuaCall& call) { self.mMaxIterations = call.Next(3u); }},
        /// () -> nothing
        /// Updates the group's scheduled nodes now, in dependency order.
        {"update", "U", [](RUDONodeGroup& self, RUDOLuaCall&) { self.Update(); }},
    });
}

// Class functions, called as methods of the class (RUDONodeMgr:update()).
/// local group = RUDONodeMgr.getRenderGroup()   -- updated before each frame is drawn
/// local prop = RUDOGraphicsProp.new()
/// prop:setNodeGroup(group)           -- the two-thread loop draws only props in it
/// RUDONodeMgr:update()               -- the update group's scheduled nodes, now
RUDO_LUA_FACE(RUDONodeMgr) {
    face.Methods({
        /// () -> group: RUDONodeGroup
        /// The group updated at every simulation step (where nodes go by default).
        {"getUpdateGroup", "",
         [](RUDONodeMgr& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetUpdateGroup())); }},
        /// () -> group: RUDONodeGroup
        /// The group updated before each frame is drawn.
        {"getRenderGroup", "",
         [](RUDONodeMgr& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetRenderGroup())); }},
        /// () -> nothing
        /// Drops every node scheduled in the update group without updating it.
        {"reset", "", [](RUDONodeMgr& self, RUDOLuaCall&) { self.GetUpdateGroup()->Reset(); }},
        /// (count: number = 3) -> nothing
        /// How many passes an update of the update group makes over nodes scheduled while it runs.
        {"setMaxIterations", "",
         [](RUDONodeMgr& self, RUDOLuaCall& call) { self.GetUpdateGroup()->mMaxIterations = call.Next(3u); }},
        /// () -> nothing
        /// Updates the scheduled nodes now (called by RUDONodeMgr:update(), a method of the class).
        {"update", "", [](RUDONodeMgr& self, RUDOLuaCall&) { self.Update(); }},
    });
}
