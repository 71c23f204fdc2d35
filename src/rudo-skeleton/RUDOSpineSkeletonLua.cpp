// Script faces of the slot-prop skeleton and its slot props.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-skeleton/RUDOSpineSkeleton.h"
#include "rudo-skeleton/RUDOSpineSlot.h"
#include "rudo-sim/RUDOTransform.h"
#include "skeleton-runtime/SkRuntime.h"

/// local data = RUDOSpineSkeletonData.new()
/// data:load("hero.json", "hero.atlas")
/// local hero = RUDOSpineSkeleton.new()      -- a prop of its own for every slot
/// hero:load(data)
/// local hand = hero:findSlotProp("hand")    -- nothing for an unknown slot
RUDO_LUA_FACE(RUDOSpineSkeleton) {
    using T = RUDOSpineSkeleton;
    face.Methods({
        /// () -> prop, prop, ...: RUDOSpineSlot
        /// The props that draw the slots, one per slot in draw order, as several results (insert them in a layer to see
        /// them).
        {"getSlotProps", "U",
         [](T& self, RUDOLuaCall& call) {
             skSkeleton* sk = self.GetSkeleton();
             if (!sk) return;
             for (int i = 0; i < sk->slotsCount; ++i)
                 if (RUDOSpineSlot* prop = self.GetSlotProp(sk->slots[i]))
                     call.Return(static_cast<RUDOLuaObject*>(prop));
         }},
        /// (slot: string) -> prop: RUDOSpineSlot
        /// The prop that draws the named slot; nothing for an unknown name.
        {"findSlotProp", "US",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOSpineSlot* prop = self.FindSlotProp(call.Next<const char*>(nullptr)))
                 call.Return(static_cast<RUDOLuaObject*>(prop));
         }},
        // Answers as findSlotProp; given a transform too, it pairs the slot's
        // bone with it under the flags (1 location, 2 rotation, 4 scale: the
        // parts the transform drives; 0 by default: it only follows the bone).
        /// (slot: string, transform: RUDOTransform = nil, flags: number = 0) -> prop: RUDOSpineSlot
        /// As findSlotProp; given a transform too, the slot's bone follows it in the parts the flags name (1 location,
        /// 2 rotation, 4 scale, added), so a script or a physics body can drive a bone.
        {"requestBoneHandle", "US",
         [](T& self, RUDOLuaCall& call) {
             RUDOSpineSlot* prop = self.FindSlotProp(call.Next<const char*>(nullptr));
             if (!prop) return;
             if (RUDOTransform* transform = call.NextObject<RUDOTransform>())
                 self.SetBoneHandle(prop->GetBone(), transform, call.Next(0u) & 7u);
             call.Return(static_cast<RUDOLuaObject*>(prop));
         }},
        /// () -> nothing
        /// Brings the slot props up to date with the pose now, rather than at the next node update.
        {"forceUpdateSlots", "U", [](T& self, RUDOLuaCall&) { self.ForceUpdateSlots(); }},
    });
}

namespace {
using SpineSlot = RUDOSpineSlot;

skBone* SpineSlotBone(SpineSlot& self) { return self.GetBone(); }
}  // namespace

