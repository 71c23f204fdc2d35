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
        {"load", "UU*",
         [](T& self, RUDOLuaCall& call) {
             RUDOSpineSkeletonData* data = call.NextObject<RUDOSpineSkeletonData>();
             const float zStep = call.Next(0.001f);
             if (data && self.Load(data, zStep)) call.Return(true);
         }},
        {"unload", "U", [](T& self, RUDOLuaCall&) { self.Unload(); }},
        {"getSkeletonData", "U",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOSpineSkeletonData* data = self.GetSkeletonData()) call.Return(static_cast<RUDOLuaObject*>(data));
         }},
        {"updateSpine", "U",
         [](T& self, RUDOLuaCall&) {
             if (self.GetSkeleton()) self.UpdateSpine();
         }},
        {"setSkin", "U*",
         [](T& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>(nullptr);
             SpineChange(self, [&](skSkeleton* sk) {
                 skSkeleton_setSkinByName(sk, name);  // a missing skin is ignored
                 skSkeleton_setSlotsToSetupPose(sk);
             });
         }},
        {"setAttachment", "US",
         [](T& self, RUDOLuaCall& call) {
             if (!self.GetSkeleton()) return;
             const char* slot = call.Next<const char*>(nullptr);
             if (call.NextType() == LUA_TSTRING) {
                 skSkeleton_setAttachment(self.GetSkeleton(), slot, call.Next<const char*>(nullptr));
             } else if (call.NextType() == LUA_TBOOLEAN && !call.Next(true)) {
                 skSkeleton_setAttachment(self.GetSkeleton(), slot, nullptr);
             }
         }},
        {"setToSetupPose", "U", [](T& self, RUDOLuaCall&) { SpineChange(self, skSkeleton_setToSetupPose); }},
        {"setSlotsToSetupPose", "U", [](T& self, RUDOLuaCall&) { SpineChange(self, skSkeleton_setSlotsToSetupPose); }},
        {"setBonesToSetupPose", "U", [](T& self, RUDOLuaCall&) { SpineChange(self, skSkeleton_setBonesToSetupPose); }},
        {"setBoneRot", "USN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) b->rotation = call.Next(0.0f);
         }},
        {"setBoneLoc", "USNN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) {
                 b->x = call.Next(0.0f);
                 b->y = call.Next(0.0f);
             }
         }},
        {"setBoneScl", "USNN",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) {
                 b->scaleX = call.Next(0.0f);
                 b->scaleY = call.Next(0.0f);
             }
         }},
        {"getBoneRot", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) call.Return(b->rotation);
         }},
        {"getBoneLoc", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) call.Return(b->x, b->y);
         }},
        {"getBoneScl", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) call.Return(b->scaleX, b->scaleY);
         }},
        {"getBoneLength", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skBone* b = SpineNextBone(self, call)) call.Return(b->data->length);
         }},
        {"getBoneParentName", "US",
         [](T& self, RUDOLuaCall& call) {
             skBone* b = SpineNextBone(self, call);
             if (b && b->parent) call.Return(static_cast<const char*>(b->parent->data->name));
         }},
        {"getSlotBoneName", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skSlot* s = self.FindSlot(call.Next<const char*>(nullptr)))
                 call.Return(static_cast<const char*>(s->bone->data->name));
         }},
    });
}

RUDO_LUA_FACE(RUDOSpineSkeletonSimple) {}
