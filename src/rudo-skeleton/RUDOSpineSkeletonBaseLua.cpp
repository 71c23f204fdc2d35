// Script face of the skeleton props: loading, skins, attachments, setup
// poses and bone values (the subclasses inherit every row).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-skeleton/RUDOSpineSkeletonBase.h"
#include "rudo-skeleton/RUDOSpineSkeletonSimple.h"
#include "skeleton-runtime/SkRuntime.h"

namespace {

using SpineBase = RUDOSpineSkeletonBase;

// The named bone of a loaded skeleton, else null (the call returns nothing).
skBone* SpineNextBone(SpineBase& self, RUDOLuaCall& call) { return self.FindBone(call.Next<const char*>(nullptr)); }

// A setup-pose or skin change, then the subclass's update.
template <class F>
void SpineChange(SpineBase& self, F change) {
    if (!self.GetSkeleton()) return;
    change(self.GetSkeleton());
    self.UpdateSpine();
}

}  // namespace

RUDO_LUA_FACE(RUDOSpineSkeletonBase) {
    using T = SpineBase;
    face.Methods({
        /// (data: RUDOSpineSkeletonData, zStep: number = 0.001) -> ok: boolean
        /// Builds the skeleton of loaded data in its setup pose, replacing one loaded before; zStep separates the slots
        /// in z, in draw order. Nothing (not true) for data that has nothing loaded.
        {"load", "UU*",
         [](T& self, RUDOLuaCall& call) {
             RUDOSpineSkeletonData* data = call.NextObject<RUDOSpineSkeletonData>();
             const float zStep = call.Next(0.001f);
             if (data && self.Load(data, zStep)) call.Return(true);
         }},
        /// () -> nothing
        /// Drops the skeleton (and a slot skeleton's slot props).
        {"unload", "U", [](T& self, RUDOLuaCall&) { self.Unload(); }},
        /// () -> data: RUDOSpineSkeletonData
        /// The data loaded; nothing before a load.
        {"getSkeletonData", "U",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOSpineSkeletonData* data = self.GetSkeletonData()) call.Return(static_cast<RUDOLuaObject*>(data));
         }},
        /// () -> nothing
        /// Brings the drawing up to date with the bones and slots as they are now: a slot skeleton moves its slot
        /// props, a one-prop skeleton is picked up again by the two-thread loop. An animation calls it each step; call
        /// it after setBone* when nothing animates.
        {"updateSpine", "U",
         [](T& self, RUDOLuaCall&) {
             if (self.GetSkeleton()) self.UpdateSpine();
         }},
        /// (name: string = nil) -> nothing
        /// Wears the named skin and resets the slots to their setup attachments; nil takes the skin off, an unknown
        /// name is ignored.
        {"setSkin", "U*",
         [](T& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>(nullptr);
             SpineChange(self, [&](skSkeleton* sk) {
                 skSkeleton_setSkinByName(sk, name);  // a missing skin is ignored
                 skSkeleton_setSlotsToSetupPose(sk);
             });
         }},
        /// (slot: string, attachment: string | false) -> nothing
        /// Shows the named attachment in the slot, or none with false; anything else does nothing.
        {"setAttachment", "US*",
         [](T& self, RUDOLuaCall& call) {
             if (!self.GetSkeleton()) return;
             const char* slot = call.Next<const char*>(nullptr);
             if (call.NextType() == LUA_TSTRING) {
                 skSkeleton_setAttachment(self.GetSkeleton(), slot, call.Next<const char*>(nullptr));
             } else if (call.NextType() == LUA_TBOOLEAN && !call.Next(true)) {
                 skSkeleton_setAttachment(self.GetSkeleton(), slot, nullptr);
             }
         }},
        /// () -> nothing
        /// Puts bones and slots back as the skeleton was designed.
        {"setToSetupPose", "U", [](T& self, RUDOLuaCall&) { SpineChange(self, skSkeleton_setToSetupPose); }},
        /// () -> nothing
        /// Puts the slots' attachments and colours back as designed.
        {"setSlotsToSetupPose", "U", [](T& self, RUDOLuaCall&) { SpineChange(self, skSkeleton_setSlotsToSetupPose); }},
        /// () -> nothing
        /// Puts the bones back in their designed pose.
        {"setBonesToSetupPose", "U", [](T& self, RUDOLuaCall&) { SpineChange(self, skSkeleton_setBonesToSetupPose); }},
        /// (bone: string, degrees: number = 0) -> nothing
        /// Sets the named bone's rotation relative to its parent (counter-clockwise); call updateSpine after posing. An
        /// unknown bone does nothing.
        {"setBoneRot", "USN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) b->rotation = call.Next(0.0f);
         }},
        /// (bone: string, x: number [skeleton units] = 0, y: number = 0) -> nothing
        /// Sets the named bone's place relative to its parent.
        {"setBoneLoc", "USNN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) {
                 b->x = call.Next(0.0f);
                 b->y = call.Next(0.0f);
             }
         }},
        /// (bone: string, xScale: number, yScale: number) -> nothing
        /// Sets the named bone's scale; both scales are needed (a call with one is refused and changes nothing).
        {"setBoneScl", "USNN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) {
                 b->scaleX = call.Next(0.0f);
                 b->scaleY = call.Next(0.0f);
             }
         }},
        /// (bone: string) -> degrees: number
        /// The named bone's rotation relative to its parent; nothing for an unknown bone.
        {"getBoneRot", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) call.Return(b->rotation);
         }},
        /// (bone: string) -> x: number [skeleton units], y: number
        /// The named bone's place relative to its parent.
        {"getBoneLoc", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) call.Return(b->x, b->y);
         }},
        /// (bone: string) -> xScale: number, yScale: number
        /// The named bone's scale.
        {"getBoneScl", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) call.Return(b->scaleX, b->scaleY);
         }},
        /// (bone: string) -> length: number [skeleton units]
        /// The named bone's length as designed.
        {"getBoneLength", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) call.Return(b->data->length);
         }},
        /// (bone: string) -> name: string
        /// The name of the bone's parent; nothing for the root.
        {"getBoneParentName", "US",
         [](T& self, RUDOLuaCall& call) {
             skBone* b = SpineNextBone(self, call);
             if (b && b->parent) call.Return(static_cast<const char*>(b->parent->data->name));
         }},
        /// (slot: string) -> name: string
        /// The name of the bone the slot hangs on.
        {"getSlotBoneName", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skSlot* s = self.FindSlot(call.Next<const char*>(nullptr)))
                 call.Return(static_cast<const char*>(s->bone->data->name));
         }},
    });
}

/// local data = RUDOSpineSkeletonData.new()
/// data:load("hero.json", "hero.atlas")
/// local hero = RUDOSpineSkeletonSimple.new()   -- the whole skeleton as one prop
/// hero:load(data)
/// hero:setBoneRot("head", 15)                  -- degrees, anticlockwise from its parent bone
RUDO_LUA_FACE(RUDOSpineSkeletonSimple) {}
