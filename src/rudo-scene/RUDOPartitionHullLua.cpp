// The partition hull's script face: bounds, priority, masks, flags and the
// partition it is in. Concrete hull classes (the props) publish it.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOPartitionHolder.h"
#include "rudo-scene/RUDOPartitionHull.h"
#include "rudo-scene/RUDOSceneNumbers.h"

namespace {

bool RUDOHullIsWorldBoundsListed(RUDOPartitionHull& self) {
    self.ProcessUpdate();
    RUDOPartition* p = self.GetPartition();
    return !(p && (p->IsOnGlobalList(self) || p->IsOnEmptyList(self)));
}

}  // namespace

RUDO_LUA_FACE(RUDOPartitionHull) {
    using T = RUDOPartitionHull;
    face.Constants({
        {"ATTR_PARTITION", T::Attr(T::ATTR_PARTITION)},
        {"FLAGS_EXPAND_FOR_SORT", T::FLAGS_EXPAND_FOR_SORT},
        {"FLAGS_PARTITION_GLOBAL", T::FLAGS_PARTITION_GLOBAL},
        {"HIT_TEST_COARSE", T::HIT_TEST_COARSE},
        {"HIT_TEST_MEDIUM", T::HIT_TEST_MEDIUM},
        {"HIT_TEST_FINE", T::HIT_TEST_FINE},
    });
    face.Methods({
        {"getBounds", "U",
         [](T& self, RUDOLuaCall& call) {
             JBBounds b = self.GetBounds();
             if (b.mStatus == JBBounds::BOUNDS_OK)
                 call.Return(b.mBox.mMin.x, b.mBox.mMin.y, b.mBox.mMin.z, b.mBox.mMax.x, b.mBox.mMax.y, b.mBox.mMax.z);
         }},
        {"getDims", "U",
         [](T& self, RUDOLuaCall& call) {
             JBBounds b = self.GetBounds();
             if (b.mStatus == JBBounds::BOUNDS_OK)
                 call.Return(b.mBox.mMax.x - b.mBox.mMin.x, b.mBox.mMax.y - b.mBox.mMin.y,
                             b.mBox.mMax.z - b.mBox.mMin.z);
         }},
        {"getPartition", "U", [](T& self, RUDOLuaCall& call) { if (self.GetPartition()) call.Return(self.GetPartition()); }},
        {"getPriority", "U",
         [](T& self, RUDOLuaCall& call) {
             if (self.mPriority != T::PRIORITY_UNSET) call.Return(self.mPriority);
         }},
        {"getWorldBounds", "U",
         [](T& self, RUDOLuaCall& call) {
             if (!RUDOHullIsWorldBoundsListed(self)) return;
             const JBBox& b = self.GetWorldBounds().mBox;
             call.Return(b.mMin.x, b.mMin.y, b.mMin.z, b.mMax.x, b.mMax.y, b.mMax.z);
         }},
        {"getWorldBoundsCenter", "U",
         [](T& self, RUDOLuaCall& call) {
             if (!RUDOHullIsWorldBoundsListed(self)) return;
             call.Return(self.GetWorldBounds().mBox.GetCenter());
         }},
        {"inside", "U",
         [](T& self, RUDOLuaCall& call) {
             JBMetaVec3D<float> p = call.Next(JBMetaVec3D<float>{0, 0, 0});
             float pad = call.Next(0.0f);
             call.Return(self.Inside(p, pad));
         }},
        {"setBounds", "U",
         [](T& self, RUDOLuaCall& call) {
             bool six = true;
             for (int i = 0; i < 6; ++i) six = six && lua_type(call, call.Position() + i) == LUA_TNUMBER;
             if (six) {
                 float v[6];
                 for (float& f : v) f = call.Next(0.0f);
                 self.mBoundsOverride.mMin.Init(v[0], v[1], v[2]);
                 self.mBoundsOverride.mMax.Init(v[3], v[4], v[5]);
                 self.mFlags |= T::FLAGS_OVERRIDE_BOUNDS;
             } else {
                 self.mFlags &= ~static_cast<uint32_t>(T::FLAGS_OVERRIDE_BOUNDS);
             }
             self.ScheduleUpdate();
         }},
        {"setBoundsPad", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mBoundsPad = call.Next(JBMetaVec3D<float>{0, 0, 0});
             const JBMetaVec3D<float>& p = self.mBoundsPad;
             // A NaN counts as not 0.
             if (!(p.x == 0.0f) || !(p.y == 0.0f) || !(p.z == 0.0f)) self.mFlags |= T::FLAGS_PAD_BOUNDS;
             else self.mFlags &= ~static_cast<uint32_t>(T::FLAGS_PAD_BOUNDS);
             self.ScheduleUpdate();
         }},
        {"setExpandForSort", "U",
         [](T& self, RUDOLuaCall& call) {
             if (call.Next(false)) self.mFlags |= T::FLAGS_EXPAND_FOR_SORT;
             else self.mFlags &= ~static_cast<uint32_t>(T::FLAGS_EXPAND_FOR_SORT);
         }},
        {"setFlag", "U",
         [](T& self, RUDOLuaCall& call) {
             uint32_t bits = RUDOSceneToU32(call.Next(0.0));
             if (call.Next(true)) self.mFlags |= bits;
             else self.mFlags &= ~bits;
         }},
        {"setHitGranularity", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mHitGranularity = RUDOSceneToU32(call.Next(0.0));
         }},
        {"setPartition", "U",
         [](T& self, RUDOLuaCall& call) {
             RUDOPartition* partition = nullptr;
             int at = call.Position();
             if (RUDOPartitionHolder* holder = call.GetLuaObject<RUDOPartitionHolder>(at, false)) {
                 partition = holder->GetPartition();
             } else if (!lua_isnoneornil(call, at)) {
                 partition = call.GetLuaObject<RUDOPartition>(at, true);
             }
             self.SetPartition(partition);
             self.ScheduleUpdate();
         }},
        {"setPriority", "U",
         [](T& self, RUDOLuaCall& call) {
             if (lua_type(call, call.Position()) == LUA_TNUMBER) {
                 self.mPriority = RUDOSceneToI32(call.Next(0.0));
             } else {
                 self.mPriority = T::PRIORITY_UNSET;
                 if (self.GetPartition()) self.GetPartition()->AffirmPriority(self);
             }
         }},
        {"setQueryMask", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mQueryMask = RUDOSceneToU32(call.Next(0.0));
         }},
    });
}
