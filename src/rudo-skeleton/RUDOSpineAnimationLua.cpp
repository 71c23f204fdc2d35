// Script faces of the animation, its tracks and spans.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-skeleton/RUDOSpineAnimation.h"

namespace {

// A member set from argument 2: the object, or cleared for anything but an
// object of the class (another class is reported as a bad cast).
template <class O, class Owner>
void SpineSetMember(Owner& self, RUDOLuaSharedPtr<O>& member, RUDOLuaCall& call) {
    O* object = call.NextObject<O>();
    member.Set(&self, object);
}

}  // namespace

RUDO_LUA_FACE(RUDOSpineAnimation) {
    using T = RUDOSpineAnimation;
    face.Constants({
        {"EVENT_SPINE_ANIMATION_START", T::EVENT_SPINE_ANIMATION_START},
        {"EVENT_SPINE_ANIMATION_END", T::EVENT_SPINE_ANIMATION_END},
        {"EVENT_SPINE_ANIMATION_COMPLETE", T::EVENT_SPINE_ANIMATION_COMPLETE},
        {"EVENT_SPINE_ANIMATION_EVENT", T::EVENT_SPINE_ANIMATION_EVENT},
    });
    face.Methods({
        {"init", "UU",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOSpineSkeletonData* data = call.NextObject<RUDOSpineSkeletonData>())
                 self.mSkeletonData.Set(&self, data);
         }},
        {"setSkeleton", "UU", [](T& self, RUDOLuaCall& call) { SpineSetMember(self, self.mSkeleton, call); }},
        {"setMixTable", "UU", [](T& self, RUDOLuaCall& call) { SpineSetMember(self, self.mMixTable, call); }},
        {"setBlending", "UN", [](T& self, RUDOLuaCall& call) { self.mBlendFactor = call.Next(1.0f); }},
        {"addTrack", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.AddTrack())); }},
        {"removeTrack", "UU",
         [](T& self, RUDOLuaCall& call) { self.RemoveTrack(call.NextObject<RUDOSpineAnimationTrack>()); }},
        {"getTracks", "U",
         [](T& self, RUDOLuaCall& call) {
             for (RUDOSpineAnimationTrack* track : self.mTracks) call.Return(static_cast<RUDOLuaObject*>(track));
         }},
        {"apply", "UN", [](T& self, RUDOLuaCall& call) { self.Apply(-1.0f, call.Next(0.0f)); }},
    });
}

RUDO_LUA_FACE(RUDOSpineAnimationTrack) {
    using T = RUDOSpineAnimationTrack;
    face.Methods({
        {"new", "", [](T&, RUDOLuaCall& call) { call.Returned(RUDOLuaObject::NewUnsupported(call)); }},
        {"addSpan", "UNSB***",
         [](T& self, RUDOLuaCall& call) {
             const float start = call.Next(0.0f);
             const char* name = call.Next<const char*>(nullptr);
             const bool loop = call.Next(false);
             const float offset = call.Next(0.0f), length = call.Next(-1.0f);
             const bool reverse = call.Next(false);
             if (RUDOSpineAnimationSpan* span = self.AddSpan(start, name, loop, offset, length, reverse))
                 call.Return(static_cast<RUDOLuaObject*>(span));
         }},
        {"removeSpan", "UU",
         [](T& self, RUDOLuaCall& call) { self.RemoveSpan(call.NextObject<RUDOSpineAnimationSpan>()); }},
        {"clear", "U", [](T& self, RUDOLuaCall&) { self.Clear(); }},
    });
}

RUDO_LUA_FACE(RUDOSpineAnimationSpan) {
    using T = RUDOSpineAnimationSpan;
    face.Methods({
        {"new", "", [](T&, RUDOLuaCall& call) { call.Returned(RUDOLuaObject::NewUnsupported(call)); }},
        {"getDuration", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLength); }},
        {"setMixDuration", "UN", [](T& self, RUDOLuaCall& call) { self.mMixDuration = call.Next(0.0f); }},
    });
}
