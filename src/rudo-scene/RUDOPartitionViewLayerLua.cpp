// The partition view layer's script face: the partition it draws, its sort
// mode and scale, culling and the kept result buffer, and the list of props
// it would draw now.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOGraphicsPropBase.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-scene/RUDOSceneNumbers.h"

RUDO_LUA_FACE(RUDOPartitionHolder) {
    using T = RUDOPartitionHolder;
    face.Methods({
        /// () -> nothing
        /// Takes every object out of the layer's partition.
        {"clear", "U",
         [](T& self, RUDOLuaCall&) {
             if (self.mPartition) self.mPartition->Clear();
         }},
        /// () -> partition: RUDOPartition or nothing
        /// The partition this object holds.
        {"getPartition", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetPartition()); }},
        /// (partition: RUDOPartition = nil) -> nothing
        /// Holds another partition (a layer then draws that one's props).
        {"setPartition", "U*",
         [](T& self, RUDOLuaCall& call) { self.mPartition.Set(&self, call.NextObject<RUDOPartition>()); }},
    });
}

/// local viewport = RUDOViewport.new()
/// viewport:setSize(320, 240)
/// viewport:setScale(320, 240)
/// local layer = RUDOPartitionViewLayer.new()
/// layer:setViewport(viewport)
/// layer:setClearColor(0.1, 0.2, 0.4, 1)
/// -- RUDORenderMgr.setRender({layer}) draws it each frame
RUDO_LUA_FACE(RUDOPartitionViewLayer) {
    using T = RUDOPartitionViewLayer;
    using B = RUDOPartitionResultBuffer;
    face.Constants({
        /// No sorting: props draw in the order the partition finds them.
        {"SORT_NONE", B::SORT_NONE},
        /// Isometric sorting: props behind others (by their bounds) draw first.
        {"SORT_ISO", B::SORT_ISO},
        /// Sorts by distance from the camera, nearest first.
        {"SORT_DIST_SQUARED_ASCENDING", B::SORT_DIST_SQUARED_ASCENDING},
        /// Sorts by distance from the camera, farthest first (for transparent 3D props).
        {"SORT_DIST_SQUARED_DESCENDING", B::SORT_DIST_SQUARED_ASCENDING | B::SORT_FLAG_DESCENDING},
        /// Sorts by priority, lowest first: the default; later setPriority values draw on top.
        {"SORT_PRIORITY_ASCENDING", B::SORT_PRIORITY_ASCENDING},
        /// Sorts by priority, highest first.
        {"SORT_PRIORITY_DESCENDING", B::SORT_PRIORITY_ASCENDING | B::SORT_FLAG_DESCENDING},
        /// Sorts by x, left first.
        {"SORT_X_ASCENDING", B::SORT_X_ASCENDING},
        /// Sorts by x, right first.
        {"SORT_X_DESCENDING", B::SORT_X_ASCENDING | B::SORT_FLAG_DESCENDING},
        /// Sorts by y, lowest first.
        {"SORT_Y_ASCENDING", B::SORT_Y_ASCENDING},
        /// Sorts by y, highest first (top-down games: props lower on screen draw over those above).
        {"SORT_Y_DESCENDING", B::SORT_Y_ASCENDING | B::SORT_FLAG_DESCENDING},
        /// Sorts by z, lowest first.
        {"SORT_Z_ASCENDING", B::SORT_Z_ASCENDING},
        /// Sorts by z, highest first.
        {"SORT_Z_DESCENDING", B::SORT_Z_ASCENDING | B::SORT_FLAG_DESCENDING},
        /// Sorts by the sort scale's weighted sum of x, y, z and priority, lowest first.
        {"SORT_VECTOR_ASCENDING", B::SORT_VECTOR_ASCENDING},
        /// Sorts by that weighted sum, highest first.
        {"SORT_VECTOR_DESCENDING", B::SORT_VECTOR_ASCENDING | B::SORT_FLAG_DESCENDING},
    });
    face.Methods({
        /// () -> partition: RUDOPartition
        /// The partition whose props this layer draws: put a prop in it with prop:setPartition(layer:getLayerPartition()) or prop:setPartition(layer).
        {"getLayerPartition", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(self.RUDOPartitionHolder::GetPartition()); }},
        /// (partition: RUDOPartition = nil) -> nothing
        /// Draws the props of another partition (several layers can share one).
        {"setLayerPartition", "U*",
         [](T& self, RUDOLuaCall& call) { self.RUDOPartitionHolder::mPartition.Set(&self, call.NextObject<RUDOPartition>()); }},
        // A table as the last argument receives the props (and is
        // returned) instead of one result per prop.
        /// (sort: number = the layer's mode, viewSpace: boolean = the layer's, sx: number, sy: number, sz: number, sp: number, into: table = none) -> props: RUDOGraphicsProp...
        /// The props the layer would draw now, in draw order; with a table as the last argument they are put in it (and it is returned), needed for more props than one call can return.
        {"getPropViewList", "U******",
         [](T& self, RUDOLuaCall& call) {
             lua_State* L = call.GetLuaState();
             const int top = lua_gettop(L);
             const int table = top >= call.Position() && lua_type(L, top) == LUA_TTABLE ? top : 0;
             uint32_t mode = RUDOSceneToU32(call.Next(static_cast<double>(self.mSortMode)));
             bool viewSpace = call.Next(self.mSortInViewSpace);
             float scale[4];
             for (int i = 0; i < 4; ++i) scale[i] = call.Next(self.mSortScale[i]);
             uint32_t refused = 0;
             {
                 RUDOPartitionResultHandle buffer = RUDOPartitionResultMgr::Affirm()->Acquire();
                 self.GatherPropView(*buffer, mode, viewSpace, scale);
                 const int results = buffer->ReturnHulls(call, table);
                 if (results < 0) refused = buffer->GetCount();
                 else call.Returned(results);
             }
             if (refused)
                 luaL_error(L,
                            "getPropViewList: %u props are more results than one call can return (pass a table to "
                            "receive them)",
                            refused);
         }},
        /// () -> mode: number
        /// How the layer orders its props (a SORT_* value).
        {"getSortMode", "U", [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mSortMode)); }},
        /// () -> x, y, z, priority: number
        /// The weights of SORT_VECTOR_*.
        {"getSortScale", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(self.mSortScale[0], self.mSortScale[1], self.mSortScale[2], self.mSortScale[3]);
         }},
        /// (keep: boolean = true) -> nothing
        /// Keeps the list of found props between frames instead of giving it back.
        {"setKeepResultBuffer", "U*", [](T& self, RUDOLuaCall& call) { self.mKeepResultBuffer = call.Next(true); }},
        /// (cull: boolean = false) -> nothing
        /// Finds the props to draw by a 2D rectangle test against the view (cheaper for flat games).
        {"setPartitionCull2D", "U*", [](T& self, RUDOLuaCall& call) { self.mPartitionCull2D = call.Next(false); }},
        /// (mode: number = SORT_PRIORITY_ASCENDING, viewSpace: boolean = false) -> nothing
        /// How the layer orders its props before drawing them; viewSpace sorts by their place as the camera sees them.
        {"setSortMode", "U**",
         [](T& self, RUDOLuaCall& call) {
             self.mSortMode = RUDOSceneToU32(call.Next(4.0));
             self.mSortInViewSpace = call.Next(false);
         }},
        /// (x: number = 0, y: number = 0, z: number = 0, priority: number = 1) -> nothing
        /// The weights SORT_VECTOR_* multiplies x, y, z and priority by.
        {"setSortScale", "U****",
         [](T& self, RUDOLuaCall& call) {
             self.mSortScale[0] = call.Next(0.0f);
             self.mSortScale[1] = call.Next(0.0f);
             self.mSortScale[2] = call.Next(0.0f);
             self.mSortScale[3] = call.Next(1.0f);
         }},
    });
}
