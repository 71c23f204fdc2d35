// Script faces of the slot-prop skeleton and its slot props.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-skeleton/RUDOSpineSkeleton.h"
#include "rudo-skeleton/RUDOSpineSlot.h"
#include "rudo-sim/RUDOTransform.h"
#include "skeleton-runtime/SkRuntime.h"

RUDO_LUA_FACE(RUDOSpineSkeleton) {
    using T = RUDOSpineSkeleton;
    face.Methods({
        {"getSlotProps", "U",
         [](T& self, RUDOLuaCall& call) {
             skSkeleton* sk = self.GetSkeleton();
             if (!sk) return;
             for (int i = 0; i < sk->slotsCount; ++i)
                 if (RUDOSpineSlot* prop = self.GetSlotProp(sk->slots[i]))
                     call.Return(static_cast<RUDOLuaObject*>(prop));
         }},
        {"findSlotProp", "US",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOSpineSlot* prop = self.FindSlotProp(call.Next<const char*>(nullptr)))
                 call.Return(static_cast<RUDOLuaObject*>(prop));
         }},
        // Answers as findSlotProp; given a transform too, it pairs the slot's
        // bone with it under the flags (1 location, 2 rotation, 4 scale: the
        // parts the transform drives; 0 by default: it only follows the bone).
        {"requestBoneHandle", "US",
         [](T& self, RUDOLuaCall& call) {
             RUDOSpineSlot* prop = self.FindSlotProp(call.Next<const char*>(nullptr));
             if (!prop) return;
             if (RUDOTransform* transform = call.NextObject<RUDOTransform>())
                 self.SetBoneHandle(prop->GetBone(), transform, call.Next(0u) & 7u);
             call.Return(static_cast<RUDOLuaObject*>(prop));
         }},
        {"forceUpdateSlots", "U", [](T& self, RUDOLuaCall&) { self.ForceUpdateSlots(); }},
    });
}

namespace {
using SpineSlot = RUDOSpineSlot;

skBone* SpineSlotBone(SpineSlot& self) { return self.GetBone(); }
}  // namespace

RUDO_LUA_FACE(RUDOSpineSlot) {
    using T = SpineSlot;
    face.Methods({
        {"lockVisible", "U*", [](T& self, RUDOLuaCall& call) { self.SetLock(T::LOCK_VISIBLE, call.Next(true)); }},
        {"lockAttachment", "U*", [](T& self, RUDOLuaCall& call) { self.SetLock(T::LOCK_ATTACHMENT, call.Next(true)); }},
        {"lockColor", "U*", [](T& self, RUDOLuaCall& call) { self.SetLock(T::LOCK_COLOR, call.Next(true)); }},
        {"lockTransform", "U***",
         [](T& self, RUDOLuaCall& call) {
             const bool loc = call.Next(true), rot = call.Next(true), scl = call.Next(true);
             self.SetLock(T::LOCK_LOCATION, loc);
             self.SetLock(T::LOCK_ROTATION, rot);
             self.SetLock(T::LOCK_SCALE, scl);
         }},
        {"getName", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSlot* s = self.GetSlot()) call.Return(static_cast<const char*>(s->data->name));
         }},
        {"getBoneName", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(static_cast<const char*>(b->data->name));
         }},
        {"getBoneParentName", "U",
         [](T& self, RUDOLuaCall& call) {
             skBone* b = SpineSlotBone(self);
             if (b && b->parent) call.Return(static_cast<const char*>(b->parent->data->name));
         }},
        {"setBoneRot", "UN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) b->rotation = call.Next(0.0f);
         }},
        {"setBoneLoc", "UNN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) {
                 b->x = call.Next(0.0f);
                 b->y = call.Next(0.0f);
             }
         }},
        {"setBoneScl", "UNN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) {
                 b->scaleX = call.Next(0.0f);
                 b->scaleY = call.Next(0.0f);
             }
         }},
        {"getBoneRot", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->rotation);
         }},
        {"getBoneLoc", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->x, b->y);
         }},
        {"getBoneScl", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->scaleX, b->scaleY);
         }},
        {"getBoneWorldRot", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->worldRotation);
         }},
        {"getBoneWorldLoc", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->worldX, b->worldY);
         }},
        {"getBoneWorldScl", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->worldScaleX, b->worldScaleY);
         }},
        {"getBoneLength", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineSlotBone(self)) call.Return(b->data->length);
         }},
    });
}
