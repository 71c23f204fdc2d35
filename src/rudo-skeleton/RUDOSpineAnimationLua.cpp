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

/// local data = RUDOSpineSkeletonData.new()
/// data:load("hero.json", "hero.atlas")
/// local hero = RUDOSpineSkeletonSimple.new()
/// hero:load(data)
/// local anim = RUDOSpineAnimation.new()
/// anim:init(data)                            -- the data whose animations spans name
/// anim:setSkeleton(hero)
/// anim:addTrack():addSpan(0, "walk", true)   -- from 0 s on its timer, looped
/// anim:start()
RUDO_LUA_FACE(RUDOSpineAnimation) {
    using T = RUDOSpineAnimation;
    face.Constants({
        /// Event id reserved for a span's start; nothing fires it at present (use the timer's own events).
        {"EVENT_SPINE_ANIMATION_START", T::EVENT_SPINE_ANIMATION_START},
        /// Event id reserved for a span's end; nothing fires it at present.
        {"EVENT_SPINE_ANIMATION_END", T::EVENT_SPINE_ANIMATION_END},
        /// Event id reserved for a completed loop; nothing fires it at present.
        {"EVENT_SPINE_ANIMATION_COMPLETE", T::EVENT_SPINE_ANIMATION_COMPLETE},
        /// Event: an event keyed in the animation was passed; listener(animation, track, name, intValue, floatValue,
        /// stringValue), the first one of each step only.
        {"EVENT_SPINE_ANIMATION_EVENT", T::EVENT_SPINE_ANIMATION_EVENT},
    });
    face.Methods({
        /// (data: RUDOSpineSkeletonData) -> nothing
        /// The skeleton data whose animations the spans name; set it before adding spans. Another value changes
        /// nothing.
        {"init", "UU",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOSpineSkeletonData* data = call.NextObject<RUDOSpineSkeletonData>())
                 self.mSkeletonData.Set(&self, data);
         }},
        /// (skeleton: RUDOSpineSkeletonBase) -> nothing
        /// The skeleton prop the animation poses (loaded from the same data); nil or another value clears it.
        {"setSkeleton", "UU", [](T& self, RUDOLuaCall& call) { SpineSetMember(self, self.mSkeleton, call); }},
        /// (table: RUDOSpineAnimationMixTable) -> nothing
        /// The cross-fade times between animations, used when a span is added after another on a track; nil clears it.
        {"setMixTable", "UU", [](T& self, RUDOLuaCall& call) { SpineSetMember(self, self.mMixTable, call); }},
        /// (factor: number = 1) -> nothing
        /// How strongly the animation applies over the skeleton's pose (1 fully; below 1 it is mixed, even on the first
        /// span).
        {"setBlending", "UN", [](T& self, RUDOLuaCall& call) { self.mBlendFactor = call.Next(1.0f); }},
        /// () -> track: RUDOSpineAnimationTrack
        /// Adds a track: a timeline of spans applied over the tracks before it (legs on one, arms on another).
        {"addTrack", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.AddTrack())); }},
        /// (track: RUDOSpineAnimationTrack) -> nothing
        /// Removes one of this animation's tracks; another track changes nothing.
        {"removeTrack", "UU",
         [](T& self, RUDOLuaCall& call) { self.RemoveTrack(call.NextObject<RUDOSpineAnimationTrack>()); }},
        /// () -> track, track, ...: RUDOSpineAnimationTrack
        /// Every track, oldest first, as several results.
        {"getTracks", "U",
         [](T& self, RUDOLuaCall& call) {
             for (RUDOSpineAnimationTrack* track : self.mTracks) call.Return(static_cast<RUDOLuaObject*>(track));
         }},
        /// (seconds: number = 0) -> nothing
        /// Poses the skeleton as the animation has it at this time, without firing events and without starting anything
        /// (for a still pose or a scrubber).
        {"apply", "UN", [](T& self, RUDOLuaCall& call) { self.Apply(-1.0f, call.Next(0.0f)); }},
    });
}

/// local anim = RUDOSpineAnimation.new()
/// local track = anim:addTrack()               -- applied over the tracks added before it
/// track:addSpan(0, "walk", true, 0, 4)        -- from 0 s, looped, for 4 s (after anim:init(data))
RUDO_LUA_FACE(RUDOSpineAnimationTrack) {
    using T = RUDOSpineAnimationTrack;
    face.Methods({
        /// () -> nothing
        /// Not offered: tracks come from the animation's addTrack; logs that the method is unsupported.
        {"new", "", [](T&, RUDOLuaCall& call) { call.Returned(RUDOLuaObject::NewUnsupported(call)); }},
        /// (start: number [seconds] = 0, name: string, loop: boolean = false, offset: number [seconds] = 0, length: number [seconds] = rest of the clip, reverse: boolean = false) -> span: RUDOSpineAnimationSpan
        /// Plays the named animation on the track from timer time start, for length seconds, beginning offset seconds
        /// into the clip (looped or backwards when asked). Needs init first; an unknown name gives nothing. With a mix
        /// table, the span before it fades out over the table's time.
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
        /// (span: RUDOSpineAnimationSpan) -> nothing
        /// Removes one of this track's spans.
        {"removeSpan", "UU",
         [](T& self, RUDOLuaCall& call) { self.RemoveSpan(call.NextObject<RUDOSpineAnimationSpan>()); }},
        /// () -> nothing
        /// Removes every span of the track.
        {"clear", "U", [](T& self, RUDOLuaCall&) { self.Clear(); }},
    });
}

RUDO_LUA_FACE(RUDOSpineAnimationSpan) {
    using T = RUDOSpineAnimationSpan;
    face.Methods({
        /// () -> nothing
        /// Not offered: spans come from a track's addSpan; logs that the method is unsupported.
        {"new", "", [](T&, RUDOLuaCall& call) { call.Returned(RUDOLuaObject::NewUnsupported(call)); }},
        /// () -> seconds: number
        /// How long the span plays.
        {"getDuration", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLength); }},
        /// (seconds: number = 0) -> nothing
        /// How long the span fades out over the ones under it after it ends.
        {"setMixDuration", "UN", [](T& self, RUDOLuaCall& call) { self.mMixDuration = call.Next(0.0f); }},
    });
}
