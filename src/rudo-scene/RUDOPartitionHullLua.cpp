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
        /// Attribute id of the partition the object is in.
        {"ATTR_PARTITION", T::Attr(T::ATTR_PARTITION)},
        /// Flag: the object's bounds count whole for sorting (see setExpandForSort).
        {"FLAGS_EXPAND_FOR_SORT", T::FLAGS_EXPAND_FOR_SORT},
        /// Flag: the object is found by every query of its partition, wherever it is.
        {"FLAGS_PARTITION_GLOBAL", T::FLAGS_PARTITION_GLOBAL},
        /// Hit testing by the bounds alone.
        {"HIT_TEST_COARSE", T::HIT_TEST_COARSE},
        /// Hit testing by the deck item's own point test, inside the bounds.
        {"HIT_TEST_MEDIUM", T::HIT_TEST_MEDIUM},
        /// Hit testing by the deck item's own point test (as medium, for decks that tell them apart).
        {"HIT_TEST_FINE", T::HIT_TEST_FINE},
    });
    face.Methods({
        /// () -> xMin, yMin, zMin, xMax, yMax, zMax: number [model units] or nothing
        /// The box the object covers in its own space; nothing when it has no bounds (no deck, for instance).
        {"getBounds", "U",
         [](T& self, RUDOLuaCall& call) {
             JBBounds b = self.GetBounds();
             if (b.mStatus == JBBounds::BOUNDS_OK)
                 call.Return(b.mBox.mMin.x, b.mBox.mMin.y, b.mBox.mMin.z, b.mBox.mMax.x, b.mBox.mMax.y, b.mBox.mMax.z);
         }},
        /// () -> width, height, depth: number [model units] or nothing
        /// The size of the object's own bounds.
        {"getDims", "U",
         [](T& self, RUDOLuaCall& call) {
             JBBounds b = self.GetBounds();
             if (b.mStatus == JBBounds::BOUNDS_OK)
                 call.Return(b.mBox.mMax.x - b.mBox.mMin.x, b.mBox.mMax.y - b.mBox.mMin.y,
                             b.mBox.mMax.z - b.mBox.mMin.z);
         }},
        /// () -> partition: RUDOPartition or nothing
        /// The partition (the layer's set of drawn objects) the object is in.
        {"getPartition", "U",
         [](T& self, RUDOLuaCall& call) {
             if (self.GetPartition()) call.Return(self.GetPartition());
         }},
        /// () -> priority: number or nothing
        /// The object's draw order in its partition when sorted by priority; nothing before one is given.
        {"getPriority", "U",
         [](T& self, RUDOLuaCall& call) {
             if (self.mPriority != T::PRIORITY_UNSET) call.Return(self.mPriority);
         }},
        /// () -> xMin, yMin, zMin, xMax, yMax, zMax: number [world units] or nothing
        /// The world box the object covers, as its partition has it; nothing while it is in no partition.
        {"getWorldBounds", "U",
         [](T& self, RUDOLuaCall& call) {
             if (!RUDOHullIsWorldBoundsListed(self)) return;
             const JBBox& b = self.GetWorldBounds().mBox;
             call.Return(b.mMin.x, b.mMin.y, b.mMin.z, b.mMax.x, b.mMax.y, b.mMax.z);
         }},
        /// () -> x, y, z: number [world units] or nothing
        /// The centre of the object's world bounds.
        {"getWorldBoundsCenter", "U",
         [](T& self, RUDOLuaCall& call) {
             if (!RUDOHullIsWorldBoundsListed(self)) return;
             call.Return(self.GetWorldBounds().mBox.GetCenter());
         }},
        /// (x: number [world units] = 0, y: number = 0, z: number = 0, pad: number = 0) -> inside: boolean
        /// Whether the world point lies on the object (its hit granularity says how finely), the bounds grown by pad.
        {"inside", "U****",
         [](T& self, RUDOLuaCall& call) {
             JBMetaVec3D<float> p = call.Next(JBMetaVec3D<float>{0, 0, 0});
             float pad = call.Next(0.0f);
             call.Return(self.Inside(p, pad));
         }},
        /// (xMin: number, yMin: number, zMin: number, xMax: number, yMax: number, zMax: number) -> nothing
        /// Gives the object fixed bounds in its own space, for culling and hit tests; called without the six numbers, the deck's bounds count again.
        {"setBounds", "U******",
         [](T& self, RUDOLuaCall& call) {
             if (!call.CheckParams(call.Position(), "NNNNNN", false)) return self.SetBoundsOverride(nullptr);
             const JBBox box = call.GetBox(call.Position());
             self.SetBoundsOverride(&box);
         }},
        /// (x: number = 0, y: number = 0, z: number = 0) -> nothing
        /// Grows the object's bounds by this much on each side (for a shader that draws past the deck's rectangle).
        {"setBoundsPad", "U***",
         [](T& self, RUDOLuaCall& call) {
             self.SetBoundsPad(call.Next(JBMetaVec3D<float>{0, 0, 0}));
         }},
        /// (expand: boolean = false) -> nothing
        /// Whether sorting by position uses the object's whole bounds rather than its location.
        {"setExpandForSort", "U*",
         [](T& self, RUDOLuaCall& call) {
             if (call.Next(false)) self.mFlags |= T::FLAGS_EXPAND_FOR_SORT;
             else self.mFlags &= ~static_cast<uint32_t>(T::FLAGS_EXPAND_FOR_SORT);
         }},
        /// (flags: number = 0, on: boolean = true) -> nothing
        /// Sets or clears FLAGS_* bits on the object.
        {"setFlag", "U**",
         [](T& self, RUDOLuaCall& call) {
             uint32_t bits = RUDOSceneToU32(call.Next(0.0));
             if (call.Next(true)) self.mFlags |= bits;
             else self.mFlags &= ~bits;
         }},
        /// (granularity: number = HIT_TEST_COARSE) -> nothing
        /// How finely inside and the layer's hit queries test the object (HIT_TEST_COARSE, _MEDIUM or _FINE).
        {"setHitGranularity", "U*",
         [](T& self, RUDOLuaCall& call) { self.mHitGranularity = RUDOSceneToU32(call.Next(0.0)); }},
        /// (partition: RUDOPartition or layer = nil) -> nothing
        /// Puts the object into a partition, or into a layer's (passing the layer); nil takes it out. A prop draws only while it is in the partition of a layer that is rendered.
        {"setPartition", "U*",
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
        /// (priority: number = none) -> nothing
        /// The object's draw order when its layer sorts by priority (the default sort, ascending: higher draws later, on top); without a number the partition gives it the next free one.
        {"setPriority", "U*",
         [](T& self, RUDOLuaCall& call) {
             if (lua_type(call, call.Position()) == LUA_TNUMBER) {
                 self.mPriority = RUDOSceneToI32(call.Next(0.0));
             } else {
                 self.mPriority = T::PRIORITY_UNSET;
                 if (self.GetPartition()) self.GetPartition()->AffirmPriority(self);
             }
         }},
        /// (mask: number = 0) -> nothing
        /// The bits partition queries match against, so a query can find only some kinds of object.
        {"setQueryMask", "U*", [](T& self, RUDOLuaCall& call) { self.mQueryMask = RUDOSceneToU32(call.Next(0.0)); }},
    });
}
