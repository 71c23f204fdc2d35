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
        {"clear", "U", [](T& self, RUDOLuaCall&) { if (self.mPartition) self.mPartition->Clear(); }},
        {"getPartition", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetPartition()); }},
        {"setPartition", "U",
         [](T& self, RUDOLuaCall& call) { self.mPartition.Set(&self, call.NextObject<RUDOPartition>()); }},
    });
}

RUDO_LUA_FACE(RUDOPartitionViewLayer) {
    using T = RUDOPartitionViewLayer;
    using B = RUDOPartitionResultBuffer;
    face.Constants({
        {"SORT_NONE", B::SORT_NONE},
        {"SORT_ISO", B::SORT_ISO},
        {"SORT_DIST_SQUARED_ASCENDING", B::SORT_DIST_SQUARED_ASCENDING},
        {"SORT_DIST_SQUARED_DESCENDING", B::SORT_DIST_SQUARED_ASCENDING | B::SORT_FLAG_DESCENDING},
        {"SORT_PRIORITY_ASCENDING", B::SORT_PRIORITY_ASCENDING},
        {"SORT_PRIORITY_DESCENDING", B::SORT_PRIORITY_ASCENDING | B::SORT_FLAG_DESCENDING},
        {"SORT_X_ASCENDING", B::SORT_X_ASCENDING},
        {"SORT_X_DESCENDING", B::SORT_X_ASCENDING | B::SORT_FLAG_DESCENDING},
        {"SORT_Y_ASCENDING", B::SORT_Y_ASCENDING},
        {"SORT_Y_DESCENDING", B::SORT_Y_ASCENDING | B::SORT_FLAG_DESCENDING},
        {"SORT_Z_ASCENDING", B::SORT_Z_ASCENDING},
        {"SORT_Z_DESCENDING", B::SORT_Z_ASCENDING | B::SORT_FLAG_DESCENDING},
        {"SORT_VECTOR_ASCENDING", B::SORT_VECTOR_ASCENDING},
        {"SORT_VECTOR_DESCENDING", B::SORT_VECTOR_ASCENDING | B::SORT_FLAG_DESCENDING},
    });
    face.Methods({
        {"getLayerPartition", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.RUDOPartitionHolder::GetPartition()); }},
        {"setLayerPartition", "U",
         [](T& self, RUDOLuaCall& call) { self.RUDOPartitionHolder::mPartition.Set(&self, call.NextObject<RUDOPartition>()); }},
        // A table as the last argument receives the props (and is
        // returned) instead of one result per prop.
        {"getPropViewList", "U",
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
                 buffer->Reset();
                 RUDOPartition* partition = self.RUDOPartitionHolder::mPartition.Get();
                 JBFrustum frustum;
                 JBMatrix4x4 view;
                 if (partition && partition->GetInterfaceMask(RUDOGraphicsPropBase::GetTypeID()) != 0 &&
                     self.GetViewFrustum(frustum, view))
                     self.GatherAndSort(*partition, *buffer, frustum, view, mode, viewSpace, scale);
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
        {"getSortMode", "U", [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mSortMode)); }},
        {"getSortScale", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(self.mSortScale[0], self.mSortScale[1], self.mSortScale[2], self.mSortScale[3]);
         }},
        {"setKeepResultBuffer", "U", [](T& self, RUDOLuaCall& call) { self.mKeepResultBuffer = call.Next(true); }},
        {"setPartitionCull2D", "U", [](T& self, RUDOLuaCall& call) { self.mPartitionCull2D = call.Next(false); }},
        {"setSortMode", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mSortMode = RUDOSceneToU32(call.Next(4.0));
             self.mSortInViewSpace = call.Next(false);
         }},
        {"setSortScale", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mSortScale[0] = call.Next(0.0f);
             self.mSortScale[1] = call.Next(0.0f);
             self.mSortScale[2] = call.Next(0.0f);
             self.mSortScale[3] = call.Next(1.0f);
         }},
    });
}