/// local image = RUDOImage.new(); image:init(4, 4); image:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
/// local white = RUDOTexture.new(); white:load(image)
/// local atlas = RUDOSpineAtlas.new(); atlas:addRegion("white", white, 4, 4, 4, 4)
/// local data = RUDOSpineSkeletonData.new(); data:loadWithAtlas("arm.json", atlas)
/// local arm = RUDOSpineSkeleton.new(); arm:load(data)
/// local upper = arm:findSlotProp("upper")   -- the prop that draws the slot "upper"
/// upper:lockColor(); upper:setColor(1, 1, 0, 1)   -- a colour of its own, kept over the animation's
RUDO_LUA_FACE(RUDOSpineSlot) {
    using T = SpineSlot;
    face.Methods({
        /// (lock: boolean = true) -> nothing
        /// Keeps the slot prop's visibility from following the skeleton, so a script's setVisible holds.
        {"lockVisible", "U*", [](T& self, RUDOLuaCall& call) { self.SetLock(T::LOCK_VISIBLE, call.Next(true)); }},
        /// (lock: boolean = true) -> nothing
        /// Keeps the animation from changing the slot's attachment.
        {"lockAttachment", "U*", [](T& self, RUDOLuaCall& call) { self.SetLock(T::LOCK_ATTACHMENT, call.Next(true)); }},
        /// (lock: boolean = true) -> nothing
        /// Keeps the slot's colour from following the skeleton and the animation, so a script's setColor holds.
        {"lockColor", "U*", [](T& self, RUDOLuaCall& call) { self.SetLock(T::LOCK_COLOR, call.Next(true)); }},
        /// (location: boolean = true, rotation: boolean = true, scale: boolean = true) -> nothing
        /// Keeps these parts of the slot prop's transform from following its bone (true locks, false follows again).
        {"lockTransform", "U***",
         [](T& self, RUDOLuaCall& call) {
             const bool loc = call.Next(true), rot = call.Next(true), scl = call.Next(true);
             self.SetLock(T::LOCK_LOCATION, loc);
             self.SetLock(T::LOCK_ROTATION, rot);
             self.SetLock(T::LOCK_SCALE, scl);
         }},
        /// () -> name: string
        /// The slot's name.
        {"getName", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSlot* s = self.GetSlot()) call.Return(static_cast<const char*>(s->data->name));
         }},
        /// () -> name: string
        /// The name of the slot's bone.
        {"getBoneName", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(static_cast<const char*>(b->data->name));
         }},
        /// () -> name: string
        /// The name of the bone's parent; nothing for the root.
        {"getBoneParentName", "U",
         [](T& self, RUDOLuaCall& call) {
             skBone* b = SpineSlotBone(self);
             if (b && b->parent) call.Return(static_cast<const char*>(b->parent->data->name));
         }},
        /// (degrees: number = 0) -> nothing
        /// Sets the slot's bone's rotation relative to its parent.
        {"setBoneRot", "UN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) b->rotation = call.Next(0.0f);
         }},
        /// (x: number [skeleton units] = 0, y: number = 0) -> nothing
        /// Sets the slot's bone's place relative to its parent.
        {"setBoneLoc", "UNN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) {
                 b->x = call.Next(0.0f);
                 b->y = call.Next(0.0f);
             }
         }},
        /// (xScale: number, yScale: number) -> nothing
        /// Sets the slot's bone's scale; both scales are needed (a call with one is refused and changes nothing).
        {"setBoneScl", "UNN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) {
                 b->scaleX = call.Next(0.0f);
                 b->scaleY = call.Next(0.0f);
             }
         }},
        /// () -> degrees: number
        /// The slot's bone's rotation relative to its parent.
        {"getBoneRot", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->rotation);
         }},
        /// () -> x: number [skeleton units], y: number
        /// The slot's bone's place relative to its parent.
        {"getBoneLoc", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->x, b->y);
         }},
        /// () -> xScale: number, yScale: number
        /// The slot's bone's scale relative to its parent.
        {"getBoneScl", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->scaleX, b->scaleY);
         }},
        /// () -> degrees: number
        /// The slot's bone's rotation in the skeleton's space, after the last pose.
        {"getBoneWorldRot", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->worldRotation);
         }},
        /// () -> x: number [skeleton units], y: number
        /// The slot's bone's place in the skeleton's space (the skeleton prop's own frame).
        {"getBoneWorldLoc", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->worldX, b->worldY);
         }},
        /// () -> xScale: number, yScale: number
        /// The slot's bone's scale in the skeleton's space.
        {"getBoneWorldScl", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->worldScaleX, b->worldScaleY);
         }},
        /// () -> length: number [skeleton units]
        /// The slot's bone's length.
        {"getBoneLength", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->data->length);
         }},
    });
}
